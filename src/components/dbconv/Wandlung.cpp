#include "components/dbconv/Wandlung.h"

#include <cstring>

#include "components/dbconv/Abbruch.h"
#include "platform/db/dbadmin.h"
#include "platform/db/fileformat.h"
#include "platform/db/jetsql.h"
#include "platform/db_companions.h"
#include "platform/files.h"

namespace dbconv {

namespace {

constexpr const char* kQuelle = "Kv4_1dbc.CAppDbConv";

[[noreturn]] void Fehler(int32_t nummer, const std::string& grund) { plat::Raise(nummer, kQuelle, grund); }

std::string Klammern(const std::string& name) { return "[" + name + "]"; }

// The engine's text for the number of an error it raised, without what it
// fills in (a path may stand there): the reason names the table itself.
std::string Motortext(const plat::RtError& e) {
    std::string t = db::ErrorText(e.number);
    if (t.empty()) return plat::StandardErrorText(e.number);
    for (const char* fuellung : {" '|'", "'|'", "|"})
        for (size_t p; (p = t.find(fuellung)) != std::string::npos;) t.erase(p, std::strlen(fuellung));
    return t;
}

// The type of a column as the engine's SQL names it.
std::string Typname(const JetSpalte& s) {
    switch (s.typ) {
        case Spaltentyp::Boolean: return "YESNO";
        case Spaltentyp::Byte: return "BYTE";
        case Spaltentyp::Integer: return "SHORT";
        case Spaltentyp::Long: return "LONG";
        case Spaltentyp::Zaehler: return "COUNTER";
        case Spaltentyp::Waehrung: return "CURRENCY";
        case Spaltentyp::Single: return "SINGLE";
        case Spaltentyp::Double: return "DOUBLE";
        case Spaltentyp::Datum: return "DATETIME";
        case Spaltentyp::Text: return "TEXT(" + std::to_string(s.laenge) + ")";
        case Spaltentyp::Memo: return "MEMO";
        case Spaltentyp::Binaer: return "BINARY(" + std::to_string(s.laenge) + ")";
        case Spaltentyp::Ole: return "LONGBINARY";
    }
    return "MEMO";
}

// The file's format from its first bytes.
db::FileFormat FormatDer(const std::string& nativ) {
    auto leser = plat::Files().OpenRead(nativ);
    char kopf[db::kFormatHeaderBytes];
    const size_t n = leser->ReadAt(0, kopf, sizeof kopf);
    return db::FormatOfHeader(std::string_view(kopf, n));
}

// A file of the conversion under a temporary name beside the target, of the
// file layer's form (a hidden name no user's file has) and locked while it is
// written, so that a sweep of leftovers (Lodrin4's at its start, Kv4_1dbc's
// in the folders it converts) takes it only once its writer is gone. It is
// removed again, with the companions the engine may keep beside it, unless it
// was renamed into place, and by the handlers of an interrupted program
// (Abbruch.h) while it is not in place.
class Zwischendatei {
public:
    explicit Zwischendatei(const std::string& nativ) : ordner_(plat::DirName(nativ)) {}
    ~Zwischendatei() {
        sperre_.reset();
        if (pfad_.empty() || behalten_) return;
        try {
            if (plat::Files().Status(pfad_, false)) plat::Files().Kill(pfad_);
            plat::DropDatabaseCompanions(pfad_);
        } catch (...) {
        }
    }
    const std::string& Pfad() const { return pfad_; }
    // Makes the file through `anlegen` (which creates it at the path it is
    // given, and raises 3204 or 58 when a file stands there) and locks it. A
    // file a sweep took between its making and its lock is made again under
    // another name. Drop what `anlegen` gave (a database: closed) before the
    // object goes, and never lock in the middle of the engine's transaction.
    template <typename F>
    auto Anlegen(F&& anlegen) {
        for (int versuch = 0; versuch < 16; ++versuch) {
            std::string p = ordner_ + "/" + plat::NewTempFileName();
            if (plat::Files().Status(p, false)) continue;
            Neu(std::move(p));
            try {
                auto r = anlegen(pfad_);
                sperre_ = plat::Files().LockTemp(pfad_);
                if (sperre_) return r;
            } catch (const plat::RtError& x) {
                // A name taken meanwhile: the file there is not ours.
                if (x.number == 3204 || x.number == 58) {
                    abbruch_.reset();
                    pfad_.clear();
                    continue;
                }
                throw;
            }
        }
        Fehler(322, "no temporary name is free beside the file");
    }
    // Put in place: no longer the conversion's to remove.
    void Behalten() {
        behalten_ = true;
        abbruch_.reset();
    }

private:
    void Neu(std::string p) {
        abbruch_.reset();
        pfad_ = std::move(p);
        abbruch_ = std::make_unique<AbbruchDatei>(pfad_);
    }

    std::string ordner_;
    std::string pfad_;
    std::unique_ptr<AbbruchDatei> abbruch_;
    std::unique_ptr<plat::TempLock> sperre_;
    bool behalten_ = false;
};

// Keeps the original under a free name with ".jet" added and puts the new
// file in its place; the name of the kept original. Signals that would end
// the program wait meanwhile, so that the file never stands without its name.
std::string Tausche(const std::string& nativ, Zwischendatei& neu) {
    std::string behalten;
    for (int n = 1; n < 1000 && behalten.empty(); ++n) {
        const std::string k = n == 1 ? nativ + ".jet" : nativ + "." + std::to_string(n) + ".jet";
        if (!plat::Files().Status(k, false)) behalten = k;
    }
    if (behalten.empty()) Fehler(58, "no free name to keep the original under");
    const SignaleAufgeschoben aufgeschoben;
    plat::Files().Rename(nativ, behalten);   // 58 when the name was taken meanwhile
    try {
        plat::Files().Rename(neu.Pfad(), nativ);
    } catch (...) {
        try {
            plat::Files().Rename(behalten, nativ);
        } catch (...) {
        }
        throw;
    }
    neu.Behalten();
    return behalten;
}

int32_t Anzahl(db::Database& d, const std::string& tabelle) {
    db::Recordset rs = d.OpenRecordset("SELECT COUNT(*) FROM " + Klammern(tabelle), db::dbOpenSnapshot);
    const int32_t n = rs.Fields(0).Value().AsLong();
    rs.Close();
    return n;
}

void Fuelle(db::Database& d, JetQuelle& quelle) {
    const auto& tabellen = quelle.Tabellen();
    d.Execute("BEGIN");
    for (const auto& t : tabellen) {
        std::string ddl = "CREATE TABLE " + Klammern(t.name) + " (";
        for (size_t i = 0; i < t.spalten.size(); ++i)
            ddl += (i ? ", " : "") + Klammern(t.spalten[i].name) + " " + Typname(t.spalten[i]);
        d.Execute(ddl + ")");
    }
    for (size_t i = 0; i < tabellen.size(); ++i) {
        const JetTabelle& t = tabellen[i];
        std::vector<std::string> namen;
        for (const auto& s : t.spalten) namen.push_back(s.name);
        int64_t gelesen = 0;
        {
            db::TableFiller fueller(d, t.name, namen);
            gelesen = quelle.Zeilen(i, [&](const std::vector<db::Variant>& zeile) {
                try {
                    fueller.Add(zeile);
                } catch (const plat::RtError& e) {
                    // A value the column cannot hold (a text longer than the column) is named with its table.
                    Fehler(e.number, "table '" + t.name + "': a row cannot be written (" + Motortext(e) + ")");
                }
            });
        }
        if (gelesen < t.zeilen)
            Fehler(db::errUnrecognizedFormat, "table '" + t.name + "': " + std::to_string(gelesen) + " of its " +
                                                  std::to_string(t.zeilen) + " rows could be read");
        if (Anzahl(d, t.name) != gelesen)
            Fehler(db::errUnrecognizedFormat, "table '" + t.name + "': not every row read was written");
    }
    for (const auto& t : tabellen) {
        for (const auto& ix : t.indexe) {
            std::string spalten;
            for (const auto& s : ix.spalten) spalten += (spalten.empty() ? "" : ", ") + Klammern(s);
            try {
                d.Execute("CREATE UNIQUE INDEX " + Klammern(ix.name) + " ON " + Klammern(t.name) + " (" + spalten +
                          ")" + (ix.primaer ? " WITH PRIMARY" : ""));
            } catch (const plat::RtError& e) {
                // Rows of one key under a unique index: the file is damaged.
                Fehler(e.number, "index '" + ix.name + "' of table '" + t.name + "' cannot be made (" + Motortext(e) + ")");
            }
        }
    }
    d.Execute("COMMIT");
}

// Status and format of the file at the path; raises for a missing or foreign one.
db::FileFormat Pruefe(const std::string& nativ) {
    const auto st = plat::Files().Status(nativ);
    if (!st) Fehler(db::errFileNotFound, "the file does not exist");
    if (st->kind != plat::FileStatus::Kind::Regular) Fehler(db::errUnrecognizedFormat, "not a file");
    const db::FileFormat f = FormatDer(nativ);
    if (f != db::FileFormat::Engine && !db::IsJetFormat(f))
        Fehler(db::errUnrecognizedFormat, "not a Jet or ACE database");
    return f;
}

}  // namespace

Ergebnis WandleDatenbank(const std::string& pfad, const std::string& workgroupPassword,
                         const Quellenoeffner& oeffner) {
    Ergebnis e;
    try {
        const std::string nativ = plat::Files().Resolve(pfad);
        if (Pruefe(nativ) == db::FileFormat::Engine) {
            e.art = Ergebnis::Art::SchonUnseres;
            return e;
        }
        // The suite's databases carry the workgroup password: one converted
        // without it would open for anyone, and for no program of the suite.
        if (workgroupPassword.empty())
            Fehler(db::errInvalidAccount, "the deployment settings give no workgroup password");
        std::unique_ptr<JetQuelle> quelle = oeffner(nativ);
        e.format = quelle->Format();
        Zwischendatei neu(nativ);
        {
            db::NewDatabaseOptions o;
            o.password = workgroupPassword;
            o.accessLike = nativ;
            db::Database d = neu.Anlegen([&](const std::string& p) { return db::CreateDatabase(p, o); });
            try {
                Fuelle(d, *quelle);
                quelle->Finish();
                d.Close();
            } catch (...) {
                try {
                    d.Close();
                } catch (...) {
                }
                throw;
            }
        }
        quelle.reset();
        e.original = Tausche(nativ, neu);
        e.art = Ergebnis::Art::Gewandelt;
    } catch (...) {
        e.art = Ergebnis::Art::Fehlgeschlagen;
        e.fehler = plat::ToRtError(std::current_exception());
    }
    return e;
}

Ergebnis ErsetzeArbeitsgruppe(const std::string& pfad, const std::string& workgroupPassword) {
    Ergebnis e;
    try {
        const std::string nativ = plat::Files().Resolve(pfad);
        const db::FileFormat f = Pruefe(nativ);
        if (f == db::FileFormat::Engine) {
            e.art = Ergebnis::Art::SchonUnseres;
            return e;
        }
        e.format = db::FormatName(f);
        if (workgroupPassword.empty())
            Fehler(db::errInvalidAccount, "the deployment settings give no workgroup password");
        Zwischendatei neu(nativ);
        neu.Anlegen([&](const std::string& p) {
            db::CreateWorkgroup(p, {{kKorvoBenutzer, workgroupPassword}}, nativ);
            return true;
        });
        e.original = Tausche(nativ, neu);
        e.art = Ergebnis::Art::Gewandelt;
    } catch (...) {
        e.art = Ergebnis::Art::Fehlgeschlagen;
        e.fehler = plat::ToRtError(std::current_exception());
    }
    return e;
}

}  // namespace dbconv
