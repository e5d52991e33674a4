// The error file of a catalogue installation, "Benutzerdaten\LodrinErr.txt" in
// the master-data directory: created (or emptied) at the run's first failed
// chapter with the date and time and a heading, then one line per failed
// chapter. Text in the ANSI code page, each line ended by CR LF.
//
// Every line reaches the disk when it is written, so a run that ends early, by a
// cancel or a run-time error, loses none of them, and nothing is left to close.
#pragma once
#include <string>

namespace lodrin4 {

class Fehlerdatei {
public:
    // The path, empty until the file is created.
    const std::string& Pfad() const { return pfad_; }
    bool Angelegt() const { return !pfad_.empty(); }

    // Creates the file below the master-data directory, making the folder
    // "Benutzerdaten" (one level) when it is missing, and writes the date line
    // and the heading. Run-time errors pass to the caller.
    void Anlegen(const std::string& stammDir, const std::string& ueberschrift);
    // One more line.
    void Zeile(const std::string& text) const;

private:
    std::string pfad_;
};

// The current date and time as the suite's system writes a date-time value:
// "31.01.2012 14:05:09".
std::string DatumZeitText();

}  // namespace lodrin4
