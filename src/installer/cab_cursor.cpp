#include "installer/cab_cursor.h"


namespace lodrin4::cab {

namespace {

// Takes the bytes and keeps none: for a member of no bytes at a folder's start.
class NoSink final : public Sink {
public:
    void Write(const char*, size_t) override {}
};

// libmspack begins the folder from its start: counted, and once more for a
// folder begun before.
void FolderBegun(CabSet& set, int folder, FolderStarts& starts) {
    ++starts.starts;
    if (!set.begun.insert(folder).second) ++starts.restarts;
}

}  // namespace

bool GoesOnTo(const Cursor& c, const Member& m) {
    return c.known && c.folder == m.folder && c.offset <= m.offset;
}

bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, FolderStarts& starts) {
    const Member& m = set.members[i];
    // libmspack goes on within a folder wherever it stands, and after an
    // error that may be anywhere: nothing more is taken from it there.
    if (!c.known && c.folder == m.folder) return false;
    if (!GoesOnTo(c, m)) FolderBegun(set, m.folder, starts);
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

// Asked for a member of no bytes at the folder's start, libmspack sets up the
// folder anew and unpacks nothing. (It does so only when it stands in
// another folder or past the folder's start: a cursor whose place is not
// known is let go rather than begun afresh.)
bool BeginAfresh(CabSet& set, Cursor& c, int folder, FolderStarts& starts) {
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
    FolderBegun(set, folder, starts);
    c.known = true;
    c.offset = 0;
    return true;
}

}  // namespace lodrin4::cab
