// The places on the disk where the cabinet cache keeps the members it passes
// over until they are asked for: a file of its own for each member in the
// folder of the destination, which becomes the member's destination file
// when it is asked for there (Publish: its bytes are written once); where
// the system makes no such file, or the member began elsewhere, a file
// without a name in the run's scratch folder, and for when that one is full,
// one in the folder of the destination. What a member took is given back once
// it is delivered, and the room is used again: a member's own file goes, the
// holes of the shared files are punched, so the disk gets its room back at
// once, and their offsets are taken again, so they never grow past what was
// kept at one time.
//
// A place on the destination's disk (the destination's folder, and the
// scratch folder where it lies on the same disk) never takes that disk below
// what the chapters still to come need there: past that it counts as full. A
// member's own file holds bytes its chapter needs there anyway: it is written
// while the disk keeps what the other chapters need. A place that refuses
// bytes is full until some of its room is given back.
//
//     Places places;
//     places.UseScratchFolder(scratchFolder);
//     places.UseDestinationFolder(yearFolder);
//     places.StillNeeded(bytesOfTheChaptersToCome);
//     if (places.Open()) { Kept kept; places.Append(kept, bytes); ... places.GiveBack(kept); }
//
// Threads: the files are made (Open) on the run's thread, which alone may use
// the file layer; Append, Read and GiveBack may be called from any thread
// (Append makes a member's own file through the folder Open held open for
// it). The places' lock guards which bytes of which file belong to whom; the
// writes and reads themselves go on outside it, each on bytes reserved for
// its caller alone. Each place has a file per lane, and a writer keeps to a
// lane of its own (the run's thread lane 0, each folder's thread another):
// the system lets one write into a file at a time, so writers sharing one
// file would wait for each other on every write.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace lodrin4::cab {

// A member kept: its bytes in pieces, in order, each on one of the places on
// the disk, in its own file (place kOwnFile), or (place -1) in `bytes`.
constexpr int kOwnFile = 2;
struct Piece {
    int place = -1;
    int lane = 0;
    int64_t offset = 0;
    int64_t length = 0;
    std::shared_ptr<plat::UnnamedFile> own;   // place kOwnFile: the member's own file
};
struct Kept {
    std::vector<Piece> pieces;
    std::string bytes;
    int64_t Length() const;
    bool OnDisk() const;
    // The member's own file, where the member is wholly in it (its first
    // bytes); null otherwise.
    plat::UnnamedFile* OwnFile() const;
};

class Places {
public:
    // Room the places leave on the destination's disk beyond what the chapters
    // still need: for what the run writes there besides them (the error file,
    // the extra files, a database's journal).
    static constexpr int64_t kReserve = int64_t(1) << 20;

    // The most members' own files held at one time where the caller names no
    // other number.
    static constexpr int64_t kMostOwnFiles = 4096;
    // How many of the process's open files the members' own files may hold:
    // half of what the process may hold open beyond 256 for everything else
    // (a chapter's database, the file being written), at most kMostOwnFiles.
    static int64_t OwnFilesWithin(std::optional<int64_t> openFilesLimit);

    // lanes: how many writers may write side by side (at least 1);
    // ownFilesAtMost: how many members' own files may be held at one time,
    // each an open file of the process (past that members go to the shared files).
    explicit Places(int lanes = 1, int64_t ownFilesAtMost = kMostOwnFiles);
    ~Places();
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    // The run's scratch folder (the original's form): the first place. Without
    // it there is no place at all. Given again, it is the same.
    void UseScratchFolder(const std::string& scratchFolder);
    // The folder of the destination being written: the second place. The
    // first one given counts.
    void UseDestinationFolder(const std::string& destinationFolder);
    // How many bytes the chapters still to come need on the destination's disk.
    void StillNeeded(int64_t bytes);

    // Makes the files of the places given that are not made yet (a folder
    // where none can be made is not tried again). Whether a place takes
    // bytes now. The run's thread only.
    bool Open();
    // Appends the bytes of a member kept to the first place that takes them,
    // as far as one does, into the place's file of the writer's lane (one
    // past the last is taken as the last): how many were taken (what was
    // written stays in kept's pieces; fewer than given when no place takes
    // the rest).
    size_t Append(Kept& kept, std::string_view bytes, int lane = 0);
    // n bytes of the piece, from `at` within it; raises 57 when they cannot be read.
    void Read(const Piece& piece, int64_t at, char* to, size_t n);
    // A writer of destPath whose bytes are the member's own file, for a member
    // wholly in one; nothing when it is not, or the file cannot take that
    // name (the caller writes the bytes then). Nothing may read the member
    // from the places once the writer is committed: it is given back. The
    // run's thread only.
    std::unique_ptr<plat::FileWriter> Publish(const Kept& kept, const std::string& destPath);
    // Gives back the room of the member's pieces on the disk.
    void GiveBack(const Kept& kept);
    // The bytes of members the run keeps in memory at this moment, counted
    // into the spill's peak.
    void HeldInMemory(int64_t bytes);

    struct Counts {
        int64_t written = 0;   // bytes written to the places
        int64_t held = 0;      // bytes on the places now
        int64_t ownFiles = 0;  // members given a file of their own
        int64_t peak = 0;      // most bytes kept at one time, on the places and in memory
    };
    Counts GetCounts() const;

    // Drops the files (the folders given stay): nothing of them may be in use.
    void Clear();

private:
    struct Lane {
        std::unique_ptr<plat::UnnamedFile> file;
        int64_t end = 0;                    // the file's length: bytes beyond were never written
        std::map<int64_t, int64_t> free;    // offset -> length of room given back below `end`
    };
    struct Place {
        std::vector<Lane> lanes;            // none until made; then one file per lane
        bool cannotMake = false;
        bool onDestinationDisk = false;
        bool full = false;
        bool Made() const { return !lanes.empty(); }
    };
    // A stretch of a place's lane reserved for one caller.
    struct Stretch {
        int place = -1;
        int lane = 0;
        int64_t offset = 0;
        int64_t length = 0;
        plat::UnnamedFile* file = nullptr;
    };
    // Whether place p may take n bytes now (its disk's room beyond what the
    // chapters need); outside the lock.
    bool HasRoom(int p, int64_t n);
    // Whether a disk with `room` (nothing: not told) keeps, after n more
    // bytes, what the chapters still need and the reserve; `theirs` of the n
    // are bytes of a chapter still needed (a member's own file). Outside the lock.
    bool LeavesWhatChaptersNeed(std::optional<int64_t> room, int64_t n, int64_t theirs);
    // Appends the bytes to the member's own file (made for its first bytes):
    // whether they were taken there.
    bool AppendToOwn(Kept& kept, std::string_view bytes);
    // Up to n bytes of place p's lane: room given back first, else at the end. Under mu_.
    Stretch Reserve(int p, int lane, int64_t n);
    // Room of place p's lane given back (its hole punched first). Under mu_.
    void Free(int p, int lane, int64_t offset, int64_t length);
    // The file of a piece's place and lane; null when there is none. Under mu_.
    plat::UnnamedFile* FileOf(int p, int lane) const;
    void Peak();   // under mu_

    const int lanes_;
    const int64_t ownFilesAtMost_;
    mutable std::mutex mu_;
    std::string scratchFolder_, destinationFolder_;
    std::array<Place, 2> places_;   // in the scratch folder, in the destination's folder
    // The destination's folder held open for the members' own files; whether
    // it was tried, and whether its disk refused a write since room was given back.
    std::unique_ptr<plat::UnnamedFolder> ownFolder_;
    bool ownTried_ = false, ownFull_ = false;
    std::atomic<int64_t> needed_{0};
    int64_t written_ = 0, held_ = 0, memory_ = 0, peak_ = 0;
    int64_t ownHeld_ = 0, ownFiles_ = 0;   // bytes in the members' own files now; files made
    int64_t ownOpen_ = 0;                  // members' own files not yet given back
};

}  // namespace lodrin4::cab
