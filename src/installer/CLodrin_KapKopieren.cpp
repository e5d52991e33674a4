// KapKopieren up to the end of its chapter loop: the preparation with its early
// stops, then every chapter of the version year taken out of the delivery's CAB
// archive into the year directory, the extra files of the chapters of kind "L",
// and the error file of the chapters that failed.
#include <climits>
#include <optional>
#include <vector>

#include "constants/constants.h"
#include "installer/CopyKatFromCab.h"
#include "installer/GetSprVerz.h"
#include "installer/kopier_lauf.h"
#include "installer/Lodrin.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/unicode.h"
#include "suite/CDialog.h"
#include "suite/CKoInfo.h"
#include "suite/CKorIni.h"

namespace lodrin4 {

using automation::Variant;

namespace {

const char* const kModul = "CLodrin";

// Dialog texts.
constexpr int32_t kTxtNichtGefunden = 73;
constexpr int32_t kTxtListeBenutzt = 2851;
constexpr int32_t kTxtKeinWindowsVerzeichnis = 345;
constexpr int32_t kTxtKopieBleibt = 1162;
constexpr int32_t kTxtKopieBleibtZeile2 = 431;
constexpr int32_t kTxtWirdInstalliert = 2125;
constexpr int32_t kTxtKapitelTitel = 3139;
constexpr int32_t kTxtArtN = 842;
constexpr int32_t kTxtArtAndere = 850;
constexpr int32_t kTxtFehlerUeberschrift = 6173;

// The first CAB archive the language folder lists (files only); empty when none.
std::string ErstesArchiv(const std::string& sprachOrdner) {
    try {
        const auto namen = plat::Files().List(sprachOrdner + "\\*.cab");
        return namen.empty() ? std::string() : namen.front();
    } catch (const plat::RtError&) {
        return std::string();   // a folder that cannot be listed lists nothing
    }
}

// Art and VKapitel become parts of the chapter's paths (its file, its extra
// files' folders): a chapter whose values could name a place outside the
// catalogue, or that lacks a value its file name needs, is not installed.
bool PfadTauglich(const Variant& art, const Variant& vkapitel, const Variant& ausgabejahr) {
    if (art.IsNull() || vkapitel.IsNull() || ausgabejahr.IsNull()) return false;
    for (const std::string& teil : {art.AsString(), vkapitel.AsString()}) {
        if (teil.find_first_of("/\\:") != std::string::npos || teil.find("..") != std::string::npos) return false;
    }
    return !art.AsString().empty();
}

// Whether what stands under a delivered name is a symbolic link: a delivered
// file or folder that is one is not copied (a copy never follows a link out of
// the delivery), and is listed as not installed.
bool IstVerweis(const std::string& pfad) {
    try {
        const std::optional<plat::FileStatus> st = plat::Files().Status(pfad, false);
        return st && st->kind == plat::FileStatus::Kind::Link;
    } catch (const plat::RtError&) {
        return false;
    }
}

// The subfolder `name` of a folder below the year directory, found regardless
// of case, or made where the folder lists no such name. Nothing where a link,
// a file or anything but a folder stands under the name: the data of a
// chapter names these folders, a link there would lead its files elsewhere,
// and a file in the way is no place for them.
std::unique_ptr<plat::Folder> Unterordner(plat::Folder& ordner, const std::string& name) {
    const std::optional<std::string> da = ordner.Find(name);
    if (!da) {
        ordner.MkDir(name);
        return ordner.Sub(name);
    }
    const std::optional<plat::FileStatus> st = ordner.Status(*da);
    if (!st || st->kind != plat::FileStatus::Kind::Directory) return nullptr;
    return ordner.Sub(*da);
}

// A chapter's file name: Art, VKapitel, the two-digit issue and version years
// and the extension.
std::string KapitelDateiName(const Variant& art, const Variant& vkapitel, const Variant& ausgabejahr,
                             const Variant& versionsjahr, const std::string& ext) {
    return Text(art) + Text(vkapitel) +
           (ausgabejahr.IsNull() ? std::string() : ZweiStellig(ausgabejahr.AsLong())) +
           ZweiStellig(versionsjahr.AsLong()) + "." + ext;
}

// The year's chapters of a chapter list, as the run takes them in turn.
const char* const kKapitelDesJahres =
    "SELECT DISTINCT Art, VKapitel, Versionsjahr, Ausgabejahr FROM tblGesamtKapLst WHERE Versionsjahr = ?";

// Every file the run will ask the archive for, by the chapters of a snapshot
// of kKapitelDesJahres: their files, then the two year databases. The
// snapshot is left on its first row.
std::vector<std::string> Kapitelnamen(db::Recordset& kapitel, int16_t versJahr) {
    std::vector<std::string> namen;
    if (kapitel.RecordCount() == 0) return namen;
    const std::string ext = gGlbConst().KAT_EXT();
    for (kapitel.MoveFirst(); !kapitel.Eof(); kapitel.MoveNext()) {
        const Variant art = kapitel.Fields("Art").Value();
        const Variant vkapitel = kapitel.Fields("VKapitel").Value();
        const Variant ausgabejahr = kapitel.Fields("Ausgabejahr").Value();
        if (!PfadTauglich(art, vkapitel, ausgabejahr)) continue;
        namen.push_back(KapitelDateiName(art, vkapitel, ausgabejahr, kapitel.Fields("Versionsjahr").Value(), ext));
    }
    const std::string jahr = ZweiStellig(versJahr);
    namen.push_back("zovo_" + jahr + ".mdb");
    namen.push_back("Vizer" + jahr + ".mdb");
    kapitel.MoveFirst();
    return namen;
}

// Tells the archive's cache every file the run will ask it for. So the cache
// keeps, of the members it passes over, only those still to come. Only a
// hint: should it fail, the cache keeps what it passes over as far as its
// budget goes. The snapshot is left on its first row.
void Ankuendigen(db::Recordset& kapitel, CabCache& cabs, int16_t versJahr) {
    if (kapitel.RecordCount() == 0) return;
    try {
        cabs.WillAskFor(Kapitelnamen(kapitel, versJahr));
    } catch (...) {
    }
    kapitel.MoveFirst();
}

}  // namespace

std::string Text(const db::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString(); }

void Zaehlen(int32_t& anzahl) {
    if (anzahl == INT32_MAX) plat::Raise(plat::errOverflow);
    ++anzahl;
}

void CLodrin::State::Vorausschauen(int16_t versJahr) {
    mVorab.reset();
    const trace::Unseen beiseite;
    try {
        const std::string inst = gInstallationsVerzeichnis();
        auto vorab = std::make_unique<Vorab>();
        vorab->versJahr = versJahr;
        vorab->sprachOrdner = inst + "\\" + GetSprVerz(9);
        vorab->archivName = ErstesArchiv(vorab->sprachOrdner);
        vorab->scratchFolder = plat::ExistingScratchFolder();
        if (vorab->archivName.empty() || vorab->scratchFolder.empty()) return;
        std::vector<std::string> namen;
        {
            // The delivered list as it lies in the delivery, read alone; one
            // that needs converting first gives no guess.
            db::Database liste = db::Engine().OpenDatabase(inst + "\\KvKaplst.mdb", false, true,
                                                           ";pwd=" + plat::WorkgroupPassword(), plat::Link::Refuse);
            db::Recordset kapitel = liste.OpenRecordset(kKapitelDesJahres, db::dbOpenSnapshot, {Variant(versJahr)});
            namen = Kapitelnamen(kapitel, versJahr);
        }
        if (namen.empty()) return;
        vorab->cabs.KeepOnDiskIn(vorab->scratchFolder);
        // The year folder, or where the copy will make it: the catalogue folder.
        const std::string katalog = gKorIni().gVeravuvDir();
        std::string ziel;
        if (!katalog.empty()) {
            ziel = JahrOrdner(katalog, versJahr).Pfad();
            if (!plat::Files().DirExists(ziel)) ziel = katalog;
        }
        vorab->cabs.Foresee(vorab->archivName, vorab->sprachOrdner, ziel, namen);
        mVorab = std::move(vorab);
    } catch (...) {
        // No guess.
    }
}

void CLodrin::KapKopieren(int16_t& pVersJahr) {
    trace::Proc fs(kModul, "Sub KapKopieren");
    // What Main began for this copy before the lists were renewed: dropped
    // with the copy, whichever way it ends.
    std::unique_ptr<State::Vorab> vorab = std::move(m_state->mVorab);
    // The suite's users share the catalogue and master-data folders: what
    // the copy makes there (folders, chapters, extra files, pictures, the
    // chapter list, the error file) is theirs to replace as well.
    const plat::SharedFolders geteilt;
    KopierLauf lauf(fs);
    State& z = *m_state;
    z.mKopierende = Kopierende::Vorzeitig;   // until the copy gets past its early stops
    try {
        fs.at(10);
        lauf.versJahr = pVersJahr;
        const std::string inst = gInstallationsVerzeichnis();
        lauf.stammDir = gKorIni().gStammDir();
        lauf.veravuvDir = gKorIni().gVeravuvDir();
        lauf.jahrOrdner.emplace(lauf.veravuvDir, lauf.versJahr);
        const std::string lieferliste = inst + "\\KapliV1.mdb";
        fs.at(20);
        if (!DateiVorhanden(lieferliste)) {
            ResetMaus();
            gKoInfo().EBox(plat::NativePath(lieferliste) + " " + lauf.texte.Dz(kTxtNichtGefunden), "");
            return;
        }
        fs.at(30);
        if (!DateiVorhanden(lauf.stammDir + "\\KapLiz.mdb"))
            plat::Files().Copy(lieferliste, lauf.stammDir + "\\KapLiz.mdb");
        fs.at(40);
        if (DbFileUsed(lauf.stammDir + "\\kapliz.mdb", 0) > 0) {
            ResetMaus();
            gKoInfo().IBox(lauf.texte.Dz(kTxtListeBenutzt), "");
            return;
        }
        fs.at(50);
        lauf.liste = DbOeffnen(lauf.stammDir + "\\kapliz.mdb", true);
        fs.at(60);
        lauf.sprachOrdner = inst + "\\" + GetSprVerz(9);
        fs.at(70);
        lauf.archivName = ErstesArchiv(lauf.sprachOrdner);
        if (lauf.archivName.empty()) {
            gKoInfo().EBox(plat::NativePath(lauf.sprachOrdner + "\\*.cab") + " " + lauf.texte.Dz(kTxtNichtGefunden), "");
            return;
        }
        fs.at(80);
        lauf.scratchFolder = plat::ScratchFolder();
        if (lauf.scratchFolder.empty()) {
            ResetMaus();
            gKoInfo().EBox("WindowsDirectory " + lauf.texte.Dz(kTxtKeinWindowsVerzeichnis), "");
            return;
        }
        // The cache begun for this copy, where it was begun on its archive.
        if (vorab && vorab->versJahr == lauf.versJahr && vorab->sprachOrdner == lauf.sprachOrdner &&
            vorab->archivName == lauf.archivName && vorab->scratchFolder == lauf.scratchFolder)
            lauf.cabs = std::move(vorab->cabs);
        vorab.reset();   // begun for another archive: its threads stop now
        // What the archive's cache cannot hold in memory it keeps there.
        lauf.cabs.KeepOnDiskIn(lauf.scratchFolder);
        // While a chapter's member is still being unpacked, the Info of the
        // chapters kept meanwhile is read: at their turn it is at hand.
        lauf.cabs.WhileWaiting([&lauf](const std::string& name, plat::UnnamedFile& datei, int64_t laenge) {
            lauf.vorabGelesen.Lesen(name, datei, laenge);
        });
        fs.at(90);
        const std::string kopie = lauf.scratchFolder + "\\" + lauf.archivName;
        if (DateiVorhanden(kopie)) {
            plat::Files().SetReadOnly(kopie, false);
            if (!DateiLoeschen(kopie)) {
                ResetMaus();
                gKoInfo().EBox(lauf.texte.Dz(kTxtKopieBleibt) + ": " + plat::NativePath(kopie) + "\r\n" +
                                   lauf.texte.Dz(kTxtKopieBleibtZeile2),
                               "");
                return;
            }
        }
        fs.at(100);
        z.mKopierende = Kopierende::Gelaufen;
        lauf.installiert = 0;
        fs.at(110);
        lauf.kapitel = lauf.liste.OpenRecordset(kKapitelDesJahres, db::dbOpenSnapshot, {Variant(pVersJahr)});
        Ankuendigen(lauf.kapitel, lauf.cabs, pVersJahr);
        fs.at(120);
        if (lauf.kapitel.RecordCount() > 0) {
            lauf.kapitel.MoveFirst();
            while (!lauf.kapitel.Eof()) {
                if (!z.KapitelInstallieren(lauf)) return;
                fs.at(130);
                lauf.kapitel.MoveNext();
            }
        }
        fs.at(140);
        z.JahresdatenUndBilder(lauf);
    } catch (...) {
        fs.fail();
    }
}

bool CLodrin::State::KapitelInstallieren(KopierLauf& lauf) {
    trace::Proc& fs = lauf.fs;
    fs.at(200);
    lauf.art = lauf.kapitel.Fields("Art").Value();
    lauf.vkapitel = lauf.kapitel.Fields("VKapitel").Value();
    lauf.versionsjahr = lauf.kapitel.Fields("Versionsjahr").Value();
    lauf.ausgabejahr = lauf.kapitel.Fields("Ausgabejahr").Value();
    const bool tauglich = PfadTauglich(lauf.art, lauf.vkapitel, lauf.ausgabejahr);
    lauf.dateiName =
        KapitelDateiName(lauf.art, lauf.vkapitel, lauf.ausgabejahr, lauf.versionsjahr, gGlbConst().KAT_EXT());
    // The chapters of the list are those of the run's year: its year folder.
    lauf.zielPfad = lauf.jahrOrdner->Pfad() + "\\" + lauf.dateiName;
    fs.at(210);
    mInfo->infoup(lauf.dateiName + " " + lauf.texte.Dz(kTxtWirdInstalliert), Variant(lauf.texte.Dz(kTxtKapitelTitel)));
    fs.at(220);
    if (mAbbruch) {
        KopierenAbbrechen(lauf);
        return false;
    }
    fs.at(230);
    const bool installiert =
        tauglich && CopyKatFromCab(lauf.sprachOrdner, lauf.dateiName, lauf.zielPfad, lauf.archivName,
                                   &lauf.cabs);
    if (installiert) {
        fs.at(240);
        Zaehlen(lauf.installiert);
        fs.at(250);
        lauf.info = KapitelInfo();
        lauf.kapitelDb = db::Database();   // the chapter before is done with
        // Read already where the file under the chapter's name is the one
        // its Info was read from while the run waited.
        std::optional<KapitelInfo> vorab = lauf.vorabGelesen.Nehmen(lauf.dateiName, lauf.zielPfad);
        if (!vorab) {
            std::vector<JetOriginal> originale;
            // The run only reads the chapter's Info: opened for reading alone.
            // Others may write in the catalogue folder: the chapter is read where
            // it stands under its name itself, never through a link put there.
            // Anything else there is a chapter not installed.
            try {
                lauf.kapitelDb = DbOeffnen(lauf.zielPfad, false, true, &originale, plat::Link::Refuse);
            } catch (const plat::RtError& e) {
                if (e.number != plat::errPathFileAccess) throw;
                --lauf.installiert;
                lauf.fehlerQuelle = lauf.zielPfad;
                Fehlerzeile(lauf);
                return true;
            }
            // A chapter from Windows was converted in place: the original that
            // conversion kept beside it is only a copy of the delivered file.
            if (lauf.kapitelDb)
                for (const JetOriginal& o : originale) JetOriginalLoeschen(lauf.zielPfad, o);
        }
        fs.at(260);
        lauf.info = vorab ? std::move(*vorab) : LiesKapitelInfo(lauf.kapitelDb);
        for (lauf.infoZeile = 0; lauf.infoZeile < lauf.info.zeilen; ++lauf.infoZeile) {
            if (!Zusatzdateien(lauf)) return false;
            fs.at(270);
        }
    } else {
        fs.at(280);
        lauf.fehlerQuelle = lauf.sprachOrdner + "\\" + lauf.dateiName;
        Fehlerzeile(lauf);
    }
    return true;
}

bool CLodrin::State::Zusatzdateien(KopierLauf& lauf) {
    trace::Proc& fs = lauf.fs;
    fs.at(300);
    if (plat::UCase(Text(lauf.art)) != "L") return true;
    fs.at(310);
    const Variant sprache = lauf.info.Sprache(lauf.infoZeile);
    if (!sprache.IsNull()) {
        switch (sprache.AsLong()) {
        case 1: lauf.sprachBuchstabe = "D"; break;
        case 2: lauf.sprachBuchstabe = "F"; break;
        case 3: lauf.sprachBuchstabe = "I"; break;
        default: break;   // the letter of the row before stays
        }
    }
    fs.at(320);
    const std::string kapitel = Text(lauf.art) + Text(lauf.vkapitel);
    const std::string quelle = lauf.sprachOrdner + "\\" + kapitel + "\\" + lauf.sprachBuchstabe;
    fs.at(325);
    // A folder of the delivery that is a link names files elsewhere: nothing
    // is copied from it, and the error file names it (once).
    if (IstVerweis(lauf.sprachOrdner + "\\" + kapitel) || (!lauf.sprachBuchstabe.empty() && IstVerweis(quelle))) {
        if (lauf.gemeldet.insert(quelle).second) {
            lauf.fehlerQuelle = quelle;
            Fehlerzeile(lauf);
        }
        return true;
    }
    fs.at(330);
    if (!DateiVorhanden(quelle + "\\*.*")) return true;
    fs.at(340);
    // The year directory may be a link of the administrator's; the folders
    // below it that the chapter's data names are not followed where they are
    // links: nothing is made or written through one, and the files that would
    // have gone there are listed as not installed.
    if (!lauf.jahr) lauf.jahr = plat::Files().OpenFolder(lauf.jahrOrdner->Pfad());
    std::unique_ptr<plat::Folder> ziel = Unterordner(*lauf.jahr, kapitel);
    fs.at(350);
    // Without a letter (no language row before) the files go to the
    // chapter's own folder.
    if (ziel && !lauf.sprachBuchstabe.empty()) ziel = Unterordner(*ziel, lauf.sprachBuchstabe);
    fs.at(360);
    for (const std::string& name : plat::Files().List(quelle + "\\*")) {
        fs.at(370);
        if (mAbbruch) {
            KopierenAbbrechen(lauf);
            return false;
        }
        fs.at(375);
        if (IstVerweis(quelle + "\\" + name)) {   // a link to a file elsewhere
            lauf.fehlerQuelle = quelle + "\\" + name;
            Fehlerzeile(lauf);
            continue;
        }
        if (!ziel) {   // a link, a file or anything but a folder where its folder would be
            if (lauf.gemeldet.insert(quelle + "\\" + name).second) {
                lauf.fehlerQuelle = quelle + "\\" + name;
                Fehlerzeile(lauf);
            }
            continue;
        }
        fs.at(380);
        mInfo->infoup(lauf.dateiName + " " + lauf.sprachBuchstabe + ": " + name + " " +
                      lauf.texte.Dz(kTxtWirdInstalliert));
        fs.at(390);
        try {
            ziel->Copy(quelle + "\\" + name, name);
        } catch (const plat::RtError& e) {
            // A folder where the file belongs (or a file of the delivery that
            // the copy may not take): not installed, and the copy goes on.
            if (e.number != plat::errPathFileAccess) throw;
            lauf.fehlerQuelle = quelle + "\\" + name;
            Fehlerzeile(lauf);
        }
    }
    return true;
}

void CLodrin::State::Fehlerzeile(KopierLauf& lauf) {
    trace::Proc& fs = lauf.fs;
    fs.at(400);
    const std::string artText = lauf.texte.Dz(Text(lauf.art) == "N" ? kTxtArtN : kTxtArtAndere);
    fs.at(410);
    // The titles are read once, at the first failure: a query per failed
    // chapter would read the whole list each time.
    if (!lauf.titel) lauf.titel.emplace(lauf.liste);
    const int16_t sprache = gDialog().gDSprache();
    std::optional<std::string> titel =
        lauf.titel->Titel(lauf.art, lauf.vkapitel, lauf.versionsjahr, lauf.ausgabejahr, sprache);
    if (!titel && sprache != 1)
        titel = lauf.titel->Titel(lauf.art, lauf.vkapitel, lauf.versionsjahr, lauf.ausgabejahr, 1);
    Fehlereintrag(lauf, "- " + artText + " " + Text(lauf.vkapitel) + " " + titel.value_or("") + " V'" +
                            Text(lauf.versionsjahr) + " (" + plat::NativePath(lauf.fehlerQuelle) + ")");
}

void CLodrin::State::Fehlereintrag(KopierLauf& lauf, const std::string& zeile) {
    trace::Proc& fs = lauf.fs;
    fs.at(420);
    if (!lauf.fehler.Angelegt()) lauf.fehler.Anlegen(lauf.stammDir, lauf.texte.Dz(kTxtFehlerUeberschrift));
    fs.at(430);
    lauf.fehler.Zeile(zeile);
}

void CLodrin::State::KopierenAbbrechen(KopierLauf& lauf) {
    trace::Proc& fs = lauf.fs;
    fs.at(700);
    mKopierende = Kopierende::Abgebrochen;
    mInfo->Infodown();
    fs.at(710);
    if (lauf.kapitel) {   // after the chapter loop it is closed already
        lauf.kapitel.Close();
        lauf.kapitel = db::Recordset();
    }
    fs.at(720);
    if (lauf.fehler.Angelegt()) plat::ShellOpen(lauf.fehler.Pfad());
}

}  // namespace lodrin4
