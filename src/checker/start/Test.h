// The test sequence: technical test, content test, catalogue comparison and the
// error file, with the points where a confirmed abort ends the run.
#pragma once
#include <functional>

namespace orvalis {

struct Laufzustand;

// The stages the sequence runs. A test may replace one to stage a finding or
// an abort at a chosen point.
struct Teststufen {
    std::function<bool(Laufzustand&)> TechnischerTest;
    std::function<void(Laufzustand&)> TesteInhalt;
    std::function<void(Laufzustand&)> TesteVeravuv;
    std::function<void(Laufzustand&)> SchreibeFehlerprotokoll;
};
// The checker's own stages.
Teststufen EchteStufen();

// Runs the stages and writes the error file. Abbruch is read after the
// technical test, after the content test and after the catalogue comparison;
// an aborted run writes no error file.
void Testablauf(Laufzustand& lauf, const Teststufen& stufen = EchteStufen());

}  // namespace orvalis
