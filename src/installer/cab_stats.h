// What the cabinet cache did so far (for tests and the benchmark).
#pragma once
#include <cstdint>

namespace lodrin4::cab {

struct Stats {
    int64_t opens = 0;           // archive sets opened
    int64_t folderStarts = 0;    // unpacking begun at a folder's start, the first time included
    int64_t restarts = 0;        // of these, a folder begun again
    int64_t spilled = 0;         // members kept in memory on the way
    int64_t spilledToDisk = 0;   // members kept on the disk on the way (partly, at least)
    int64_t fromSpill = 0;       // members written from what was kept
    int64_t published = 0;       // of these, members whose own file became the destination's
    int64_t heldPeak = 0;        // most bytes of members kept in memory at one time
    int64_t diskBytes = 0;       // bytes written to the disk
    int64_t spillPeak = 0;       // most bytes of members kept at one time, on the disk and in memory
    int64_t diskHeld = 0;        // bytes of members kept on the disk now
    int64_t readAhead = 0;       // members unpacked ahead of their request, in the background, whole
    int64_t fromReadAhead = 0;   // of these, members written for their request straight from memory
    int64_t inParallel = 0;      // members put on the disk whole by a thread of their folder's own (those
                                 // taken over count as kept on the disk)
    int64_t archiveBytes = 0;    // bytes read from the archive, by every decompressor
};

}  // namespace lodrin4::cab
