// The fixture of the tests of the command line: a run with an exchange file, a
// catalogue folder and a catalogue container in its temporary folder, and the
// check of a command line from its start.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "checker/start/Main_Start.h"
#include "checker/technisch/TestTechnisch_Parameter.h"
#include "checker/orvalis_test.h"

namespace orvalis_test {

class Parameter : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        datei = tmp / "x.01s";
        WriteBytes(datei, "A");
        ::mkdir((tmp / "kat").c_str(), 0755);
        WriteBytes(tmp / "kat.bin", "CF11");
        fehler = tmp / "out.xml";
    }
    int32_t Pruefe(const std::string& zeile) {
        lauf.Zuruecksetzen();
        return orvalis::PruefeAufrufparameter(lauf, orvalis::TrenneAufrufparameter(zeile));
    }
    std::string Gut(const std::string& file = "", const std::string& dialog = "de") {
        return "file=" + (file.empty() ? datei : file) + " dialog=" + dialog + " errorfile=" + fehler +
               " catalog=" + tmp / "kat";
    }
    std::string datei, fehler;
};

}  // namespace orvalis_test
