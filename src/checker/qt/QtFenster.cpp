#include "checker/qt/QtFenster.h"

#include "checker/qt/frmInfo.h"
#include "checker/qt/frmORVALIS.h"
#include "platform/qt/qtui.h"

namespace orvalis {

void RegistriereQtFenster() {
    plat::RegisterQtUi();
    Fensterfabriken fabriken;
    fabriken.Fortschritt = [](DialogDeFrIt& texte, Fensterknoepfe knoepfe) {
        return std::make_unique<FrmORVALIS>(texte, std::move(knoepfe));
    };
    fabriken.Info = [](DialogDeFrIt& texte) { return std::make_unique<FrmInfo>(texte); };
    RegistriereQtFensterfabriken(std::move(fabriken));
}

}  // namespace orvalis
