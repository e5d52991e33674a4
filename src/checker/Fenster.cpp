#include "checker/Fenster.h"

#include <cstdio>

#include "checker/DialogDeFrIt.h"
#include "checker/Main_Start.h"
#include "checker/TestDaten.h"
#include "checker/frmInfo.h"
#include "checker/frmORVALIS.h"
#include "platform/ui.h"

namespace orvalis {
namespace {

Fensterfabrik gFensterfabrik;
Infofabrik gInfofabrik;

void Ausgeben(const std::string& zeile) {
    std::fputs(zeile.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The progress window of a run without a display: it prints its caption and
// every text put into it to standard error. Ctrl+C stands for its Abbrechen
// button (the console interface asks the question on the terminal).
class Konsolenfortschritt : public Fortschrittsanzeige {
public:
    void Laden() override {}
    void Zeigen() override {
        plat::ConsoleUi::InstallInterruptHandler();
        Ausgeben(kFenstertitel);
    }
    void Schliessen() override {}
    void SetzeText(Anzeigefeld feld, const std::string& text) override {
        if (!text.empty()) {
            switch (feld) {
                case Anzeigefeld::Austauschdatei: Ausgeben(Uebersetze("Austauschdatei") + ": " + text); break;
                case Anzeigefeld::Projekt: Ausgeben(Uebersetze("Projekt") + ": " + text); break;
                case Anzeigefeld::Dokument: Ausgeben(Uebersetze("Dokument") + ": " + text); break;
                case Anzeigefeld::Fortschritt: Ausgeben(text); break;
            }
        }
        PruefeUnterbrechung();
    }
    int32_t Balkenspurbreite() const override { return 7155 - 60; }
    void SetzeBalken(bool, int32_t) override { PruefeUnterbrechung(); }
    void BalkenNeuZeichnen() override {}

private:
    static void PruefeUnterbrechung() {
        if (plat::ConsoleUi::TakeInterrupt()) cmdAbbrechen_Click();
    }
};

// The about box of a run without a display: its texts, printed.
class Konsoleninfo : public Infoanzeige {
public:
    void Laden() override {
        text_ = std::string(kFenstertitel) + "\n" +
                Uebersetze("Dieses Programm testet Austauschdateien gemäss IfA'92") + "\n\n";
        std::string hinweis = Nutzungshinweis();
        for (size_t p; (p = hinweis.find("\r\n")) != std::string::npos;) hinweis.replace(p, 2, "\n");
        text_ += hinweis + "\n\n" + Uebersetze("Programmhersteller") + ":   " + Programmhersteller();
        plat::CurrentUi().DoEvents();
    }
    void ZeigeModal() override { Ausgeben(text_); }

private:
    std::string text_;
};

}  // namespace

bool QtFensterVerfuegbar() { return plat::CurrentUi().Kind() == "qt"; }

std::unique_ptr<Fortschrittsanzeige> NeuesFortschrittsfenster() {
    if (gFensterfabrik) return gFensterfabrik();
    if (QtFensterVerfuegbar()) return std::make_unique<FrmORVALIS>();
    return std::make_unique<Konsolenfortschritt>();
}

std::unique_ptr<Infoanzeige> NeueInfoanzeige() {
    if (gInfofabrik) return gInfofabrik();
    if (QtFensterVerfuegbar()) return std::make_unique<FrmInfo>();
    return std::make_unique<Konsoleninfo>();
}

void SetzeFensterfabrik(Fensterfabrik fabrik) { gFensterfabrik = std::move(fabrik); }
void SetzeInfofabrik(Infofabrik fabrik) { gInfofabrik = std::move(fabrik); }

void cmdInfo_Click() {
    std::unique_ptr<Infoanzeige> box = NeueInfoanzeige();
    box->Laden();
    box->ZeigeModal();
}

void cmdAbbrechen_Click() {
    if (OhneDialog) return;
    const int antwort = plat::CurrentUi().MsgBox(Uebersetze("Soll der Test abgebrochen werden?"),
                                                 plat::vbYesNo | plat::vbDefaultButton2, "");
    if (antwort == plat::vbYes) Abbruch = true;
}

}  // namespace orvalis
