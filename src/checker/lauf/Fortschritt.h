// The progress window of the run: made from the windows the run was given or
// the real ones, with buttons that act on the run; and the procedures that put
// text and progress into it. Those do nothing when the run has no window (a
// silent run), so the stages call them unconditionally; each lets pending
// window messages run, so the window's buttons work while a stage is busy.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "checker/fenster/Fenster.h"

namespace orvalis {

struct Laufzustand;

// New windows of the run: those the run was given (Laufzustand::Fenster), else
// the window module's when windows are in use, else the console windows.
std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster(Laufzustand& lauf);
std::unique_ptr<Infoanzeige> NeueInfoanzeige(Laufzustand& lauf);

// The buttons of the progress window of the run.
Fensterknoepfe Knoepfe(Laufzustand& lauf);
// Info: a new about box, loaded and shown modal.
void cmdInfo_Click(Laufzustand& lauf);
// Abbrechen: asks whether the test shall stop (Yes / No, No the default, no
// icon, no caption of its own); Yes sets Abbruch. Nothing in a silent run.
void cmdAbbrechen_Click(Laufzustand& lauf);

// The captions of lblAustauschdatei, lblProjekt and lblDokument.
void ZeigeAustauschdatei(Laufzustand& lauf, const std::string& text);
void ZeigeProjekt(Laufzustand& lauf, const std::u16string& text);
void ZeigeDokument(Laufzustand& lauf, const std::u16string& text);
// The caption of lblFortschritt, and the bar restarted at 0 with a new maximum.
void ZeigeFortschrittText(Laufzustand& lauf, const std::string& text, int32_t maximum);
// The bar moved to the value.
void ZeigeFortschritt(Laufzustand& lauf, int32_t wert);
// With setzeMaximum the value becomes the bar's maximum; otherwise the bar is
// drawn for the value: width x value / maximum of the track's inner width less
// 6 twips, hidden at 0, full for any positive value when the maximum is 0.
void ZeichneFortschrittsbalken(Laufzustand& lauf, int32_t wert, bool setzeMaximum);

}  // namespace orvalis
