// Shared bits of the checker's tests: a temporary folder, small files, and a
// fixture that starts every case from an empty run.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "checker/Main_Start.h"
#include "checker/DialogDeFrIt.h"
#include "platform/progenv.h"
#include "platform/ui.h"

namespace orvalis_test {

namespace fs = std::filesystem;

class TempOrdner {
public:
    TempOrdner() {
        std::string muster = (fs::temp_directory_path() / "orvalis-XXXXXX").string();
        char* p = ::mkdtemp(muster.data());
        if (p) pfad_ = p;
    }
    ~TempOrdner() {
        std::error_code ec;
        if (!pfad_.empty()) fs::remove_all(pfad_, ec);
    }
    const std::string& Pfad() const { return pfad_; }
    std::string operator/(const std::string& name) const { return pfad_ + "/" + name; }

private:
    std::string pfad_;
};

inline void SchreibeDatei(const std::string& pfad, const std::string& inhalt) {
    std::ofstream f(pfad, std::ios::binary);
    f << inhalt;
}

inline std::string LiesDatei(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Compares bytes with a golden file; ORVALIS_GOLDEN_SCHREIBEN=1 writes the file
// instead (to be looked through before it is kept).
inline void VergleicheMitGolden(const fs::path& pfad, const std::string& ist) {
    if (const char* w = std::getenv("ORVALIS_GOLDEN_SCHREIBEN"); w && std::string(w) == "1") {
        fs::create_directories(pfad.parent_path());
        SchreibeDatei(pfad.string(), ist);
        return;
    }
    ASSERT_TRUE(fs::exists(pfad)) << pfad;
    EXPECT_EQ(ist, LiesDatei(pfad.string())) << pfad.filename().string();
}

// Every case starts from an empty run with a scripted interface.
class Lauf : public ::testing::Test {
protected:
    void SetUp() override {
        orvalis::ResetLauf();
        ui = std::make_shared<plat::ScriptedUi>();
        plat::SetUi(ui);
        orvalis::SetzeFensterfabrik(nullptr);
        orvalis::SetzeInfofabrik(nullptr);
        orvalis::SetzeTexteOrdner(tmp.Pfad());
    }
    void TearDown() override {
        orvalis::ResetLauf();
        orvalis::SetzeFensterfabrik(nullptr);
        orvalis::SetzeInfofabrik(nullptr);
        orvalis::SetzeTexteOrdner("");
        plat::SetUi(nullptr);
        plat::SetClock(nullptr);
    }
    std::shared_ptr<plat::ScriptedUi> ui;
    TempOrdner tmp;
};

}  // namespace orvalis_test

namespace orvalis_test {

// A progress window that records what the run does with it.
class SkriptFenster : public orvalis::Fortschrittsanzeige {
public:
    struct Protokoll {
        std::vector<std::string> aufrufe;  // "Laden", "Zeigen", "Schliessen", "Text:<feld>:<text>", "Balken:<w>", "Balken:aus"
        int32_t spurbreite = 1006;
    };
    explicit SkriptFenster(std::shared_ptr<Protokoll> p) : p_(std::move(p)) {}
    void Laden() override { p_->aufrufe.push_back("Laden"); }
    void Zeigen() override { p_->aufrufe.push_back("Zeigen"); }
    void Schliessen() override { p_->aufrufe.push_back("Schliessen"); }
    void SetzeText(orvalis::Anzeigefeld feld, const std::string& text) override {
        static const char* const namen[] = {"Austauschdatei", "Projekt", "Dokument", "Fortschritt"};
        p_->aufrufe.push_back(std::string("Text:") + namen[static_cast<int>(feld)] + ":" + text);
    }
    int32_t Balkenspurbreite() const override { return p_->spurbreite; }
    void SetzeBalken(bool sichtbar, int32_t breite) override {
        p_->aufrufe.push_back(sichtbar ? "Balken:" + std::to_string(breite) : std::string("Balken:aus"));
    }
    void BalkenNeuZeichnen() override {}

private:
    std::shared_ptr<Protokoll> p_;
};

}  // namespace orvalis_test
