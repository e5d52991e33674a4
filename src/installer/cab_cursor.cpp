#include "installer/cab_cursor.h"

#include "installer/cab_mszip.h"
#include "platform/files.h"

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

// The cursor set at the start of an MS-ZIP folder MsZipFolder unpacks. Its
// reader of the archive is opened by the run's thread alone: a thread of the
// cache's own opens nothing (as libmspack's open is refused there).
bool BeginZip(CabSet& set, Cursor& c, int folder) {
    c.zip.reset();
    if (!c.archive) {
        if (c.sys.Background()) return false;
        try {
            c.archive = plat::Files().OpenRead(set.parts.front());
        } catch (...) {
            return false;
        }
    }
    c.zip = std::make_unique<MsZipFolder>(*c.archive, set.table->folders[static_cast<size_t>(folder)],
                                          set.table->dataReserve, set.bytesRead);
    return true;
}

// Member i of a folder MsZipFolder unpacks, from where the cursor stands in
// it or from the folder's start.
bool UnpackZip(CabSet& set, Cursor& c, size_t i, Sink& sink, FolderStarts& starts) {
    const Member& m = set.members[i];
    const bool goesOn = GoesOnTo(c, m) && c.zip && c.zip->Position() == c.offset;
    c.folder = m.folder;
    c.lastUse = ++set.clock;
    c.known = false;   // until the member is out whole
    if (!goesOn) {
        if (!BeginZip(set, c, m.folder)) return false;
        FolderBegun(set, m.folder, starts);
    }
    if (!c.zip->Skip(m.offset - c.zip->Position()) || !c.zip->Give(m.length, sink)) return false;
    c.known = true;
    c.offset = m.offset + m.length;
    return true;
}

}  // namespace

bool UnpackOnThread(CabSet& set, Cursor& c, size_t k, Sink& sink) {
    const Member& m = set.members[k];
    if (InflatedByMsZipFolder(set, m.folder)) {
        if (!c.zip || c.folder != m.folder || c.zip->Position() > m.offset) return false;
        return c.zip->Skip(m.offset - c.zip->Position(), c.sys.stop) && c.zip->Give(m.length, sink, c.sys.stop);
    }
    c.sys.sink = &sink;
    const int err = c.d->extract(c.d, c.files[k], kSinkName);
    c.sys.sink = nullptr;
    return err == MSPACK_ERR_OK;
}

bool GoesOnTo(const Cursor& c, const Member& m) {
    return c.known && c.folder == m.folder && c.offset <= m.offset;
}

bool Unpack(CabSet& set, Cursor& c, size_t i, Sink& sink, FolderStarts& starts) {
    const Member& m = set.members[i];
    // libmspack goes on within a folder wherever it stands, and after an
    // error that may be anywhere: nothing more is taken from it there.
    if (!c.known && c.folder == m.folder) return false;
    if (InflatedByMsZipFolder(set, m.folder)) return UnpackZip(set, c, i, sink, starts);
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
    if (InflatedByMsZipFolder(set, folder)) {
        c.folder = folder;
        c.lastUse = ++set.clock;
        c.known = BeginZip(set, c, folder);
        if (!c.known) return false;
        FolderBegun(set, folder, starts);
        c.offset = 0;
        return true;
    }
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
