/*
 * Chooses between the window module's Qt windows, found as an extension of the current window
 * backend, and the console windows. For the Qt windows, it packs the run's texts into
 * Fenstertexte.
 */
#include "checker/fenster/Fenster.h"

#include <utility>

#include "checker/fenster/DialogDeFrIt.h"
#include "checker/fenster/Konsolenfenster.h"
#include "platform/window_ui.h"

namespace orvalis {
namespace {

// The windows of the window module, when windows are in use.
Fensterteile* Qtfenster() {
    plat::WindowBackend* backend = plat::CurrentWindowBackend();
    return backend ? static_cast<Fensterteile*>(backend->Extension(kFensterteile)) : nullptr;
}

}  // namespace

Fenstertexte TexteFuerFenster(DialogDeFrIt& dialog, bool mitInfo) {
    Fenstertexte t;
    // The function keeps a pointer to dialog, so dialog must outlive the texts; it translates in
    // whatever language is current at each call.
    t.Uebersetze = [d = &dialog](const std::string& text) { return d->Uebersetze(text); };
    if (mitInfo) {
        t.Nutzungshinweis = dialog.Nutzungshinweis();
        t.Programmhersteller = dialog.Programmhersteller();
    }
    return t;
}

std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(DialogDeFrIt& dialog, Fensterknoepfe knoepfe) {
    if (Fensterteile* qt = Qtfenster()) return qt->Fortschritt(TexteFuerFenster(dialog, false), std::move(knoepfe));
    return NeuesKonsolenfenster(dialog, std::move(knoepfe));
}

std::unique_ptr<Infoanzeige> NeueInfoanzeige(DialogDeFrIt& dialog) {
    if (Fensterteile* qt = Qtfenster()) return qt->Info(TexteFuerFenster(dialog, true));
    return NeueKonsoleninfo(dialog);
}

}  // namespace orvalis
