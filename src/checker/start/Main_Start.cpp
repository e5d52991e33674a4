#include "checker/start/Main_Start.h"

#include <cstdio>
#include <new>

#include "checker/lauf/Fortschritt.h"
#include "checker/lauf/TestDaten.h"
#include "checker/start/Spezialfunktionen.h"
#include "checker/technisch/TestTechnisch_Parameter.h"
#include "platform/consoletext.h"
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace orvalis {
namespace {

bool HatLeerraum(const std::string& s) { return s.find_first_of(" \t") != std::string::npos; }

// The output of the run is written when this run published it: a file that
// another program put at the path meanwhile does not count.
bool AusgabeGeschrieben(const Laufzustand& lauf) { return lauf.AusgabeGeschrieben; }

// The exit status of a run that wrote, or had to write, its output file. An
// output file that could not be written is named on standard error with the
// reason, in a silent run too: the exit status alone would not say why. The
// reason is the standard text of the error number (never a message that might
// carry more than the number says), with the file-size limit where one is set.
int AusgabeStatus(const Laufzustand& lauf) {
    if (AusgabeGeschrieben(lauf)) return ExitOk;
    if (lauf.Schreibfehler != 0) {
        const std::string zeile = "ORVALIS: cannot write " + plat::NativePath(lauf.Fehlerdateipfad) + ": " +
                                  plat::WriteFailureText(lauf.Schreibfehler);
        std::fprintf(stderr, "%s\n", plat::ConsoleText(zeile).c_str());
        std::fflush(stderr);
    }
    return ExitNichtGeschrieben;
}

}  // namespace

std::string BaueBefehlszeile(const std::vector<std::string>& argumente) {
    std::string zeile;
    for (size_t i = 0; i < argumente.size(); ++i) {
        const std::string& arg = argumente[i];
        if (i > 0) zeile += ' ';
        if (arg.empty()) {
            zeile += "\"\"";
            continue;
        }
        if (!HatLeerraum(arg)) {
            zeile += arg;
            continue;
        }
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
    const std::string text = plat::Trim(befehlszeile);  // the blank only
    std::vector<std::string> tokens(1);
    bool inAnfuehrung = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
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

std::string Parametermeldung(Laufzustand& lauf, int32_t rc) {
    std::string text;
    text += "file=\"" + lauf.Austauschdateipfad + "\"\r\n";
    text += "dialog=\"" + lauf.Dialogparameter + "\"\r\n";
    text += "errorfile=\"" + lauf.Fehlerdateipfad + "\"\r\n";
    text += "catalog=\"" + lauf.Veravuvpfad + "\"\r\n";
    text += "\r\n";
    FehlerERL& t = lauf.Fehlertabelle;
    if (rc == 1001 || rc == 1002 || rc == 1004) {
        text += t.FehlerText(rc, 1) + "\r\n" + t.FehlerText(rc, 2) + "\r\n" + t.FehlerText(rc, 3);
    } else {
        text += t.FehlerText(rc, lauf.Sprache >= 1 && lauf.Sprache <= 3 ? lauf.Sprache : 1);
    }
    return text;
}

int Main(Laufzustand& lauf, const Teststufen& stufen) {
    lauf.Programmversion = kProgrammversion;
    lauf.Abbruch = false;
    const std::vector<std::string> tokens = TrenneAufrufparameter(lauf.Befehlszeile);
    lauf.Fehlereintraege.clear();
    const int32_t rc = PruefeAufrufparameter(lauf, tokens);
    lauf.Dialog.SetzeSprache(lauf.Sprache >= 1 && lauf.Sprache <= 3 ? lauf.Sprache : 1);
    // The boxes' own buttons speak the dialog language too.
    plat::SetUiLanguage(lauf.Dialog.Dialogsprache == 2 ? "fr" : lauf.Dialog.Dialogsprache == 3 ? "it" : "de");

    if (rc != 0) {
        // Only an understood "dialog" value can make the run silent, so 1001,
        // 1002 and 1004 are always shown.
        const std::string meldung = Parametermeldung(lauf, rc);
        if (!lauf.OhneDialog) plat::CurrentUi().MsgBox(meldung, plat::vbOKOnly | plat::vbCritical, "");
        return ExitParameter;
    }

    if (lauf.Spezialmodus) {
        Spezialfunktion(lauf, lauf.Austauschdateipfad.substr(1), lauf.Sprache, lauf.Fehlerdateipfad,
                        lauf.Veravuvpfad);
        return AusgabeStatus(lauf);
    }

    if (!lauf.OhneDialog) {
        lauf.Fortschrittsfenster = NeuesFortschrittsfenster(lauf);
        lauf.Fortschrittsfenster->Laden();
        lauf.Fortschrittsfenster->Zeigen();
        plat::CurrentUi().DoEvents();
    }
    Testablauf(lauf, stufen);
    if (!lauf.OhneDialog && lauf.Fortschrittsfenster) {
        lauf.Fortschrittsfenster->Schliessen();
        lauf.Fortschrittsfenster.reset();
    }
    if (lauf.Abbruch) return ExitAbgebrochen;
    return AusgabeStatus(lauf);
}

int Start(int argc, char** argv) {
    plat::InitProgram("ORVALIS", 3, 5, 0);
    // The text is made before the run: when memory runs out, nothing more
    // need be allocated to say so.
    static const std::string ohneSpeicher = "ORVALIS: " + plat::StandardErrorText(plat::errOutOfMemory) + "\n";
    // The run state lives as long as the process: taking apart the lists of
    // a large file entry by entry, just before the process ends and the
    // system takes back its memory at once, would cost a tenth of the run.
    static Laufzustand* lauf = nullptr;
    try {
        std::vector<std::string> argumente;
        for (int i = 1; i < argc; ++i) argumente.emplace_back(argv[i] ? argv[i] : "");
        lauf = new Laufzustand;
        lauf->Befehlszeile = BaueBefehlszeile(argumente);
        return Main(*lauf);
    } catch (const std::bad_alloc&) {
        // An output file still under its temporary name was removed as the
        // failure passed; the run state goes, so that the message can be said.
        delete lauf;
        lauf = nullptr;
        std::fputs(ohneSpeicher.c_str(), stderr);
        std::fflush(stderr);
        return ExitNichtGeschrieben;
    }
}

}  // namespace orvalis
