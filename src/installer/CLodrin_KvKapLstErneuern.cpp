// The renewal of the suite's catalogue lists from the delivered list: a
// working copy of the delivery in the master-data directory is merged into the
// catalogue list (tblKapliste of "KvKaplst.mdb") and then into the chapter list
// (tblGesamtKapLst of "kapliz.mdb"). Rows are added or overwritten, never
// deleted; each row is written by its own update, without a transaction.
#include <vector>

#include "lodrin4/CLodrin.h"
#include "installer/Lodrin.h"
#include "platform/db/dao.h"
#include "platform/files.h"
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

// One pass over every delivered row (statements from `zeile` on, in steps of 10).
void Zusammenfuehren(db::Database& quelle, db::Database& ziel, const Durchgang& d, trace::Proc& fs, int zeile) {
    fs.at(zeile);
    db::Recordset rsQuelle = quelle.OpenRecordset(std::string("SELECT * FROM ") + d.quelle, db::dbOpenSnapshot);
    fs.at(zeile + 10);
    if (rsQuelle.RecordCount() > 0) {
        rsQuelle.MoveFirst();
        while (!rsQuelle.Eof()) {
            fs.at(zeile + 20);
            db::Recordset rsZiel = Suche(ziel, d, rsQuelle);
            fs.at(zeile + 30);
            if (rsZiel.RecordCount() > 0) {
                rsZiel.Edit();
            } else {
                fs.at(zeile + 40);
                rsZiel.AddNew();
                for (const char* s : d.schluessel) rsZiel.Fields(s) = rsQuelle.Fields(s).Value();
            }
            fs.at(zeile + 50);
            for (const char* s : d.spalten) rsZiel.Fields(s) = rsQuelle.Fields(s).Value();
            fs.at(zeile + 60);
            rsZiel.Update();
            fs.at(zeile + 70);
            rsZiel.Close();
            fs.at(zeile + 80);
            rsQuelle.MoveNext();
        }
    }
    fs.at(zeile + 90);
    rsQuelle.Close();
}

}  // namespace

void CLodrin::KvKapLstErneuern() {
    trace::Proc fs("CLodrin", "Sub KvKapLstErneuern");
    db::Database quelle;
    db::Database ziel;
    try {
        fs.at(10);
        const std::string stamm = gKorIni().gStammDir();
        const std::string arbeitskopie = stamm + "\\KvLodrin.mdb";
        fs.at(20);
        plat::Files().Copy(lodrin::gInstallationsVerzeichnis() + "\\KvKaplst.mdb", arbeitskopie);
        fs.at(30);
        plat::Files().SetReadOnly(arbeitskopie, false);
        fs.at(40);
        quelle = lodrin::DbOeffnen(arbeitskopie);
        fs.at(50);
        ziel = lodrin::DbOeffnen(stamm + "\\KvKaplst.mdb");
        Zusammenfuehren(quelle, ziel, kKatalogliste, fs, 60);
        fs.at(160);
        ziel.Close();
        fs.at(170);
        ziel = lodrin::DbOeffnen(stamm + "\\kapliz.mdb");
        Zusammenfuehren(quelle, ziel, kKapitelliste, fs, 180);
        fs.at(280);
        ziel.Close();
        fs.at(290);
        quelle.Close();
        fs.at(300);
        lodrin::DateiLoeschen(arbeitskopie);
    } catch (...) {
        fs.fail();
    }
}

}  // namespace lodrin4
