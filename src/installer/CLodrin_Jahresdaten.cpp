// KapKopieren after its chapter loop: the year's ZOVO and Vizer databases from
// the same CAB archive, the two ZOVO picture archives of the year directory
// unpacked in place through a zip wrapper, and the closing steps.
#include "constants/constants.h"
#include "installer/CopyKatFromCab.h"
#include "installer/kopier_lauf.h"
#include "installer/Lodrin.h"
#include "lodrin4/CKorZip.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "suite/CDialog.h"
#include "suite/CKoInfo.h"

namespace lodrin4 {

namespace {

constexpr int32_t kTxtWirdInstalliert = 2125;
constexpr int32_t kTxtNichtInstalliert = 362;
constexpr int32_t kTxtBilderEntpacken = 5983;
constexpr int32_t kTxtInstalliert = 3782;

// Unpacks one picture archive into its folder with the zip object: every file,
// the other settings at their defaults; the result is not looked at (the
// wrapper reports its own failures).
void Entpacken(CKorZip& zip, const std::string& ordner, const std::string& archiv) {
    zip.ZielPfad(ordner);
    zip.ZipDateiName(archiv);
    zip.DateiNamenAuswahl("*");
    zip.ZIPDateiEntpacken();
}

}  // namespace

void CLodrin::State::JahresdatenUndBilder(KopierLauf& lauf) {
    trace::Proc& fs = lauf.fs;
    // Every line of the error file is on the disk already: nothing to close.
    fs.at(500);
    lauf.kapitel.Close();
    lauf.kapitel = db::Recordset();
    fs.at(510);
    const std::string jahr = ZweiStellig(lauf.versJahr);
    // The databases and the pictures go to the year folder of the chapters.
    JahrOrdner& jahrOrdner = *lauf.jahrOrdner;

    fs.at(520);
    const std::string zovo = "zovo_" + jahr + ".mdb";
    mInfo->infoup(zovo + " " + lauf.texte.Dz(kTxtWirdInstalliert));
    fs.at(530);
    const std::string zovoZiel = jahrOrdner.Pfad() + "\\zovo_" + jahr + ".mdb";
    if (CopyKatFromCab(lauf.sprachOrdner, zovo, zovoZiel, lauf.archivName, &lauf.cabs)) {
        Zaehlen(lauf.installiert);
    } else {
        fs.at(540);
        mKopierende = Kopierende::Vorzeitig;
        ResetMaus();
        gKoInfo().EBox(plat::NativePath(lauf.sprachOrdner + "\\" + zovo) + lauf.texte.Dz(kTxtNichtInstalliert), "");
        Uhrmaus();
    }

    fs.at(550);
    const std::string bilder = jahrOrdner.Pfad() + "\\ZOVOBld\\";
    const std::string erstes = bilder + "ZOVOBld.zip";
    const std::string zweites = bilder + "Industr\\ZOVOBldIndustr.zip";
    if (DateiVorhanden(erstes)) {
        fs.at(560);
        mZipInfoText = lauf.texte.Dz(kTxtBilderEntpacken) + "..." + "\r\n";
        fs.at(570);
        ZipHalten(std::make_shared<CKorZip>());
        fs.at(580);
        if (Bildarchiv(lauf, erstes)) Entpacken(*mZip, bilder, erstes);
        fs.at(590);
        if (mAbbruch) {
            KopierenAbbrechen(lauf);
            return;
        }
        fs.at(600);
        if (DateiVorhanden(zweites)) {
            fs.at(610);
            if (Bildarchiv(lauf, zweites)) Entpacken(*mZip, bilder + "Industr\\", zweites);
            fs.at(620);
            if (mAbbruch) {
                KopierenAbbrechen(lauf);
                return;
            }
        }
    }

    fs.at(630);
    const std::string vizer = "Vizer" + jahr + ".mdb";
    mInfo->infoup(vizer + " " + lauf.texte.Dz(kTxtWirdInstalliert));
    fs.at(640);
    const std::string vizerZiel = jahrOrdner.Pfad() + "\\" + vizer;
    if (CopyKatFromCab(lauf.sprachOrdner, vizer, vizerZiel, lauf.archivName, &lauf.cabs)) {
        Zaehlen(lauf.installiert);
    } else {
        fs.at(650);
        mKopierende = Kopierende::Vorzeitig;
        gKoInfo().EBox(plat::NativePath(lauf.sprachOrdner + "\\" + vizer) + lauf.texte.Dz(kTxtNichtInstalliert), "");
    }

    fs.at(660);
    // Nothing of the extraction is left in the scratch folder on this platform:
    // a file of the archive's name is deleted only when one stands there.
    const std::string kopie = lauf.scratchFolder + "\\" + lauf.archivName;
    if (DateiVorhanden(kopie)) {
        plat::Files().SetReadOnly(kopie, false);
        DateiLoeschen(kopie);
    }
    fs.at(670);
    mInfo->Infodown();
    fs.at(680);
    if (lauf.installiert > 0) {
        ResetMaus();
        gKoInfo().IBox(lauf.texte.Dz(kTxtInstalliert), "");
        Uhrmaus();
    }
    fs.at(690);
    if (lauf.fehler.Angelegt()) plat::ShellOpen(lauf.fehler.Pfad());
}

bool CLodrin::State::Bildarchiv(KopierLauf& lauf, const std::string& archiv) {
    const std::optional<plat::FileStatus> st = plat::Files().Status(archiv, false);
    if (st && st->kind == plat::FileStatus::Kind::Regular) return true;
    const size_t name = plat::LastSeparator(archiv);
    Fehlereintrag(lauf, "- " + archiv.substr(name + 1) + " V'" + std::to_string(lauf.versJahr) + " (" +
                            plat::NativePath(archiv) + ")");
    return false;
}

}  // namespace lodrin4
