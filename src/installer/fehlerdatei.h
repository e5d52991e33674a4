// The error file of a catalogue installation, "Benutzerdaten\LodrinErr.txt" in
// the master-data directory: created (or emptied) at the run's first failed
// chapter with the date and time and a heading, then one line per failed
// chapter. Text in the ANSI code page, each line ended by CR LF.
//
// The file is created in the place of whatever stood under its name (a link
// there is replaced, never followed) and kept open: every line goes to the
// file the run created, whatever is put under the name while the run goes on.
// Every line reaches the system when it is written, so a run that ends early,
// by a cancel or a run-time error, loses none of them. A line is one line: the
// line breaks and other control characters of the values in it (a chapter
// title of the delivery) are written as blanks.
#pragma once
#include <memory>
#include <string>

#include "platform/files.h"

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
    void Zeile(const std::string& text);

private:
    std::string pfad_;
    std::unique_ptr<plat::LogFile> datei_;
};

// The current date and time as the suite's system writes a date-time value:
// "31.01.2012 14:05:09".
std::string DatumZeitText();

// The text as one line: every control character (C0, DEL, C1, among them CR,
// LF and NEL) becomes a blank.
std::string EineZeile(const std::string& text);

}  // namespace lodrin4
