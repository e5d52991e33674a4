// The procedures that put text and progress into the progress window of the
// run. Each does nothing when the run has no window (a silent run), so the
// stages call them unconditionally; each lets pending window messages run, so
// the window's buttons work while a stage is busy.
#pragma once
#include <cstdint>
#include <string>

namespace orvalis {

struct Laufzustand;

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
