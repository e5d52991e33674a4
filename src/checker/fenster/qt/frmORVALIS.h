// The progress window in Qt: the exchange file, the project and document of the
// file, the current step and a progress bar, with the buttons Info and
// Abbrechen. Positions and sizes are the window's design in twips, converted
// with the screen's twips per pixel. Part of ORVALIS's window module: it knows
// the run only through its texts and its buttons.
#pragma once
#include <memory>
#include <string>

#include "checker/fenster/Fenster.h"

class QFrame;
class QLabel;
class QWidget;

namespace orvalis::qt {

class FrmORVALIS : public Fortschrittsanzeige {
public:
    // The captions pass through the texts' Uebersetze when the window loads;
    // the buttons (and the close box, which asks like Abbrechen) do what the
    // run gave.
    FrmORVALIS(Fenstertexte texte, Fensterknoepfe knoepfe);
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
    void PasseBeschriftungenAn();

    Fenstertexte texte_;
    Fensterknoepfe knoepfe_;
    std::unique_ptr<Fenster> fenster_;
    QLabel* lblAustauschdatei_ = nullptr;
    QLabel* lblProjekt_ = nullptr;
    QLabel* lblDokument_ = nullptr;
    QLabel* lblFortschritt_ = nullptr;
    QFrame* picFS_ = nullptr;
    QLabel* picFSBalken_ = nullptr;
    int tppX_ = 15, tppY_ = 15;
    bool balkenGeaendert_ = false;  // since the bar was last drawn
};

}  // namespace orvalis::qt
