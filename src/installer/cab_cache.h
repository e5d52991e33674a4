// The cabinet cache of one run (CabCache's insides): the archives it opened,
// what the run said it will ask for (Requests), the members passed over and
// kept until asked for (in memory, or on the places on the disk: Places),
// the next requests unpacked ahead on a thread (ReadAhead), and the folders
// unpacked whole on threads of their own (FolderRuns). Each of those owns its
// state, and the two with threads their lock; this class is the run's alone
// and holds no lock. The members kept are KeptMembers', and which folders pay
// a thread is cab_plan.h's to say.
//
// What the threads may touch: the read-ahead's and the runs' own cursors
// (each handed over whole, with the archive it opened: FileReader::ReadAt),
// the members of an archive (which do not change once it is open), and the
// places on the disk (UnnamedFile's and UnnamedFolder's members, under the
// places' own rules). Nothing else of the file layer, and nothing of this
// class.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "installer/cab_archive.h"
#include "installer/cab_cursor.h"
#include "installer/cab_folder_runs.h"
#include "installer/cab_kept.h"
#include "installer/cab_meanwhile.h"
#include "installer/cab_places.h"
#include "installer/cab_read_ahead.h"
#include "installer/cab_requests.h"
#include "installer/cab_stats.h"
#include "platform/files.h"
#include "platform/rterror.h"

namespace lodrin4::cab {

// Decompressors of one archive at a time: each holds its folder's window.
constexpr size_t kMaxCursors = 8;
// The most bytes unpacked ahead into memory at one time; and how many bytes
// of members on the way are unpacked ahead at one time, so that the next
// call, which waits for the thread, does not wait long.
constexpr uint64_t kMostUnpackedAhead = uint64_t(16) << 20;
constexpr uint64_t kReadAheadStep = uint64_t(256) << 10;
// How many of the requests said, from where the run stands, are looked at for
// the next one that needs unpacking.
constexpr size_t kRequestsLookedAt = 64;

class Cache {
public:
    // unpack: how the folders' threads unpack a member (tests: their own way).
    Cache(size_t spillBudget, unsigned processors, FolderRuns::Unpacker unpack = FolderRuns::UnpackWithCursor);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Close();
    void WillAskFor(const std::vector<std::string>& names);
    // Before the run knows what it will ask for: what it is likely to, of the
    // archive cabName in srcFolder. The folders this guess takes far out of
    // their order are begun on their threads now; WillAskFor then replaces
    // the guess.
    void Foresee(const std::string& cabName, const std::string& srcFolder, const std::string& destFolder,
                 const std::vector<std::string>& names);
    void KeepOnDiskIn(const std::string& scratchFolder) { places_.UseScratchFolder(scratchFolder); }
    const std::optional<plat::RtError>& Fault() const { return fault_; }
    const Stats& GetStats();
    void WhileWaiting(Meanwhile look) { meanwhile_ = std::move(look); }
    // The member "@name" (or "name") of the archive cabName in srcFolder, to destPath.
    int32_t Extract(const std::string& cabName, const std::string& member, const std::string& destPath,
                    const std::string& srcFolder);

private:
    // A member unpacked ahead, waiting for its request.
    struct Unpacked {
        CabSet* set;
        size_t member;
        std::string bytes;
    };

    // cab_cache.cpp: the extraction.
    int32_t ToDestination(CabSet& set, size_t i, const std::u32string& folded, const std::string& destPath);
    // The cursor for a member of the folder (the one standing there, a free
    // one, a new one, or the one used longest ago); null when none can be had.
    Cursor* CursorFor(CabSet& set, int folder);
    // The read-ahead's job taken back: its cursor to its set, its members to
    // unpackedAhead_. Unless `wait`, only a job that is done.
    void TakeBackReadAhead(bool wait = true);
    // Members a folder's thread put on the disk, kept as members passed over are.
    void TakeOver(std::vector<FolderRuns::Ready> ready);
    // Shows the caller (meanwhile_) the next member a folder's thread kept
    // in a file of its own that a request is still to come for.
    void LookAtNext();
    // One request for member i served.
    void Served(CabSet& set, size_t i, const std::u32string& folded);
    // Whether a member unpacked ahead is asked for among the next requests said.
    bool Awaited(const Unpacked& u) const;
    bool UnpackedAhead(const CabSet& set, size_t k) const;
    void StopThreads();
    // The set of the archive cabName in folder (ending in a separator),
    // opened at its first use; null when there is none to open.
    CabSet* SetOf(const std::string& cabName, const std::string& folder);
    // The set opened for the archive's path as the caller gave it; null when none is.
    CabSet* KnownSet(const std::string& cabPath);
    // How many bytes the requests still to come take out of the set, told to the places once.
    void CountStillNeeded(CabSet& set);

    // The members passed over and kept.
    // Whether a place on the disk takes bytes now (the run said what it will
    // ask for, and gave a scratch folder).
    bool PlacesOpen();
    // The members of the folder that lie wholly within [from, to), are worth
    // keeping, are not kept nor unpacked ahead yet, no folder's thread is to
    // unpack, and are sound: in the folder's order.
    std::vector<size_t> Worth(CabSet& set, int folder, uint64_t from, uint64_t to);
    // Before member i is unpacked by cursor c: keeps the members that
    // unpacking it passes over and that are still to come.
    void KeepOnTheWay(CabSet& set, Cursor& c, size_t i);
    void KeepUnpacked(const Unpacked& u);

    // What goes to a thread.
    void PlanFolders(CabSet& set);
    std::optional<FolderRuns::Run> SetUpRun(CabSet& set, int folder);
    // After a request, when the run asks in the order it said: the first of
    // its next requests that needs unpacking is handed to the read-ahead,
    // with the members still to come on the way to it, when it lies ahead of
    // a cursor in its folder and fits in memory; of a long way only the first
    // members at one time.
    void UnpackAhead(CabSet& set, const std::u32string& folded);

    Stats stats_;
    FolderStarts starts_;
    std::atomic<int64_t> bytesRead_{0};
    Requests requests_;
    bool foreseen_ = false;   // requests_ holds a guess (Foresee), not what the run said
    std::optional<plat::RtError> fault_;   // what made the last extraction fail, when it was this machine's

    // The archives, by the first part's native path; and the path of each
    // archive as the caller gives it, to that key: an archive opened once is
    // neither looked at nor resolved again for each of the members taken from it.
    std::map<std::string, std::unique_ptr<CabSet>> sets_;
    std::unordered_map<std::string, std::string> named_;
    std::set<const CabSet*> planned_;                 // sets whose folders were looked at for threads
    std::map<const CabSet*, int64_t> stillNeeded_;    // bytes the requests still to come take out of each

    Places places_;
    KeptMembers kept_;
    std::vector<Unpacked> unpackedAhead_;   // waiting for their requests, in memory
    bool lookedAhead_ = false;   // this request has handed on the next one
    Meanwhile meanwhile_;
    std::deque<std::pair<CabSet*, size_t>> toLookAt_;   // taken over from the threads, not yet shown

    // Last, so that their threads end before what they use goes.
    ReadAhead readAhead_;
    FolderRuns runs_;
};

}  // namespace lodrin4::cab
