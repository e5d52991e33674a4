#include "checker/fenster/Konsolenfenster.h"

#include <cstdio>

#include "checker/fenster/DialogDeFrIt.h"
#include "platform/consoletext.h"
#include "platform/ui.h"

namespace orvalis {
namespace {

// The texts carry data (the exchange file's name, the project from its
// header): printed as plain lines, never as escape sequences for the terminal.
void Ausgeben(const std::string& zeile) {
    std::fputs(plat::ConsoleText(zeile).c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class Konsolenfortschritt : public Fortschrittsanzeige {
public:
    Konsolenfortschritt(DialogDeFrIt& texte, Fensterknoepfe knoepfe) : texte_(texte), knoepfe_(std::move(knoepfe)) {}
    // A window dropped without Schliessen (a run ended by a failure) gives
    // Ctrl+C back as well.
    ~Konsolenfortschritt() override { Schliessen(); }
    void Laden() override {}
    void Zeigen() override {
        if (plat::ConsoleUi::InstallInterruptHandler()) eigenerHandler_ = true;
        Ausgeben(kFenstertitel);
    }
    // Ctrl+C does again what it did before the window, when the window made it
    // the button Abbrechen.
    void Schliessen() override {
        if (eigenerHandler_) plat::ConsoleUi::RemoveInterruptHandler();
        eigenerHandler_ = false;
    }
    void SetzeText(Anzeigefeld feld, const std::string& text) override {
        if (!text.empty()) {
            switch (feld) {
                case Anzeigefeld::Austauschdatei: Ausgeben(texte_.Uebersetze("Austauschdatei") + ": " + text); break;
                case Anzeigefeld::Projekt: Ausgeben(texte_.Uebersetze("Projekt") + ": " + text); break;
                case Anzeigefeld::Dokument: Ausgeben(texte_.Uebersetze("Dokument") + ": " + text); break;
                case Anzeigefeld::Fortschritt: Ausgeben(text); break;
            }
        }
        PruefeUnterbrechung();
    }
    int32_t Balkenspurbreite() const override { return 7155 - 60; }
    void SetzeBalken(bool, int32_t) override { PruefeUnterbrechung(); }
    void BalkenNeuZeichnen() override {}

private:
    // The console interface asks the question on the terminal.
    void PruefeUnterbrechung() {
        if (plat::ConsoleUi::TakeInterrupt() && knoepfe_.Abbrechen) knoepfe_.Abbrechen();
    }
    DialogDeFrIt& texte_;
    Fensterknoepfe knoepfe_;
    bool eigenerHandler_ = false;
};

class Konsoleninfo : public Infoanzeige {
public:
    explicit Konsoleninfo(DialogDeFrIt& texte) : texte_(texte) {}
    void Laden() override {
        text_ = std::string(kFenstertitel) + "\n" +
                texte_.Uebersetze("Dieses Programm testet Austauschdateien gemäss IfA'92") + "\n\n";
        std::string hinweis = texte_.Nutzungshinweis();
        for (size_t p; (p = hinweis.find("\r\n")) != std::string::npos;) hinweis.replace(p, 2, "\n");
        text_ += hinweis + "\n\n" + texte_.Uebersetze("Programmhersteller") + ":   " + texte_.Programmhersteller();
        plat::CurrentUi().DoEvents();
    }
    void ZeigeModal() override { Ausgeben(text_); }

private:
    DialogDeFrIt& texte_;
    std::string text_;
};

}  // namespace

std::unique_ptr<Fortschrittsanzeige> NeuesKonsolenfenster(DialogDeFrIt& texte, Fensterknoepfe knoepfe) {
    return std::make_unique<Konsolenfortschritt>(texte, std::move(knoepfe));
}

std::unique_ptr<Infoanzeige> NeueKonsoleninfo(DialogDeFrIt& texte) { return std::make_unique<Konsoleninfo>(texte); }

}  // namespace orvalis
