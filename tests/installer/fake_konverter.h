// The suite's conversion component ("Kv4_1dbc.CAppDbConv") as the installer
// sees it, for the tests of DbOeffnen's conversion offer: what it was given,
// and what it does with the database.
//
//   DefineFake();
//   automation::RegisterComponent(lodrin4::kKonverterProgId, [&] {
//       return std::make_shared<FakeKonverter>(FakeKonverter::Art::Behaelt, protokoll); });
#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/automation.h"
#include "platform/files.h"
#include "support/dbfixture.h"

namespace installer_test {

class FakeKonverter : public automation::Dispatchable {
public:
    // Wandelt: writes a new database in the old one's place and keeps nothing;
    // Behaelt: keeps the original beside it as the suite's component does
    //          (its name with ".jet", or ".2.jet" ... when that is taken), gives
    //          the database the version 4.0 and says where it kept the original;
    // Weigert: refuses; LaesstAlt: answers success and changes nothing.
    enum class Art { Wandelt, Behaelt, Weigert, LaesstAlt };
    struct Protokoll {
        std::vector<std::string> aufrufe;
    };
    FakeKonverter(Art art, Protokoll& p) : art_(art), p_(p) {}
    const automation::ClassInfo& Class() const override { return automation::TypeLib().Get("FakeDbConv"); }

    void ProgrammVerzeichnis(const std::string& v) { p_.aufrufe.push_back("ProgrammVerzeichnis=" + v); }
    void Starten() { p_.aufrufe.push_back("Starten"); }
    automation::Variant Datenbankwandeln(const std::string& pfad, bool flag) {
        p_.aufrufe.push_back("Datenbankwandeln " + pfad + " " + (flag ? "True" : "False"));
        switch (art_) {
        case Art::Wandelt:
            std::filesystem::remove(pfad);
            MacheDatenbank(pfad, "4.0");
            return automation::Variant(true);
        case Art::Behaelt: {
            const std::string nativ = plat::Files().Resolve(pfad);
            std::string behalten = nativ + ".jet";
            for (int n = 2; std::filesystem::exists(behalten); ++n) behalten = nativ + "." + std::to_string(n) + ".jet";
            std::filesystem::copy_file(nativ, behalten);
            SetzeVersion(nativ, "4.0");
            original_ = behalten;
            return automation::Variant(true);
        }
        case Art::Weigert:
            return automation::Variant(int16_t(0));
        case Art::LaesstAlt:
            return automation::Variant(true);
        }
        return automation::Variant();
    }
    const std::string& Original() const { return original_; }

    static void MacheDatenbank(const std::string& pfad, const std::string& version, const std::string& securedBy = "") {
        dbfix::DbBuilder b;
        b.Table("tblX").Col("Nr", "LONG").Row({automation::Variant(int32_t(7))});
        b.Password(Passwort()).Version(version);
        if (!securedBy.empty()) b.SecuredBy(securedBy);
        b.Write(pfad);
    }
    // The version text of a database of the engine, changed in place.
    static void SetzeVersion(const std::string& pfad, const std::string& version) {
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(pfad.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(c, "UPDATE lodrin_engine SET value = ? WHERE key = 'version'", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, version.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(c);
    }
    static std::string& Passwort() {
        static std::string p;
        return p;
    }

private:
    Art art_;
    Protokoll& p_;
    std::string original_;
};

inline void DefineFake() {
    static const bool done = [] {
        using automation::Args;
        using automation::Dispatchable;
        using automation::Variant;
        using automation::VarType;
        automation::ClassDef d("FakeDbConv");
        auto self = [](Dispatchable& o) -> FakeKonverter& { return static_cast<FakeKonverter&>(o); };
        d.Let("ProgrammVerzeichnis", 1, VarType::String, [self](Dispatchable& o, Args& a) {
            self(o).ProgrammVerzeichnis(a.back().AsString());
            return Variant();
        });
        d.Method("Starten", 2, VarType::Void, {}, [self](Dispatchable& o, Args&) {
            self(o).Starten();
            return Variant();
        });
        d.Method("Datenbankwandeln", 3, VarType::Variant,
                 {{"sPfad", VarType::String, true}, {"bFrage", VarType::Boolean}},
                 [self](Dispatchable& o, Args& a) { return self(o).Datenbankwandeln(a[0].AsString(), a[1].AsBoolean()); });
        d.Get("Original", 4, VarType::String, [self](Dispatchable& o, Args&) { return Variant(self(o).Original()); });
        automation::TypeLib().Define(std::move(d));
        return true;
    }();
    (void)done;
}

}  // namespace installer_test
