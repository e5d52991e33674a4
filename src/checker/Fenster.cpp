#include "checker/Fenster.h"

#include "checker/Konsolenfenster.h"
#include "checker/Laufzustand.h"
#include "platform/ui.h"

namespace orvalis {
namespace {

Fensterfabriken& QtFabriken() {
    static Fensterfabriken fabriken;
    return fabriken;
}

bool QtOberflaeche() { return plat::CurrentUi().Kind() == "qt"; }

}  // namespace

void RegistriereQtFensterfabriken(Fensterfabriken fabriken) { QtFabriken() = std::move(fabriken); }

std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(Laufzustand& lauf) {
    if (lauf.Fenster.Fortschritt) return lauf.Fenster.Fortschritt(lauf.Dialog, Knoepfe(lauf));
    if (QtOberflaeche() && QtFabriken().Fortschritt) return QtFabriken().Fortschritt(lauf.Dialog, Knoepfe(lauf));
    return NeuesKonsolenfenster(lauf.Dialog, Knoepfe(lauf));
}

std::unique_ptr<Infoanzeige> NeueInfoanzeige(Laufzustand& lauf) {
    if (lauf.Fenster.Info) return lauf.Fenster.Info(lauf.Dialog);
    if (QtOberflaeche() && QtFabriken().Info) return QtFabriken().Info(lauf.Dialog);
    return NeueKonsoleninfo(lauf.Dialog);
}

Fensterknoepfe Knoepfe(Laufzustand& lauf) {
    Fensterknoepfe k;
    k.Info = [&lauf] { cmdInfo_Click(lauf); };
    k.Abbrechen = [&lauf] { cmdAbbrechen_Click(lauf); };
    return k;
}

void cmdInfo_Click(Laufzustand& lauf) {
    std::unique_ptr<Infoanzeige> box = NeueInfoanzeige(lauf);
    box->Laden();
    box->ZeigeModal();
}

void cmdAbbrechen_Click(Laufzustand& lauf) {
    if (lauf.OhneDialog) return;
    const int antwort = plat::CurrentUi().MsgBox(lauf.Dialog.Uebersetze("Soll der Test abgebrochen werden?"),
                                                 plat::vbYesNo | plat::vbDefaultButton2, "");
    if (antwort == plat::vbYes) lauf.Abbruch = true;
}

}  // namespace orvalis
