// The test sequence: technical test, content test, catalogue comparison and the
// error file, with the points where a confirmed abort ends the run.
#pragma once
#include <functional>

namespace orvalis {

// Runs the test stages and writes the error file. Abbruch is read after the
// technical test, after the content test and after the catalogue comparison;
// an aborted run writes no error file.
void Testablauf();

// The stages the sequence runs. They are the real stages; tests may replace one
// to stage a finding or an abort at a chosen point.
struct Teststufen {
    std::function<bool()> TechnischerTest;
    std::function<void()> TesteInhalt;
    std::function<void()> TesteVeravuv;
    std::function<void()> SchreibeFehlerprotokoll;
};
Teststufen& Stufen();
void ResetTeststufen();

}  // namespace orvalis
