// A KORVO installation for Lodrin4's tests, made from a short description: a
// program folder ("korvo.ini", the workgroup file "korvo.mdw", the dialog
// databases "ko_grund.mdb" and "ko_korvo.mdb" with the texts the installer
// shows), the master-data folder with the suite's lists ("KvKaplst.mdb",
// "kapliz.mdb", "Kapliste.mdb" with tblReorg), and the delivery folder with
// the delivered list "KvKaplst.mdb".
//
//   lodrinfix::Installation inst;                       // a fresh temporary folder
//   inst.Stammliste({{"N", 241, 1, 2011, 2012, "Alt"}})
//       .Lieferliste({{"N", 241, 1, 2011, 2012, "Neu"}, {"N", 242, 1, 2011, 2012, "Dazu"}})
//       .Reorg({false, false});
//   inst.Schreiben();
//   lodrin4::Main(inst.Befehlszeile(2012, 1));            // "<prog>;<inst>;2012;1"
//   auto rows = inst.Zeilen(inst.Stamm("KvKaplst.mdb"), "SELECT * FROM tblKapliste");
//
// With a catalogue delivery (support/delivery.h) the delivered lists take its
// chapter rows, and the delivery's language folder and picture archives are
// written too:
//
//   delivery::Builder d(2012);
//   d.Chapter("N", 241, 2011).Languages({1, 2});
//   inst.Katalogdaten(d);                     // lists, "KapliV1.mdb", Kap_dfi, pictures
//   inst.Schreiben();
//
// The delivered chapter list "KapliV1.mdb" holds the delivered chapter rows
// (unless OhneKapliV1); the deployment settings name a private scratch folder
// "scratch" in the root, which the installer makes on first use.
// A list given as std::nullopt is not written at all (the file is missing).
// The list databases carry the workgroup password as their database password;
// the dialog databases carry none (the dialog object opens them without one).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "support/dbfixture.h"
#include "support/delivery.h"

namespace lodrinfix {

using db::Variant;
using Zeile = std::map<std::string, Variant>;

// One row of a catalogue or chapter list: the keys and the chapter text;
// further columns by name (others take the fixture's value for the column).
struct Kapitel {
    Kapitel(Variant art, Variant vkapitel, Variant vsprache, Variant ausgabejahr, Variant versionsjahr,
            Variant kapText, Zeile weitere = {})
        : art(std::move(art)), vkapitel(std::move(vkapitel)), vsprache(std::move(vsprache)),
          ausgabejahr(std::move(ausgabejahr)), versionsjahr(std::move(versionsjahr)), kapText(std::move(kapText)),
          weitere(std::move(weitere)) {}
    Variant art, vkapitel, vsprache, ausgabejahr, versionsjahr;
    Variant kapText;
    Zeile weitere;
};

// The dialog texts the fixture writes (German, language 1): DzText numbers
// from the additional database, DgText numbers from the base database.
const std::map<int32_t, std::string>& ZusatzTexte();
const std::map<int32_t, std::string>& GrundTexte();

// The columns of the lists, in table order, with the value a row gets when
// its description does not name the column.
struct Spalte {
    std::string name, typ;
    Variant fixturewert;
};
const std::vector<Spalte>& KataloglisteSpalten();   // tblKapliste
const std::vector<Spalte>& KapitellisteSpalten();   // tblGesamtKapLst

class Installation {
public:
    Installation();
    // In a folder of the caller's, which stays when the installation goes.
    explicit Installation(const std::string& wurzel);
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // ---- the description (each returns *this)
    // The workgroup password ("Kv4pw" unless set); "" writes no workgroup file.
    Installation& Passwort(const std::string& passwort);
    // A key of section [Dateien] of "korvo.ini" with another value ("" for an empty one).
    Installation& Einstellung(const std::string& schluessel, const std::string& wert);
    // No "korvo.ini" in the program folder.
    Installation& OhneIni();
    // The master-data lists: tblKapliste of "KvKaplst.mdb", tblGesamtKapLst of
    // "kapliz.mdb", the rows of tblReorg in "Kapliste.mdb" (fldReorg values).
    Installation& Stammliste(std::vector<Kapitel> zeilen);
    Installation& Stammliste(std::nullopt_t);
    Installation& Stammkapitel(std::vector<Kapitel> zeilen);
    Installation& Stammkapitel(std::nullopt_t);
    Installation& Reorg(std::vector<Variant> zeilen);
    Installation& Reorg(std::nullopt_t);
    // The delivered list "KvKaplst.mdb" with both tables (nullopt for either
    // table leaves that table out; OhneLieferung leaves the file out).
    Installation& Lieferliste(std::vector<Kapitel> zeilen);
    Installation& Lieferliste(std::nullopt_t);
    Installation& Lieferkapitel(std::vector<Kapitel> zeilen);
    Installation& Lieferkapitel(std::nullopt_t);
    Installation& OhneLieferung();
    Installation& OhneKapliV1();
    // The catalogue delivery: its chapters' rows become the delivered lists,
    // with the further rows given (chapters the archive does not hold).
    Installation& Katalogdaten(const delivery::Builder& d, std::vector<Kapitel> weitere = {});
    // The deployment settings name no scratch folder.
    Installation& OhneScratch();

    // Writes everything described (once).
    void Schreiben();
    // The deployment settings file with the workgroup password, readable by its
    // owner only, in the given folder (the folder of the program file).
    void SchreibeDeployment(const std::string& ordner) const;

    // ---- places
    const std::string& Wurzel() const { return wurzel_; }
    std::string Programm(const std::string& name = "") const { return Ort("prog", name); }
    std::string Stamm(const std::string& name = "") const { return Ort("stamm", name); }
    std::string Lieferung(const std::string& name = "") const { return Ort("inst", name); }
    std::string Katalog(const std::string& name = "") const { return Ort("katalog", name); }
    std::string Scratch(const std::string& name = "") const { return Ort("scratch", name); }
    std::string Fehlerdatei() const { return Stamm("Benutzerdaten/LodrinErr.txt"); }
    const std::string& PasswortText() const { return passwort_; }
    // What the delivery wrote (after Schreiben, with Katalogdaten).
    const delivery::Written& Geliefert() const { return geliefert_; }
    // "<program folder>;<delivery folder>;<year>;<language>"
    std::string Befehlszeile(int jahr, int sprache) const;

    // The rows of a query on a database of the installation (opened read-only
    // with the password), each as column name -> value.
    std::vector<Zeile> Zeilen(const std::string& datenbank, const std::string& sql) const;

private:
    std::string Ort(const char* ordner, const std::string& name) const;
    void SchreibeIni() const;
    void SchreibeDialog() const;
    void SchreibeListe(const std::string& pfad, const std::optional<std::vector<Kapitel>>& katalog,
                       const std::optional<std::vector<Kapitel>>& kapitel) const;

    std::unique_ptr<dbfix::TempDir> temp_;
    std::string wurzel_;
    std::string passwort_ = "Kv4pw";
    std::map<std::string, std::string> ini_;
    bool mitIni_ = true;
    std::optional<std::vector<Kapitel>> stammliste_ = std::vector<Kapitel>{};
    std::optional<std::vector<Kapitel>> stammkapitel_ = std::vector<Kapitel>{};
    std::optional<std::vector<Variant>> reorg_ = std::vector<Variant>{};
    std::optional<std::vector<Kapitel>> lieferliste_ = std::vector<Kapitel>{};
    std::optional<std::vector<Kapitel>> lieferkapitel_ = std::vector<Kapitel>{};
    bool mitLieferung_ = true;
    bool mitKapliV1_ = true;
    bool mitScratch_ = true;
    std::shared_ptr<const delivery::Builder> katalog_;
    delivery::Written geliefert_;
    bool geschrieben_ = false;
};

}  // namespace lodrinfix
