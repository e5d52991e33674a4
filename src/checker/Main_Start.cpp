/*
 * Drives one checker run from the process arguments to the exit status. Start joins argv into one
 * command-line text, and Main splits that text into tokens and has the parameter check fill the
 * run state. Main then does one of three things: shows the parameter message, runs the special
 * mode, or wraps Testablauf in the progress window. The exit status is decided afterwards from
 * Abbruch and from whether a file now stands at Fehlerdateipfad. The progress procedures share
 * Fortschrittsfenster and gFortschrittsmaximum, and each returns at once when no window exists.
 */
#include "checker/Main_Start.h"

#include <cmath>
#include <limits>

#include "checker/DialogDeFrIt.h"
#include "checker/FehlerERL.h"
#include "checker/Inhaltstest.h"
#include "checker/SIA451Felder.h"
#include "checker/Spezialfunktionen.h"
#include "checker/Test.h"
#include "checker/TestDaten.h"
#include "checker/TestFehler.h"
#include "checker/TestInhalt.h"
#include "checker/TestTechnisch.h"
#include "checker/UTF8_Speicherung.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/qt/qtui.h"
#include "platform/ui.h"

namespace orvalis {

std::string Programmversion;
bool Abbruch = false;
std::unique_ptr<Fortschrittsanzeige> Fortschrittsfenster;

namespace {

// Set once by Start through SetzeBefehlszeile; TrenneAufrufparameter() splits this text.
std::string gBefehlszeile;
// The denominator of the bar: stored by a setzeMaximum call and used by every later drawing call.
int32_t gFortschrittsmaximum = 0;

// Only blank and tab count, so an argument holding other whitespace is passed on unquoted.
bool HatLeerraum(const std::string& s) { return s.find_first_of(" \t") != std::string::npos; }

// Lets the interface handle pending events, so that text and bar changes show between steps of the
// run.
void NachrichtenLaufenLassen() { plat::CurrentUi().DoEvents(); }

void ZeigeText(Anzeigefeld feld, const std::string& text) {
    if (!Fortschrittsfenster) return;
    Fortschrittsfenster->SetzeText(feld, text);
    NachrichtenLaufenLassen();
}

// The output of the run is written when a regular file stands at its path: the
// parameter check made sure that none stood there before.
bool AusgabeGeschrieben() {
    try {
        return plat::Files().FileExists(Fehlerdateipfad);
    } catch (...) {
        // A failing existence check counts as not written, so Main returns ExitNichtGeschrieben.
        return false;
    }
}

}  // namespace

void SetzeBefehlszeile(const std::string& text) { gBefehlszeile = text; }
const std::string& Befehlszeile() { return gBefehlszeile; }

std::string BaueBefehlszeile(const std::vector<std::string>& argumente) {
    std::string zeile;
    for (size_t i = 0; i < argumente.size(); ++i) {
        const std::string& arg = argumente[i];
        if (i > 0) zeile += ' ';
        // An empty argument becomes "" so that the splitter still finds a token in its place.
        if (arg.empty()) {
            zeile += "\"\"";
            continue;
        }
        if (!HatLeerraum(arg)) {
            zeile += arg;
            continue;
        }
        // Example: in "my file=x" the blank lies before the '=', so the whole argument becomes "my
        // file=x" in quotes. In "file=/a b", only the value is quoted, and a value that already
        // starts with a quote is kept as it is.
        const size_t gleich = arg.find('=');
        if (gleich != std::string::npos && !HatLeerraum(arg.substr(0, gleich))) {
            // The blank stands in the value: name=" value " as a user types it.
            const std::string wert = arg.substr(gleich + 1);
            zeile += arg.substr(0, gleich + 1);
            zeile += (!wert.empty() && wert[0] == '"') ? wert : "\"" + wert + "\"";
        } else {
            zeile += arg[0] == '"' ? arg : "\"" + arg + "\"";
        }
    }
    return zeile;
}

std::vector<std::string> TrenneAufrufparameter(const std::string& befehlszeile) {
    const size_t a = befehlszeile.find_first_not_of(' ');
    // Only blanks are trimmed; a leading or trailing tab stays in the first or last token.
    const std::string text =
        a == std::string::npos ? std::string()
                               : befehlszeile.substr(a, befehlszeile.find_last_not_of(' ') - a + 1);
    // The list starts with one empty token, which is why an empty command line gives one empty
    // token.
    std::vector<std::string> tokens(1);
    bool inAnfuehrung = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // A quote that is never closed keeps every later blank inside the current token.
            inAnfuehrung = !inAnfuehrung;
            tokens.back() += c;
        } else if (c == ' ' && !inAnfuehrung) {
            tokens.emplace_back();
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
        } else {
            tokens.back() += c;
        }
    }
    return tokens;
}

std::vector<std::string> TrenneAufrufparameter() { return TrenneAufrufparameter(gBefehlszeile); }

std::string Parametermeldung(int32_t rc) {
    std::string text;
    text += "file=\"" + Austauschdateipfad + "\"\r\n";
    text += "dialog=\"" + Dialogparameter + "\"\r\n";
    text += "errorfile=\"" + Fehlerdateipfad + "\"\r\n";
    text += "catalog=\"" + Veravuvpfad + "\"\r\n";
    text += "\r\n";
    // For these numbers the text appears in all three languages, one per CR LF line. Any other
    // number uses Sprache, falling back to 1 when Sprache lies outside 1 to 3.
    if (rc == 1001 || rc == 1002 || rc == 1004) {
        text += FehlerText(rc, 1) + "\r\n" + FehlerText(rc, 2) + "\r\n" + FehlerText(rc, 3);
    } else {
        text += FehlerText(rc, Sprache >= 1 && Sprache <= 3 ? Sprache : 1);
    }
    return text;
}

int Main() {
    Programmversion = "3.5";
    Abbruch = false;
    const std::vector<std::string> tokens = TrenneAufrufparameter();
    LoescheFehler();
    const int32_t rc = PruefeAufrufparameter(tokens);
    // Sprache is still 0 when "dialog" was not understood, so the window texts fall back to
    // language 1.
    SetzeSprache(Sprache >= 1 && Sprache <= 3 ? Sprache : 1);

    if (rc != 0) {
        // Only an understood "dialog" value can make the run silent, so 1001,
        // 1002 and 1004 are always shown.
        const std::string meldung = Parametermeldung(rc);
        if (!OhneDialog) plat::CurrentUi().MsgBox(meldung, plat::vbOKOnly | plat::vbCritical, "");
        return ExitParameter;
    }

    if (Spezialmodus) {
        // Austauschdateipfad holds "*" and the list code, so substr(1) passes only the code: "*9"
        // gives "9".
        Spezialfunktion(Austauschdateipfad.substr(1), Sprache, Fehlerdateipfad, Veravuvpfad);
        return AusgabeGeschrieben() ? ExitOk : ExitNichtGeschrieben;
    }

    if (!OhneDialog) {
        // The window is loaded and shown, and events are run, before the test starts, so that it
        // is visible during the first stage.
        Fortschrittsfenster = NeuesFortschrittsfenster();
        Fortschrittsfenster->Laden();
        Fortschrittsfenster->Zeigen();
        NachrichtenLaufenLassen();
    }
    Testablauf();
    if (!OhneDialog && Fortschrittsfenster) {
        Fortschrittsfenster->Schliessen();
        // Once the pointer is reset, every later Zeige call does nothing.
        Fortschrittsfenster.reset();
    }
    // Abbruch is read first because an aborted run writes no error file; reading the file check
    // first would report ExitNichtGeschrieben instead.
    if (Abbruch) return ExitAbgebrochen;
    return AusgabeGeschrieben() ? ExitOk : ExitNichtGeschrieben;
}

int Start(int argc, char** argv) {
    plat::InitProgram("ORVALIS", 3, 5, 0);
    // The Qt interface is chosen only when a display is present; registering
    // it creates nothing, so a silent run never makes an application object.
    plat::RegisterQtUi();
    std::vector<std::string> argumente;
    // argv[0] is the program name and is skipped; a null entry becomes an empty argument.
    for (int i = 1; i < argc; ++i) argumente.emplace_back(argv[i] ? argv[i] : "");
    SetzeBefehlszeile(BaueBefehlszeile(argumente));
    return Main();
}

void ZeigeAustauschdatei(const std::string& text) { ZeigeText(Anzeigefeld::Austauschdatei, text); }
void ZeigeProjekt(const std::string& text) { ZeigeText(Anzeigefeld::Projekt, text); }
void ZeigeDokument(const std::string& text) { ZeigeText(Anzeigefeld::Dokument, text); }
// The UTF-16 overloads convert to UTF-8 and take the same path, so they also do nothing without a
// window.
void ZeigeAustauschdatei(const std::u16string& text) { ZeigeAustauschdatei(plat::Utf16ToUtf8(text)); }
void ZeigeProjekt(const std::u16string& text) { ZeigeProjekt(plat::Utf16ToUtf8(text)); }
void ZeigeDokument(const std::u16string& text) { ZeigeDokument(plat::Utf16ToUtf8(text)); }

void ZeigeFortschrittText(const std::string& text, int32_t maximum) {
    if (!Fortschrittsfenster) return;
    Fortschrittsfenster->SetzeText(Anzeigefeld::Fortschritt, text);
    NachrichtenLaufenLassen();
    // The maximum is stored first and the bar is then drawn at 0, so each new step starts with an
    // empty bar.
    ZeichneFortschrittsbalken(maximum, true);
    ZeichneFortschrittsbalken(0, false);
    NachrichtenLaufenLassen();
}

void ZeigeFortschrittText(const std::u16string& text, int32_t maximum) {
    ZeigeFortschrittText(plat::Utf16ToUtf8(text), maximum);
}

void ZeigeFortschritt(int32_t wert) {
    if (!Fortschrittsfenster) return;
    ZeichneFortschrittsbalken(wert, false);
    NachrichtenLaufenLassen();
}

// Example: a track 206 wide gives w = 200; with maximum 50 and wert 25, v = 200 × 25 / 50 = 100,
// drawn 100 wide.
void ZeichneFortschrittsbalken(int32_t wert, bool setzeMaximum) {
    if (!Fortschrittsfenster) return;
    if (setzeMaximum) {
        gFortschrittsmaximum = wert;
        return;
    }
    try {
        const double w = static_cast<double>(Fortschrittsfenster->Balkenspurbreite()) - 6.0;
        const double produkt = w * static_cast<double>(wert);
        double v;
        // With maximum 0, a positive wert becomes infinity and is clamped to a full bar, while 0
        // (NaN) or a negative wert gives an empty bar.
        if (gFortschrittsmaximum != 0) {
            v = produkt / static_cast<double>(gFortschrittsmaximum);
        } else if (produkt > 0) {
            v = std::numeric_limits<double>::infinity();
        } else if (produkt < 0) {
            v = -std::numeric_limits<double>::infinity();
        } else {
            v = std::numeric_limits<double>::quiet_NaN();
        }
        if (std::isnan(v) || v < 0) v = 0;
        if (v > w) v = w;
        if (v < 0) return;  // a track narrower than its margins draws nothing
        if (v == 0) {
            Fortschrittsfenster->SetzeBalken(false, 0);
        } else {
            // lround rounds halves away from zero, so 100.5 draws 101.
            Fortschrittsfenster->SetzeBalken(true, static_cast<int32_t>(std::lround(v)));
        }
        Fortschrittsfenster->BalkenNeuZeichnen();
    } catch (...) {
    }
}

void ResetLauf() {
    LoescheTestdaten();
    LoescheFehler();
    LoescheInhaltsdaten();
    LoescheKonditionsdaten();
    // Programmversion is set again by the next Main.
    Programmversion.clear();
    Abbruch = false;
    // The window is destroyed without Schliessen.
    Fortschrittsfenster.reset();
    gFortschrittsmaximum = 0;
    gBefehlszeile.clear();
    Utf8Datei = false;
    ResetFeldtabelle();
    Dialogsprache = 0;
    Dialogtexte.clear();
    ResetTeststufen();
}

}  // namespace orvalis
