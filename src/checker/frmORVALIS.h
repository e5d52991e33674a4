// The progress window in Qt: the exchange file, the project and document of the
// file, the current step and a progress bar, with the buttons Info and
// Abbrechen. Positions and sizes are the window's design in twips, converted
// with the interface's twips per pixel.
#pragma once
#include <memory>
#include <string>

#include "checker/Fenster.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;
class QWidget;

namespace orvalis {

class FrmORVALIS : public Fortschrittsanzeige {
public:
    FrmORVALIS();
    ~FrmORVALIS() override;

    void Laden() override;
    void Zeigen() override;
    void Schliessen() override;
    void SetzeText(Anzeigefeld feld, const std::string& text) override;
    int32_t Balkenspurbreite() const override;
    void SetzeBalken(bool sichtbar, int32_t breite) override;
    void BalkenNeuZeichnen() override;

    // The window itself (tests look at its controls by their names: Label1,
    // lblAustauschdatei, Frame1, cmdAbbrechen, picFSBalken ...).
    QWidget* Widget() const;

private:
    class Fenster;
    std::unique_ptr<Fenster> fenster_;
    QLabel* lblAustauschdatei_ = nullptr;
    QLabel* lblProjekt_ = nullptr;
    QLabel* lblDokument_ = nullptr;
    QLabel* lblFortschritt_ = nullptr;
    QFrame* picFS_ = nullptr;
    QLabel* picFSBalken_ = nullptr;
    int tppX_ = 15, tppY_ = 15;
};

}  // namespace orvalis
