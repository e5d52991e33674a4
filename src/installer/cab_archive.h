// The archive opened through libmspack: its members, its folders, and the
// decompressors over it, each with its own cursor (Cursor). libmspack reads
// and writes through a table of callbacks (System); ours read the archive
// through the file layer and hand the member's bytes to the sink the caller
// set up instead of a file of the name libmspack is given.
//
// libmspack keeps one unpacking cursor per decompressor: asked for a member
// that lies after the last one it wrote, in the same folder, it goes on from
// there; asked for any other, it unpacks that member's folder again from its
// start. After an error it no longer knows where it stands: an MS-ZIP
// folder keeps failing, a stored one goes on wherever the error left it.
// So a cursor whose place is not known is begun afresh before it is used
// again (cab_cursor.h), and the folders' blocks are checked before they are
// unpacked (cab_blocks.h).
//
// Threads: a cursor is used by one thread at a time, the one that holds it;
// a thread of the cache's own (stop set) opens nothing, and reads only the
// archive its cursor opened before it was handed over.
#pragma once
#include <mspack.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "installer/cab_blocks.h"
#include "installer/cab_sink.h"

namespace lodrin4::cab {

// The name libmspack is given for the member's output; our open() hands out the
// sink that the extraction set up instead of opening a file of that name.
inline constexpr char kSinkName[] = "\x01sink";

// libmspack's system table, with the sink of the extraction under way. While
// a thread of the cache's own unpacks with it (`stop` given), nothing is
// opened (libmspack opens the archive only when it begins a folder, which the
// run's thread does before it hands a cursor over), and a read ends with an
// error once `stop` is set. Every byte read counts in `bytesRead`.
struct System {
    mspack_system table{};
    Sink* sink = nullptr;
    const std::atomic<bool>* stop = nullptr;
    std::atomic<int64_t>* bytesRead = nullptr;
    bool Background() const { return stop != nullptr; }
    bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

class MsZipFolder;

// One decompressor over an archive (or set), with its own cursor. Each parses
// the archive alike, so member i and folder f are the same for all of them;
// libmspack's pointers differ from one to the next.
struct Cursor {
    System sys;
    mscab_decompressor* d = nullptr;
    mscabd_cabinet* cab = nullptr;        // the first part; closing it closes the parts appended
    std::vector<mscabd_file*> files;      // by member
    std::vector<mscabd_folder*> folders;  // by folder
    // Where libmspack's cursor stands (we follow it): the folder, -1 for none;
    // known is false after an error in the archive's data, where it stands
    // within the folder is then not known.
    int folder = -1;
    bool known = false;
    uint32_t offset = 0;
    uint64_t lastUse = 0;
    // An MS-ZIP folder of a one-part archive is unpacked by MsZipFolder
    // (cab_mszip.h), through the cursor's own reader of the archive, opened
    // by the run's thread when the cursor first begins such a folder.
    std::unique_ptr<plat::FileReader> archive;
    std::unique_ptr<MsZipFolder> zip;

    Cursor();
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
};

struct Member {
    std::string name;  // UTF-8
    std::u32string folded;
    int folder = -1;   // the index of its folder in the archive's list
    uint32_t offset = 0;
    uint32_t length = 0;
    bool served = false;
};

// One archive, or a cabinet set, with the decompressors over it. Its members
// and folders do not change once it is open: any thread may read them.
struct CabSet {
    std::deque<std::string> paths;   // libmspack keeps the names it opened, not copies
    std::vector<std::string> parts;  // the native paths of the parts, in order
    std::vector<Member> members;
    size_t folderCount = 0;
    // Folded name -> the first member of that name in the archive's order, the
    // only one a request can ever take.
    std::unordered_map<std::u32string, size_t> byName;
    std::vector<std::unique_ptr<Cursor>> cursors;   // those the run holds; the first one parsed the archive
    uint64_t clock = 0;                             // for the cursor used longest ago
    std::set<int> begun;                            // folders unpacked from their start before
    BlockCheck blocks;                              // the run's thread only
    std::optional<FolderTable> table;               // of a one-part archive
    std::atomic<int64_t>* bytesRead = nullptr;      // given to every decompressor over it

    const char* Keep(const std::string& path) { return paths.emplace_back(path).c_str(); }
    // Whether member k's blocks are sound, read and checked as far as it
    // reaches. A folder MsZipFolder inflates checks each block itself as it
    // unpacks it (cab_mszip.h), on whichever thread does: nothing is read
    // for it here.
    bool Sound(size_t k);
};

// An archive of the delivery is a regular file under its own name.
bool DeliveredFile(const std::string& path);
// The archive at native path `first` with the following parts it names, found
// in `folder` regardless of case; null when the archive cannot be opened.
std::unique_ptr<CabSet> OpenSet(const std::string& first, const std::string& folder,
                                std::atomic<int64_t>* bytesRead);
// Another decompressor over the set, parsed as the first one was; null when
// the archive no longer parses alike.
std::unique_ptr<Cursor> AnotherCursor(CabSet& set);

// The member of that name, regardless of case: of several, the first in the
// archive's order. -1 when there is none.
inline long FindFolded(const CabSet& set, const std::u32string& folded) {
    auto it = set.byName.find(folded);
    return it == set.byName.end() ? -1 : static_cast<long>(it->second);
}

// Whether the folder's blocks are unpacked by MsZipFolder rather than by libmspack:
// an MS-ZIP folder of a one-part archive whose folder table was read.
inline bool InflatedByMsZipFolder(const CabSet& set, int folder) {
    return set.table && folder >= 0 && static_cast<size_t>(folder) < set.table->folders.size() &&
           set.table->folders[static_cast<size_t>(folder)].packing == kMsZipPacking;
}

inline bool CabSet::Sound(size_t k) {
    const Member& m = members[k];
    return InflatedByMsZipFolder(*this, m.folder) || blocks.SoundUpTo(m.folder, uint64_t(m.offset) + m.length);
}

// Whether member k may be asked for at all: a later member of a name that an
// earlier one carries never is.
inline bool Reachable(const CabSet& set, size_t k) {
    auto it = set.byName.find(set.members[k].folded);
    return it != set.byName.end() && it->second == k;
}

}  // namespace lodrin4::cab
