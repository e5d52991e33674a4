/*
 * Holds the progress window of a run and fills it: the window and the about box come from the
 * run's own factories when it has them, or from the default overloads otherwise. Both buttons call
 * back into the same run through references captured when the buttons are made. The display
 * procedures do nothing without a window. Each one sets its text or redraws the bar, then lets
 * pending window messages run. The bar keeps its maximum in the run state, so a stage first sets
 * the maximum through ZeigeFortschrittText and then moves the bar with ZeigeFortschritt.
 */
#include "checker/lauf/Fortschritt.h"

#include <cmath>
#include <limits>
#include <new>

#include "checker/lauf/TestDaten.h"
#include "platform/ui.h"
#include "platform/unicode.h"

namespace orvalis {
namespace {

// Letting the UI process its queue is what makes the Info and Abbrechen buttons respond while a
// stage keeps the thread busy.
void NachrichtenLaufenLassen() { plat::CurrentUi().DoEvents(); }

void ZeigeText(Laufzustand& lauf, Anzeigefeld feld, const std::string& text) {
    if (!lauf.Fortschrittsfenster) return;
    lauf.Fortschrittsfenster->SetzeText(feld, text);
    NachrichtenLaufenLassen();
}

}  // namespace

std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(Laufzustand& lauf) {
    // The run's own factory, when set, takes the place of the default overload; both get the same
    // dialog and the same buttons.
    if (lauf.Fenster.Fortschritt) return lauf.Fenster.Fortschritt(lauf.Dialog, Knoepfe(lauf));
    return NeuesFortschrittsfenster(lauf.Dialog, Knoepfe(lauf));
}

std::unique_ptr<Infoanzeige> NeueInfoanzeige(Laufzustand& lauf) {
    if (lauf.Fenster.Info) return lauf.Fenster.Info(lauf.Dialog);
    return NeueInfoanzeige(lauf.Dialog);
}

Fensterknoepfe Knoepfe(Laufzustand& lauf) {
    Fensterknoepfe k;
    // The lambdas hold lauf by reference, so the run state must outlive any window that holds
    // these buttons.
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
    // Only Yes changes anything; No leaves Abbruch as it was, so an earlier Yes is not undone.
    if (antwort == plat::vbYes) lauf.Abbruch = true;
}

void ZeigeAustauschdatei(Laufzustand& lauf, const std::string& text) {
    ZeigeText(lauf, Anzeigefeld::Austauschdatei, text);
}
void ZeigeProjekt(Laufzustand& lauf, const std::u16string& text) {
    ZeigeText(lauf, Anzeigefeld::Projekt, plat::Utf16ToUtf8(text));
}
void ZeigeDokument(Laufzustand& lauf, const std::u16string& text) {
    ZeigeText(lauf, Anzeigefeld::Dokument, plat::Utf16ToUtf8(text));
}

void ZeigeFortschrittText(Laufzustand& lauf, const std::string& text, int32_t maximum) {
    if (!lauf.Fortschrittsfenster) return;
    lauf.Fortschrittsfenster->SetzeText(Anzeigefeld::Fortschritt, text);
    NachrichtenLaufenLassen();
    // The first call only stores the maximum and returns without drawing; the second draws value
    // 0, which hides the bar for the new stage.
    ZeichneFortschrittsbalken(lauf, maximum, true);
    ZeichneFortschrittsbalken(lauf, 0, false);
    NachrichtenLaufenLassen();
}

void ZeigeFortschritt(Laufzustand& lauf, int32_t wert) {
    if (!lauf.Fortschrittsfenster) return;
    ZeichneFortschrittsbalken(lauf, wert, false);
    NachrichtenLaufenLassen();
}

void ZeichneFortschrittsbalken(Laufzustand& lauf, int32_t wert, bool setzeMaximum) {
    Fortschrittsanzeige* fenster = lauf.Fortschrittsfenster.get();
    if (!fenster) return;
    if (setzeMaximum) {
        lauf.Fortschrittsmaximum = wert;
        return;
    }
    try {
        // Example: a track width of 606 with maximum 200 and value 50 gives w = 600 and v = 150,
        // so the bar is shown 150 wide.
        const double w = static_cast<double>(fenster->Balkenspurbreite()) - 6.0;
        const double produkt = w * static_cast<double>(wert);
        double v;
        // A zero maximum follows the sign rules of floating division: positive becomes infinity
        // and is clamped to full width w, negative becomes minus infinity and is set to 0, and
        // zero becomes NaN and is also set to 0.
        if (lauf.Fortschrittsmaximum != 0) {
            v = produkt / static_cast<double>(lauf.Fortschrittsmaximum);
        } else if (produkt > 0) {
            v = std::numeric_limits<double>::infinity();
        } else if (produkt < 0) {
            v = -std::numeric_limits<double>::infinity();
        } else {
            v = std::numeric_limits<double>::quiet_NaN();
        }
        if (std::isnan(v) || v < 0) v = 0;
        if (v > w) v = w;
        if (v < 0) return;  // a track narrower than its margins draws nothing
        if (v == 0) {
            fenster->SetzeBalken(false, 0);
        } else {
            // lround rounds halves away from zero, so 150.5 is drawn as 151.
            fenster->SetzeBalken(true, static_cast<int32_t>(std::lround(v)));
        }
        fenster->BalkenNeuZeichnen();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
    }
}

}  // namespace orvalis
