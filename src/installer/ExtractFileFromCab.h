// One file out of a CAB archive, as the setup toolkit's function did it for the
// chapter installation:
//
//     CabCache cabs;                       // lives for one installation run
//     int32_t ok = ExtractFileFromCab("Kap2012.cab", "@N2411112.ka1",
//         jahrOrdner.Pfad() + "\\N2411112.ka1", 1, langFolder + "\\", &cabs);
//
// - The archive is found in the folder regardless of case, and so are the
//   following parts of a cabinet set, which the archive names itself.
// - The member ("@" stripped) is matched regardless of case; member names are
//   ISO-8859-1 unless the archive marks them UTF-8. Where several members carry
//   the name, the first in the archive's order is taken, however each is spelt.
// - The file goes to a temporary name in the destination's folder and is renamed
//   into place: an existing file is replaced only when the whole member was
//   written, and a failure leaves no partial file. A missing destination folder
//   is created, one level only, when its parent exists.
// - Non-zero is success, 0 failure; nothing is ever thrown (a cache tells a
//   failure of this machine from one of the archive: RaiseLocalFault). The
//   flags argument is accepted and not used.
// - The archive, and each following part, must be a regular file under its own
//   name: a symbolic link is not read (every member of a linked archive fails).
//
// Names from the archive never become paths: the member is written to the
// destination the caller gives, and a following part is taken only when the
// archive names a plain file of the same folder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/cab_meanwhile.h"
#include "installer/cab_stats.h"

namespace lodrin4 {

namespace cab {
class Cache;
}

// Cabinets kept open between extractions, so that taking every chapter out of
// one archive reads and unpacks it once rather than once per chapter. An archive
// stays open until Close or the end of the cache; the owner keeps the cache for
// one run, so a changed archive is read anew by the next run.
//
// Members asked for out of the archive's order are no reason to unpack the
// archive again from its start: the members passed over on the way to the one
// asked for are kept until they are asked for, and before the unpacking leaves
// a folder of the archive for another, it unpacks the rest of that folder and
// keeps what is still to come of it, so that each folder is unpacked once
// however the requests move between folders. Told which members the run will
// ask for (WillAskFor), the cache keeps those only: an archive padded with
// members nobody asks for costs the time to unpack them once, never the room
// to hold them. Given a folder (KeepOnDiskIn: the run's private scratch
// folder), it keeps them in a file without a name there, and the process's
// memory stays small; when that folder cannot take the bytes (full, or no
// file can be made there), in a file without a name in the destination's
// folder, as long as the destination's disk keeps the room the members still
// to come need there; and only when neither can, in memory up to a budget,
// past which a folder is unpacked again. A place that fails never fails an
// extraction, and what a member took is given back once its last request is
// served: what is kept at one time is what was passed over and is still to
// come, never the whole cabinet.
//
// Each folder is unpacked by a cursor of its own (a few at a time): requests
// that move between folders, each going forward in its folder, make no folder
// be unpacked to its end before its time nor anything be kept on the way.
// Told the requests, the cache unpacks the next of them that needs unpacking,
// when it lies ahead in its folder (with the members still to come on the
// way to it, a step at a time), into memory on a thread of its own while the
// caller goes on; the next call into the cache waits for it. What comes out
// of any request is the same as without it. Told the requests and given a
// folder on the disk, the cache gives each folder whose members the requests
// take far out of the folder's order (a quarter of its bytes or more would be
// passed over before they are asked for) a thread of its own (as many at a
// time as the process has processors beside the run's, at most eight), which
// unpacks it once from its start and keeps every member still to come on the
// disk; the folders go on side by side, and a request waits only until its
// member is ready. A few members out of order are kept by the run's own pass.
//
// A member whose bytes reach a damaged block of its folder (its checksum
// fails, or it cannot be what the archive says it is), or lie after one,
// fails: nothing is taken from a decompressor that lost its place.
class CabCache {
public:
    static constexpr size_t kDefaultSpillBudget = size_t(64) << 20;
    // The folders' threads go on the processors the process may use beside
    // the run's own (at most eight).
    explicit CabCache(size_t spillBudget = kDefaultSpillBudget);
    CabCache(size_t spillBudget, unsigned processors);
    // Over a cache of the caller's making (tests: one whose folders' threads
    // unpack their own way).
    explicit CabCache(std::unique_ptr<cab::Cache> cache);
    ~CabCache();
    CabCache(const CabCache&) = delete;
    CabCache& operator=(const CabCache&) = delete;
    // A cache begun before the run that goes on with it (Foresee) moves to it whole.
    CabCache(CabCache&&) noexcept;
    CabCache& operator=(CabCache&&) noexcept;

    // Closes every archive and drops the members kept. The unpacking under
    // way on the cache's threads ends at once.
    void Close();

    // The members the run is going to ask for, by the names it will give
    // (with or without the leading "@"; a name given twice is asked for twice),
    // told before the first request. From then on a member passed over is kept
    // only while a request for it is still to come. Without this call every
    // member not yet taken is kept.
    void WillAskFor(const std::vector<std::string>& names);

    // Before the run can say what it will ask for (its list is not made
    // yet): the members of the archive cabName in srcFolder it is likely to
    // ask for, in the likely order, as WillAskFor takes them; after
    // KeepOnDiskIn. destFolder: the folder they will go to, or one on its
    // disk where it is not made yet (members kept there become their
    // destination files where they can; empty: none). Folders this guess takes far out of their order are
    // begun on their threads at once, so that they are unpacked while the run
    // makes its list. WillAskFor then replaces the guess: what comes out of
    // any request is the same as without it, and members unpacked for the
    // guess that the run does not ask for are given back. Nothing once the
    // run has said what it will ask for.
    void Foresee(const std::string& cabName, const std::string& srcFolder, const std::string& destFolder,
                 const std::vector<std::string>& names);

    // What the caller does while a request waits for a folder's thread:
    // look at each member such a thread kept in a file of its own that a
    // request is still to come for (its name in the archive, the file, and
    // its length: the member is the file's first bytes), to read what it
    // will need of it once it is installed. Where that member is later asked
    // for the last time, the file becomes the destination file under its
    // name. Each member is shown once, on the caller's thread; the look must
    // not call into the cache, nor change the file, and nothing it throws
    // reaches the request.
    using Meanwhile = cab::Meanwhile;
    void WhileWaiting(Meanwhile look);

    // The run's scratch folder (of the original's form), where members
    // announced and passed over are kept rather than in memory; it must be
    // private to the run's user. Nothing is left in it: the file has no name.
    // Without it the destination's folder is not used either.
    void KeepOnDiskIn(const std::string& scratchFolder);

    // Why the last extraction failed, when the fault was this machine's rather
    // than the archive's (the destination could not be made or written: a full
    // disk, a read-only file; what was kept could not be read back): raises it
    // as the run-time error it was. Nothing after a success, or when the
    // archive was at fault (missing, damaged, without the member).
    void RaiseLocalFault() const;

    // What the cache did so far (for tests and the benchmark).
    using Stats = cab::Stats;
    const Stats& GetStats() const;

private:
    friend int32_t ExtractFileFromCab(const std::string&, const std::string&, const std::string&, int32_t,
                                      const std::string&, CabCache*);
    std::unique_ptr<cab::Cache> cache_;
};

// cabName: the archive's file name in srcFolder; member: "@" and the name in the
// archive; destPath: the file to write; srcFolder: the archive's folder, with or
// without a trailing separator. Without a cache the archive is opened for this
// call only.
int32_t ExtractFileFromCab(const std::string& cabName, const std::string& member, const std::string& destPath,
                           int32_t flags, const std::string& srcFolder, CabCache* cache = nullptr);

}  // namespace lodrin4
