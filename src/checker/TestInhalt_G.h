// What the G-record tests keep beside the chapter list: indexes that make
// their duplicate checks linear in the size of the file. The lists of
// TestInhalt.h stay the only record of what was accepted; these indexes only
// speed up the searches in them.
#pragma once

namespace orvalis {

// Drops the indexes of the G-record tests. The content test starts from
// empty lists, so the driver's start (LoescheKonditionsdaten) and the first
// chapter of a run (an empty Kapitelliste) call it; tests that fill the
// chapter list by hand call it after LoescheInhaltsdaten.
void LoescheGIndexe();

}  // namespace orvalis
