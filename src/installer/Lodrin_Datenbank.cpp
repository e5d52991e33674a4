// The database engine's set-up and the module's database routines: the open
// with the workgroup password and the conversion offer for an old database,
// the conversion component, and the probe whether a database is in use.
//
// The workgroup password comes from the deployment settings and goes to the
// engine and the connect text only: it is never shown, traced or logged.
#include "installer/Lodrin.h"
#include "installer/Lodrin_intern.h"
#include "platform/automation/automation.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"
#include "suite/CDialog.h"
#include "suite/CKoInfo.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

const char* const kCrLf = "\r\n";

// Dialog texts of these routines.
constexpr int32_t kTxtMussKonvertieren = 3629;   // DzText: the database must be converted
constexpr int32_t kTxtKonvertierenFehlgeschlagen = 3631;   // DzText: the conversion failed
constexpr int32_t kTxtFehltTeil2 = 11;           // DgText: after the path of a missing file
constexpr int32_t kTxtFehltTeil1 = 12;           // DgText: before the path of a missing file
constexpr int32_t kTxtInGebrauch = 13;           // DgText: the database is in use

// How often one call of DbOeffnen offers the conversion of a database that the
// engine still refuses as one to convert after a conversion reported success.
constexpr int kAngebote = 3;

db::Database Oeffnen(const std::string& pfad, bool exklusiv, bool nurLesen, plat::Link verweis) {
    return db::Engine().OpenDatabase(pfad, exklusiv, nurLesen, ";pwd=" + plat::WorkgroupPassword(), verweis);
}

// The open of step 2 with the conversion case taken out: Nothing when the
// database needs converting (3033, or a version below 1.0, which is closed
// again); every other error goes to the caller.
db::Database OeffnenWennNichtAlt(const std::string& pfad, bool exklusiv, bool nurLesen, plat::Link verweis) {
    db::Database d;
    try {
        d = Oeffnen(pfad, exklusiv, nurLesen, verweis);
    } catch (const plat::RtError& e) {
        if (e.number != db::errNoPermission) throw;
        return db::Database();
    }
    if (plat::Val(d.Version()) < 1.0) {
        d.Close();
        return db::Database();
    }
    return d;
}

// Whether a name is that of a database with ".jet" added, or ".<number>.jet".
bool JetOriginalVon(const std::string& name, const std::string& datenbank) {
    const std::string n = plat::LowerAscii(name);
    const std::string kopf = plat::LowerAscii(datenbank) + ".", fuss = "jet";
    if (n.size() < kopf.size() + fuss.size() || n.compare(0, kopf.size(), kopf) != 0 ||
        n.compare(n.size() - fuss.size(), fuss.size(), fuss) != 0)
        return false;
    // Between the two: nothing, or a number and a dot (".2.jet").
    const std::string mitte = n.substr(kopf.size(), n.size() - kopf.size() - fuss.size());
    return mitte.empty() || (mitte.size() >= 2 && mitte.back() == '.' &&
                             mitte.find_first_not_of("0123456789") == mitte.size() - 1);
}

// Where the conversion component kept the original of the database it
// converted, with the file that stands there now.
std::optional<JetOriginal> BehaltenesOriginal(automation::Dispatchable& konverter) {
    // A component that does not say where it kept the original (an older
    // one) leaves it where it is: nothing is looked for by name.
    try {
        const std::string pfad = konverter.GetProperty("Original").AsString();
        if (pfad.empty()) return std::nullopt;
        const std::optional<plat::FileStatus> datei = plat::Files().Status(pfad, false);
        if (!datei || datei->kind != plat::FileStatus::Kind::Regular) return std::nullopt;
        return JetOriginal{pfad, *datei};
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

void iniKorvoDbEngine(const std::optional<std::string>& workgroupDatei) {
    trace::Proc fs(kModul, "Sub iniKorvoDbEngine");
    try {
        fs.at(10);
        const std::string datei = workgroupDatei ? *workgroupDatei : plat::Program().folder + "\\korvo.mdw";
        fs.at(20);
        if (DateiVorhanden(datei)) {
            fs.at(30);
            db::Engine().SetSystemDB(datei);
            fs.at(40);
            db::Engine().SetDefaultUser("Korvo");
            fs.at(50);
            db::Engine().SetDefaultPassword(plat::WorkgroupPassword());
        }
    } catch (...) {
        fs.fail();
    }
}

db::Database DbOeffnen(const std::string& pfad, bool exklusiv, bool nurLesen, std::vector<JetOriginal>* originale,
                       plat::Link verweis) {
    // A path that an empty directory setting made root-relative ("\x.mdb")
    // names nothing: it never reaches the file system root.
    if (!pfad.empty() && pfad.front() == '\\') plat::Raise(plat::errPathNotFound);
    db::Database d = OeffnenWennNichtAlt(pfad, exklusiv, nurLesen, verweis);
    if (d) return d;

    // Warning, conversion, open again: a database the conversion reports as
    // converted is returned as it opens, without a second look at its version.
    // An open that is still refused as one to convert (3033) brings the offer
    // back, at most kAngebote times in all, so that a conversion that answers
    // success without converting cannot hold the run in a loop.
    for (int angebot = 1;; ++angebot) {
        gKoInfo().Wbox(plat::NativePath(pfad) + kCrLf + gDialog().DzText(kTxtMussKonvertieren), "");
        std::optional<JetOriginal> original;
        const int16_t gewandelt = DbKonvertieren(pfad, originale ? &original : nullptr);
        if (original) originale->push_back(*original);
        if (gewandelt == 0) break;
        try {
            return Oeffnen(pfad, exklusiv, nurLesen, verweis);
        } catch (const plat::RtError& e) {
            if (e.number != db::errNoPermission) throw;
        }
        if (angebot >= kAngebote) break;
    }
    gKoInfo().EBox(gDialog().DzText(kTxtKonvertierenFehlgeschlagen), "");
    return db::Database();
}

int16_t DbKonvertieren(const std::string& pfad, std::optional<JetOriginal>* original) {
    int16_t result = 0;
    trace::Proc fs(kModul, "Function DbKonvertieren");
    try {
        using automation::Variant;
        fs.at(10);
        result = 0;
        fs.at(20);
        automation::ObjectRef konverter = automation::CreateObject(kKonverterProgId);
        fs.at(30);
        konverter->PutProperty("ProgrammVerzeichnis", Variant(gProgrammVerzeichnis()));
        fs.at(40);
        konverter->Call("Starten");
        fs.at(50);
        automation::Args a{Variant(pfad), Variant(true)};
        result = konverter->CallRef("Datenbankwandeln", a).AsInteger();
        fs.at(60);
        if (result != 0 && original) *original = BehaltenesOriginal(*konverter);
        fs.at(70);
        konverter.reset();
    } catch (...) {
        fs.fail();
    }
    return result;
}

void JetOriginalLoeschen(const std::string& datenbank, const JetOriginal& original) {
    const size_t p = plat::LastSeparator(datenbank), q = plat::LastSeparator(original.pfad);
    if (p == std::string::npos || q == std::string::npos) return;
    // Beside the database, under a name of the originals' form.
    if (!JetOriginalVon(original.pfad.substr(q + 1), datenbank.substr(p + 1))) return;
    try {
        const std::optional<plat::FileStatus> ordner = plat::Files().Status(datenbank.substr(0, p + 1));
        const std::optional<plat::FileStatus> dort = plat::Files().Status(original.pfad.substr(0, q + 1));
        if (ordner && dort && ordner->SameFile(*dort)) plat::Files().KillIfSame(original.pfad, original.datei);
    } catch (...) {
        // An original that cannot be deleted stays, as any file DateiLoeschen cannot delete.
    }
}

int16_t DbFileUsed(const std::string& pfad, int16_t anzeigen) {
    int16_t result = 0;
    std::string fehlertext;
    db::Database d;
    try {
        d = DbOeffnen(pfad, true);
    } catch (...) {
        const plat::RtError e = plat::ToRtError(std::current_exception());
        result = static_cast<int16_t>(e.number);
        fehlertext = e.description;
    }
    try {
        const std::string gezeigt = plat::UCase(plat::NativePath(pfad));
        switch (result) {
        case 0:
            break;
        case db::errReserved:
        case db::errFileInUse:
        case db::errExclusiveElsewhere:
            if (anzeigen != 0) gKoInfo().IBox(gezeigt + ": " + kCrLf + gDialog().DgText(kTxtInGebrauch), "");
            break;
        case db::errFileNotFound:
            if (anzeigen != 0)
                gKoInfo().EBox(gDialog().DgText(kTxtFehltTeil1) + " '" + gezeigt + "' " + gDialog().DgText(kTxtFehltTeil2),
                               "");
            break;
        default:
            gKoInfo().ErrInfo(result, 0, fehlertext, "frmLodrin  DbFileUsed()");
            break;
        }
    } catch (...) {
    }
    if (d) {
        try {
            d.Close();
        } catch (...) {
        }
    }
    return result;
}

}  // namespace lodrin4
