// The windows of a run without a display: the progress window prints its
// caption and every text put into it to standard error, the about box prints
// its texts. Ctrl+C stands for the button Abbrechen.
#pragma once
#include <memory>

#include "checker/fenster/Fenster.h"

namespace orvalis {

std::unique_ptr<Fortschrittsanzeige> NeuesKonsolenfenster(DialogDeFrIt& texte, Fensterknoepfe knoepfe);
std::unique_ptr<Infoanzeige> NeueKonsoleninfo(DialogDeFrIt& texte);

}  // namespace orvalis
