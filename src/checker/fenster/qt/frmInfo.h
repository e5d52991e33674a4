// The about box in Qt: what the program does, the usage notice and the maker.
#pragma once
#include <memory>

#include "checker/fenster/Fenster.h"

class QDialog;

namespace orvalis::qt {

class FrmInfo : public Infoanzeige {
public:
    explicit FrmInfo(Fenstertexte texte);
    ~FrmInfo() override;
    void Laden() override;
    void ZeigeModal() override;

    // The box itself (tests look at Label1, lblCopyright, lblProgrammhersteller, cmdOK).
    QDialog* Dialog() const;

private:
    Fenstertexte texte_;
    std::unique_ptr<QDialog> dialog_;
};

}  // namespace orvalis::qt
