/*
 * Makes the progress window and about box for a run. Each is chosen in order: a factory set in the
 * run's Fenster, then the Qt windows of the current window backend, then the console versions. The
 * buttons are bound to the run: Info shows a modal about box, and Abbrechen asks before setting
 * Abbruch.
 */
#include "checker/Fenster.h"

#include "checker/Konsolenfenster.h"
#include "checker/Laufzustand.h"
#include "checker/DialogDeFrIt.h"
#include "platform/ui.h"
#include "platform/window_ui.h"

namespace orvalis {
namespace {

// The windows of the window module, when windows are in use.
Fensterteile* Qtfenster() {
    plat::WindowBackend* backend = plat::CurrentWindowBackend();
    // A backend without the extension gives nullptr, because static_cast keeps a null pointer
    // null, so the console is used.
    return backend ? static_cast<Fensterteile*>(backend->Extension(kFensterteile)) : nullptr;
}

}  // namespace

Fenstertexte TexteFuerFenster(DialogDeFrIt& dialog, bool mitInfo) {
    Fenstertexte t;
    // Captures the dialog's address, so the texts must not outlive the dialog.
    t.Uebersetze = [d = &dialog](const std::string& text) { return d->Uebersetze(text); };
    // Only the about box shows the usage notice and the maker; the progress window passes false.
    if (mitInfo) {
        t.Nutzungshinweis = dialog.Nutzungshinweis();
        t.Programmhersteller = dialog.Programmhersteller();
    }
    return t;
}

std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(Laufzustand& lauf) {
    if (lauf.Fenster.Fortschritt) return lauf.Fenster.Fortschritt(lauf.Dialog, Knoepfe(lauf));
    if (Fensterteile* qt = Qtfenster()) return qt->Fortschritt(TexteFuerFenster(lauf.Dialog, false), Knoepfe(lauf));
    return NeuesKonsolenfenster(lauf.Dialog, Knoepfe(lauf));
}

std::unique_ptr<Infoanzeige> NeueInfoanzeige(Laufzustand& lauf) {
    if (lauf.Fenster.Info) return lauf.Fenster.Info(lauf.Dialog);
    if (Fensterteile* qt = Qtfenster()) return qt->Info(TexteFuerFenster(lauf.Dialog, true));
    return NeueKonsoleninfo(lauf.Dialog);
}

Fensterknoepfe Knoepfe(Laufzustand& lauf) {
    Fensterknoepfe k;
    // Both buttons hold the run by reference, so a window must not outlive its Laufzustand.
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
    // No, the default button, leaves Abbruch unchanged.
    if (antwort == plat::vbYes) lauf.Abbruch = true;
}

}  // namespace orvalis
