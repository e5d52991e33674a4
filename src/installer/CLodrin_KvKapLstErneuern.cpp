// The renewal of the suite's catalogue lists from the delivered list: a
// working copy of the delivery in the master-data directory is merged into the
// catalogue list (tblKapliste of "KvKaplst.mdb") and then into the chapter list
// (tblGesamtKapLst of "kapliz.mdb"). Rows are added or overwritten, never
// deleted; each row is written by its own update, without a transaction.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lodrin4/CLodrin.h"
#include "installer/Lodrin.h"
#include "platform/db/dao.h"
#include "platform/db/equalitykey.h"
#include "platform/files.h"
#include "platform/text.h"
#include "suite/CKorIni.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

using automation::Variant;

// One merge pass: the delivered table, the target table, the columns that say
// which target row a delivered row belongs to, and the columns copied.
struct Durchgang {
    const char* quelle;   // the source query's spelling of the table
    const char* ziel;     // the lookup's spelling
    std::vector<const char*> schluessel;
    std::vector<const char*> spalten;
};

// The catalogue list: the issue year belongs to the key, so a new issue
// becomes a row of its own.
const Durchgang kKatalogliste{
    "tblKapListe",
    "tblKapliste",
    {"Art", "VKapitel", "VSprache", "Ausgabejahr", "Versionsjahr"},
    {"KapText", "KapKurzBez", "fldKGJahr", "fldKalkArt", "fldBenutzerKat", "fldLevel", "fldVerVerbSchni",
     "fldVerPosBeschr", "fldVerbKapNr", "fldLenLiefPos"},
};

// The chapter list: one row per chapter and language, which takes the
// delivered issue year.
const Durchgang kKapitelliste{
    "tblGesamtKapLst",
    "tblGesamtKapLst",
    {"Art", "VKapitel", "VSprache", "Versionsjahr"},
    {"Ausgabejahr", "KapText", "fldGrpBez", "fldVerbBez"},
};

// The target rows whose keys equal those of the current source row. The
// values go to the query as parameters; a Null key matches a Null key (a
// plain "=" never would, and the row would be added again at every renewal).
// Text keys compare regardless of case, as every text comparison of the engine.
db::Recordset Suche(db::Database& ziel, const Durchgang& d, const db::Recordset& quelle) {
    std::string sql = std::string("SELECT * FROM ") + d.ziel + " WHERE ";
    std::vector<Variant> werte;
    for (size_t i = 0; i < d.schluessel.size(); ++i) {
        if (i > 0) sql += " AND ";
        const Variant v = quelle.Fields(d.schluessel[i]).Value();
        if (v.IsNull()) {
            sql += std::string(d.schluessel[i]) + " IS NULL";
        } else {
            sql += std::string(d.schluessel[i]) + " = ?";
            werte.push_back(v);
        }
    }
    return ziel.OpenRecordset(sql, db::dbOpenDynaset, werte);
}

// The fields of a recordset by their names, each looked up at its first use
// (a look-up by name compares the names of the columns) and kept for the
// recordset's later rows: a field gives the value of the current row.
class Felder {
public:
    explicit Felder(const db::Recordset& rs) : rs_(rs) {}
    db::Field& operator[](const char* name) {
        auto it = felder_.find(name);
        if (it == felder_.end()) it = felder_.emplace(name, rs_.Fields(name)).first;
        return it->second;
    }

private:
    const db::Recordset& rs_;
    std::unordered_map<const char*, db::Field> felder_;   // by the pass's names, which stay
};

// The rows of one target table, found by their keys as the lookup above finds
// them but without asking the engine once per delivered row: the lists carry
// no index on their keys, so each such query reads the whole table, and a
// renewal would take the square of the rows. One dynaset holds the whole table;
// its rows' keys are read once into a map to the first row of each key (the
// row the lookup yields first), and every row added goes into the map too. The
// keys compare as the engine compares them (db::EqualityKey), Null matching
// Null. Nothing is added to the target file: no index, no table.
class Zielzeilen {
public:
    Zielzeilen(db::Database& ziel, const Durchgang& d)
        : d_(d), rs_(ziel.OpenRecordset(std::string("SELECT * FROM ") + d.ziel, db::dbOpenDynaset)), felder_(rs_) {
        for (const char* s : d.schluessel) {
            int typ = -1;
            for (int f = 0; f < rs_.FieldCount(); ++f)
                if (plat::EqualsIgnoreCase(rs_.Fields(f).Name(), s)) typ = rs_.Fields(f).Type();
            typen_.push_back(typ);
        }
        if (rs_.RecordCount() == 0) return;
        for (rs_.MoveFirst(); !rs_.Eof(); rs_.MoveNext()) zeilen_.emplace(Schluessel(felder_), rs_.Bookmark());
    }

    // Whether the target lacks a key column; the lookup then fails as the engine's query does.
    bool SchluesselFehlt() const {
        for (int typ : typen_)
            if (typ < 0) return true;
        return false;
    }

    // The key of the current row of a recordset with the key columns (a delivered row, or a target row).
    std::string Schluessel(Felder& rs) const {
        std::string k;
        for (size_t i = 0; i < d_.schluessel.size(); ++i) {
            const std::string teil = db::EqualityKey(rs[d_.schluessel[i]].Value(), typen_[i]);
            k += std::to_string(teil.size()) + ":" + teil;
        }
        return k;
    }

    // Moves to the first row of the key; false when there is none.
    bool Finde(const std::string& schluessel) {
        auto it = zeilen_.find(schluessel);
        if (it == zeilen_.end()) return false;
        rs_.SetBookmark(it->second);
        return true;
    }

    // After a row was added and updated: it becomes a row to find by its keys as stored.
    void Hinzugefuegt() {
        rs_.SetBookmark(rs_.LastModified());
        zeilen_.emplace(Schluessel(felder_), rs_.Bookmark());
    }

    db::Recordset& Rs() { return rs_; }
    Felder& Feld() { return felder_; }

private:
    const Durchgang& d_;
    db::Recordset rs_;
    Felder felder_;
    std::vector<int> typen_;
    std::unordered_map<std::string, int64_t> zeilen_;
};

// One pass over every delivered row (statements from `zeile` on, in steps of 10).
// Each delivered row is found or added and written by its own update, in the
// order the source yields them, as a lookup per row would.
void Zusammenfuehren(db::Database& quelle, db::Database& ziel, const Durchgang& d, trace::Proc& fs, int zeile) {
    fs.at(zeile);
    db::Recordset rsQuelle = quelle.OpenRecordset(std::string("SELECT * FROM ") + d.quelle, db::dbOpenSnapshot);
    Felder quellFelder(rsQuelle);
    fs.at(zeile + 10);
    std::optional<Zielzeilen> zielzeilen;   // read at the first delivered row
    if (rsQuelle.RecordCount() > 0) {
        rsQuelle.MoveFirst();
        while (!rsQuelle.Eof()) {
            fs.at(zeile + 20);
            for (const char* s : d.schluessel) quellFelder[s];   // a missing key column fails here
            if (!zielzeilen) {
                zielzeilen.emplace(ziel, d);
                if (zielzeilen->SchluesselFehlt()) Suche(ziel, d, rsQuelle);   // raises the engine's error
            }
            const bool gefunden = zielzeilen->Finde(zielzeilen->Schluessel(quellFelder));
            db::Recordset& rsZiel = zielzeilen->Rs();
            Felder& zielFelder = zielzeilen->Feld();
            fs.at(zeile + 30);
            if (gefunden) {
                rsZiel.Edit();
            } else {
                fs.at(zeile + 40);
                rsZiel.AddNew();
                for (const char* s : d.schluessel) zielFelder[s] = quellFelder[s].Value();
            }
            fs.at(zeile + 50);
            for (const char* s : d.spalten) zielFelder[s] = quellFelder[s].Value();
            fs.at(zeile + 60);
            rsZiel.Update();
            fs.at(zeile + 70);
            if (!gefunden) zielzeilen->Hinzugefuegt();
            fs.at(zeile + 80);
            rsQuelle.MoveNext();
        }
    }
    fs.at(zeile + 90);
    rsQuelle.Close();
    if (zielzeilen) zielzeilen->Rs().Close();
}

}  // namespace

void CLodrin::KvKapLstErneuern() {
    trace::Proc fs("CLodrin", "Sub KvKapLstErneuern");
    // The working copy lies in the master-data folder the suite's users share.
    const plat::SharedFolders geteilt;
    db::Database quelle;
    db::Database ziel;
    std::vector<JetOriginal> originale;   // what a conversion of the working copy kept
    try {
        fs.at(10);
        const std::string stamm = gKorIni().gStammDir();
        const std::string arbeitskopie = stamm + "\\KvLodrin.mdb";
        fs.at(20);
        // A run of an earlier version could be killed between its copy, which
        // kept the delivery's read-only bit, and step 30: its read-only working
        // copy must not keep every later renewal from replacing it. Only a
        // file of that name is made writable, never what a link there points
        // at: the copy puts its own file in place of a link.
        const std::optional<plat::FileStatus> alt = plat::Files().Status(arbeitskopie, false);
        if (alt && alt->kind == plat::FileStatus::Kind::Regular && !(alt->mode & 0200))
            plat::Files().SetReadOnly(arbeitskopie, false);
        plat::Files().Copy(gInstallationsVerzeichnis() + "\\KvKaplst.mdb", arbeitskopie);
        fs.at(30);
        plat::Files().SetReadOnly(arbeitskopie, false);
        fs.at(40);
        quelle = DbOeffnen(arbeitskopie, false, false, &originale);
        fs.at(50);
        ziel = DbOeffnen(stamm + "\\KvKaplst.mdb");
        Zusammenfuehren(quelle, ziel, kKatalogliste, fs, 60);
        fs.at(160);
        ziel.Close();
        fs.at(170);
        ziel = DbOeffnen(stamm + "\\kapliz.mdb");
        Zusammenfuehren(quelle, ziel, kKapitelliste, fs, 180);
        fs.at(280);
        ziel.Close();
        fs.at(290);
        quelle.Close();
        fs.at(300);
        DateiLoeschen(arbeitskopie);
        fs.at(310);
        // A delivered list from Windows is converted where its working copy
        // lies; the Jet original that conversion kept beside it is only a copy
        // of the delivered list, which stays on the delivery: it goes with the
        // working copy. Other originals there are the user's.
        for (const JetOriginal& o : originale) JetOriginalLoeschen(arbeitskopie, o);
    } catch (...) {
        fs.fail();
    }
}

}  // namespace lodrin4
