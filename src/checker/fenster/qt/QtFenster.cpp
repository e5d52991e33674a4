/*
 * Registers with the Qt backend, under kFensterteile, a factory that builds the progress window as
 * FrmORVALIS and the about box as FrmInfo.
 */
#include "checker/fenster/qt/QtFenster.h"

#include "checker/fenster/qt/frmInfo.h"
#include "checker/fenster/qt/frmORVALIS.h"

namespace orvalis::qt {

namespace {

class QtFensterteile : public Fensterteile {
public:
    std::unique_ptr<Fortschrittsanzeige> Fortschritt(Fenstertexte texte, Fensterknoepfe knoepfe) override {
        return std::make_unique<FrmORVALIS>(std::move(texte), std::move(knoepfe));
    }
    std::unique_ptr<Infoanzeige> Info(Fenstertexte texte) override {
        return std::make_unique<FrmInfo>(std::move(texte));
    }
};

}  // namespace

void AddFensterteile(plat::qt::QtBackend& backend) {
    // Static so the pointer handed to the backend outlives this call.
    static QtFensterteile teile;
    backend.AddExtension(kFensterteile, static_cast<Fensterteile*>(&teile));
}

}  // namespace orvalis::qt
