// The surroundings of the catalogue copy's tests: an installation with a
// catalogue delivery, a fixed clock for the error file's date line, the
// desktop's opener replaced by a list of what it was asked to open, and runs
// of Main as the program makes them, with a scripted user interface.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/Lodrin.h"
#include "installer_test_env.h"
#include "platform/progenv.h"
#include "support/test_files.h"
#include "support/scripted_ui.h"
#include "support/fixed_clock.h"

namespace installer_test {

class CopyTest : public ::testing::Test {
protected:
    CopyTest() {
        clock_.now = {2012, 3, 14, 9, 5, 7};
        plat::SetClock(&clock_);
        plat::SetShellOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    ~CopyTest() override {
        plat::SetShellOpener(nullptr);
        plat::SetClock(nullptr);
    }

    lodrinfix::Installation& Inst() { return env_.Inst(); }
    testutil::ScriptedUi& Ui() { return env_.Ui(); }
    static std::string Zusatz(int nr) { return lodrinfix::KorvoDbTexts().at(nr); }

    // Writes the installation (once), for a test that changes it before the run.
    void Write() {
        if (!written_) env_.Write();
        written_ = true;
    }
    // Writes the installation (on the first run) and runs Main on it: the exit status.
    int Run(int year = 2012, int language = 1) {
        Write();
        Ui().boxes.clear();
        Ui().pointerChanges.clear();
        opened_.clear();
        env_.Rec().Clear();
        return lodrin4::Main(Inst().CommandLine(year, language));
    }

    // Everything below the catalogue folder (relative paths, sorted).
    std::vector<std::string> CatalogueListing() { return testutil::Listing(env_.Inst().CataloguePath(), true); }
    // The lines of the error file (without their CR LF).
    std::vector<std::string> ErrorFileLines() {
        std::vector<std::string> out;
        const std::string text = testutil::ReadBytes(env_.Inst().ErrorFile());
        for (size_t a = 0; a < text.size();) {
            size_t e = text.find("\r\n", a);
            if (e == std::string::npos) e = text.size();
            out.push_back(text.substr(a, e - a));
            a = e + 2;
        }
        return out;
    }
    // The error file's line for a chapter.
    std::string ErrorLine(const std::string& art, int chapter, const std::string& title, const std::string& file,
                      int year = 2012) {
        return "- " + Zusatz(art == "N" ? 842 : 850) + " " + std::to_string(chapter) + " " + title + " V'" +
               std::to_string(year) + " (" + env_.Inst().DeliveryPath() + "/Kap_dfi/" + file + ")";
    }
    std::vector<std::string> Prompts() { return env_.Prompts(); }
    // The closing message.
    bool ClosingBox() {
        for (const auto& b : env_.Ui().boxes)
            if (b.prompt == Zusatz(3782)) return true;
        return false;
    }

    InstallerEnv env_;
    testutil::FixedClock clock_;
    std::vector<std::string> opened_;
    bool written_ = false;
};

}  // namespace installer_test
