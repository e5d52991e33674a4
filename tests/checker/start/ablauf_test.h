// The fixture of the tests of the run: a run whose stages are scripted (each
// records that it ran, the content test or the comparison may ask to abort,
// the error file is written or not), whose progress windows record what the
// run does with them, with an exchange file and a catalogue folder in its
// temporary folder.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "checker/fenster/Fenster.h"
#include "checker/lauf/Fortschritt.h"
#include "checker/start/Test.h"
#include "checker/orvalis_test.h"

namespace orvalis_test {

class Ablauf : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        protokoll = std::make_shared<SkriptFenster::Protokoll>();
        SkriptFensterGeben();
        teststufen.TechnischerTest = [this](orvalis::Laufzustand&) {
            stufen.push_back("technisch");
            return technischOk;
        };
        teststufen.TesteInhalt = [this](orvalis::Laufzustand& l) {
            stufen.push_back("inhalt");
            if (abbruchIn == "inhalt") orvalis::cmdAbbrechen_Click(l);
        };
        teststufen.TesteVeravuv = [this](orvalis::Laufzustand& l) {
            stufen.push_back("veravuv");
            if (abbruchIn == "veravuv") orvalis::cmdAbbrechen_Click(l);
        };
        teststufen.SchreibeFehlerprotokoll = [this](orvalis::Laufzustand& l) {
            stufen.push_back("schreibe");
            if (schreibt) {
                WriteBytes(l.Fehlerdateipfad, "<?xml?>");
                l.AusgabeGeschrieben = true;
            }
        };
        datei = tmp / "x.01s";
        WriteBytes(datei, "A");
        ::mkdir((tmp / "kat").c_str(), 0755);
        fehler = tmp / "out.xml";
    }
    // The run's progress windows are scripted windows that record into protokoll.
    void SkriptFensterGeben() {
        auto p = protokoll;
        lauf.Fenster.Fortschritt = [p](orvalis::DialogDeFrIt&, orvalis::Fensterknoepfe) {
            return std::make_unique<SkriptFenster>(p);
        };
    }
    std::string Zeile(const std::string& dialog) {
        return "file=" + datei + " dialog=" + dialog + " errorfile=" + fehler + " catalog=" + tmp / "kat";
    }
    std::shared_ptr<SkriptFenster::Protokoll> protokoll;
    orvalis::Teststufen teststufen = orvalis::EchteStufen();
    std::vector<std::string> stufen;
    bool technischOk = true;
    bool schreibt = true;
    std::string abbruchIn;
    std::string datei, fehler;
};

}  // namespace orvalis_test
