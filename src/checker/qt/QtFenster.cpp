/*
 * Registers the Qt window module and two window factories: the progress window, built from the
 * dialog texts and buttons, and the about box, built from the texts.
 */
#include "checker/qt/QtFenster.h"

#include "checker/qt/frmInfo.h"
#include "checker/qt/frmORVALIS.h"
#include "platform/window_module.h"

namespace orvalis {

void RegistriereQtFenster() {
    plat::SetWindowModule("ORVALIS-qt.so");
    Fensterfabriken fabriken;
    fabriken.Fortschritt = [](DialogDeFrIt& texte, Fensterknoepfe knoepfe) {
        return std::make_unique<FrmORVALIS>(texte, std::move(knoepfe));
    };
    fabriken.Info = [](DialogDeFrIt& texte) { return std::make_unique<FrmInfo>(texte); };
    RegistriereQtFensterfabriken(std::move(fabriken));
}

}  // namespace orvalis
