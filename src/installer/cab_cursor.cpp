// The decompressors' cursors: the cache follows where libmspack's cursor
// stands, unpacks a member with it, and begins a folder afresh to clear the
// error libmspack keeps for it. Each folder of an archive has a decompressor
// of its own (CursorFor, in ExtractFileFromCab.cpp), so requests that move
// between folders, each going forward in its folder, never make a folder
// begin again.
#include <algorithm>

#include "installer/cab_cache_internal.h"

namespace lodrin4::cab {

namespace {

// Takes the bytes and keeps none: for a member of no bytes at a folder's start.
class NoSink final : public Sink {
public:
    void Write(const char*, size_t) override {}
};

// libmspack begins the folder from its start: counted, and once more for a
// folder begun before.
void FolderBegun(CabSet& set, int folder, CabCache::Stats& stats) {
    ++stats.folderStarts;
    if (!set.begun.insert(folder).second) ++stats.restarts;
}

}  // namespace

// Whether the cursor stands in member k's folder, at or before the member.
bool GoesOnTo(const Cursor& c, const CabSet::Member& m) {
    return c.known && c.folder == m.folder && c.offset <= m.offset;
}

// Unpacks member i (of one byte or more) into sink; follows the cursor.
bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, CabCache::Stats& stats) {
    const CabSet::Member& m = set.members[i];
    if (!GoesOnTo(c, m)) FolderBegun(set, m.folder, stats);
    c.sys.sink = &sink;
    int err = c.d->extract(c.d, c.files[i], kSinkName);
    c.sys.sink = nullptr;
    c.folder = m.folder;
    c.lastUse = ++set.clock;
    if (err != MSPACK_ERR_OK) {
        c.known = false;  // where the error left the cursor is not known
        return false;
    }
    c.known = true;
    c.offset = m.offset + m.length;
    return true;
}

// Begins the folder afresh, which clears the error libmspack keeps for it:
// asked for a member of no bytes at the folder's start, it sets up the folder
// anew and unpacks nothing.
bool BeginAfresh(CabSet& set, Cursor& c, int folder, CabCache::Stats& stats) {
    mscabd_file start{};
    char noName[] = "";
    start.filename = noName;
    start.folder = c.folders[static_cast<size_t>(folder)];
    NoSink sink;
    c.sys.sink = &sink;
    const int err = c.d->extract(c.d, &start, kSinkName);
    c.sys.sink = nullptr;
    c.folder = folder;
    c.lastUse = ++set.clock;
    if (err != MSPACK_ERR_OK) {
        c.known = false;
        return false;
    }
    FolderBegun(set, folder, stats);
    c.known = true;
    c.offset = 0;
    return true;
}

}  // namespace lodrin4::cab
