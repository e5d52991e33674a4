// The decompressors' cursors: the cache follows where libmspack's cursor
// stands, unpacks a member with it, and begins a folder afresh to clear what
// an error left. Each folder of an archive has a decompressor of its own (a
// few at a time), so requests that move between folders, each going forward
// in its folder, never make a folder begin again.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "installer/cab_archive.h"

namespace lodrin4::cab {

// How often folders were begun from their start: the first time, and again.
struct FolderStarts {
    int64_t starts = 0;
    int64_t restarts = 0;
};

// A cursor handed to a thread of the cache's own, with the members it is to
// unpack, in the folder's order from where it stands.
struct CursorJob {
    CabSet* set = nullptr;
    std::unique_ptr<Cursor> cursor;
    std::vector<size_t> members;
};

// Whether the cursor stands in member k's folder, at or before the member.
bool GoesOnTo(const Cursor& c, const Member& m);
// Unpacks member i (of one byte or more) into sink; follows the cursor. A
// cursor that met an error in the member's folder no longer knows where it
// stands there (libmspack goes on from wherever the error left it: a stored
// folder's decompressor after the block that failed): it unpacks nothing
// more in that folder, and its owner lets it go.
bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, FolderStarts& starts);
// Unpacks member k into sink with a cursor that a thread of the cache's own
// holds (its owner set it before the member, in the member's folder, and
// follows where it stands when it takes it back): it goes on from there;
// nothing is begun afresh or opened on the thread. False when the member does
// not come out whole.
bool UnpackOnThread(CabSet& set, Cursor& c, size_t k, Sink& sink);
// Sets a cursor that stands in another folder, or in none, at the folder's start.
bool BeginAfresh(CabSet& set, Cursor& c, int folder, FolderStarts& starts);

}  // namespace lodrin4::cab
