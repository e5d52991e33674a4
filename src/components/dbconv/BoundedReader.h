// The reading of a Jet or ACE file, bounded whatever the file holds: libmdb
// is not made for damaged files (it can crash, loop without end eating memory,
// or fill the terminal with warnings), so the file is read by a program of its
// own, the reader "lodrin4-jetreader", started with an argument vector (no
// shell, no search of PATH) and under limits on its memory, its processor time
// and what it may write. Its stream (ReaderStream.h) is the source of the
// conversion; its standard error is kept from the terminal and goes to the
// error trace. A reader that crashes, is stopped by a limit, writes more than
// it may or does not end its stream well makes the conversion fail (3343,
// the reason in the error), before anything is put in place of the file.
//
// The reader is looked for beside the program or library this code is part
// of (a build: build/bin), in the "bin" folder beside that (liblodrin4 of a
// build, in build/lib), and where an installation puts it (the libexec folder
// of the installation, "lodrin4" within it).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/dbconv/JetQuelle.h"

namespace dbconv {

inline constexpr const char* kReaderProgram = "lodrin4-jetreader";

// What a reading may take.
struct ReaderLimits {
    uint64_t cpuSeconds = 0;     // processor time of the reader: what bounds its work
    uint64_t addressSpace = 0;   // the reader's address space, bytes
    uint64_t output = 0;         // bytes of its stream
    uint64_t row = 0;            // bytes of the texts of one row, which the conversion holds whole
    uint64_t messages = 0;       // bytes on its standard error
    // A backstop against a reader that waits on something without end: how
    // long it may stand still, neither running (nor ready to run) nor
    // writing, before it is stopped. A reader that a busy machine gives
    // little time is not standing still: its processor time bounds it.
    uint64_t waitSeconds = 0;
};

// The limits for a file of that size: processor time, memory and output in
// proportion to it, each with a floor; a row a quarter of the output or the
// memory, whichever is less (the conversion holds a row three times while the
// engine writes it, so never more than the reader may write or hold); and a
// fixed backstop.
ReaderLimits LimitsFor(uint64_t fileSize);

// The folders the reader is looked for in, in order.
std::vector<std::string> ReaderFolders();
// The reader's path; nothing when none of the folders holds it.
std::optional<std::string> FindReader();

// How a reading is set up: the reader program, its limits (by the file's
// size when not given) and where its messages (its standard error, line by
// line) go: by default to the error trace.
struct ReaderSetup {
    std::string program;                    // default: FindReader()
    std::optional<ReaderLimits> limits;
    std::function<void(const std::string&)> messages;
};

// Writes a line of the conversion to the error trace (its file, circular log
// and monitor, when the trace is switched on): the reader's messages, the
// reason of a refusal (the trace's error record holds only its number's text).
void TraceLine(const std::string& line);

// The reason of a refusal without the reader's own words that it quotes at
// its end (its first message, as in: ... of messages (the first: "Warning:
// ...")): those are libmdb's, and go to the error trace with the reader's
// other messages, not into the error report.
std::string ReasonWithoutReaderWords(const std::string& reason);

// Opens a Jet source at a native path through the reader. Raises 53 when
// the reader is not installed, 3343 for a reader that failed as above, and
// the reader's own errors (3343 not Jet or damaged, 3031 encrypted, 3421 a
// column that cannot be carried over).
std::unique_ptr<JetQuelle> OpenBounded(const std::string& nativePath, const ReaderSetup& setup = {});

}  // namespace dbconv
