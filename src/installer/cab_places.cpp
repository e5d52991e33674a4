/*
 * Keeps the bytes of members on the disk for later reading: each place (the scratch folder first,
 * then the destination's folder) is a set of unnamed files, one per lane, and a member may also
 * get an unnamed file of its own in the destination's folder, so that it can later be published as
 * the destination file. Open makes the places, Append writes a member's bytes and records them as
 * pieces in its Kept, Read and Publish bring them back, and GiveBack returns the stretches for
 * reuse. Every field is guarded by mu_, but the lock is let go around each file call, so several
 * threads can write at once.
 */
#include "installer/cab_places.h"

#include <algorithm>
#include <iterator>

#include "platform/rterror.h"

namespace lodrin4::cab {

int64_t Kept::Length() const {
    int64_t n = 0;
    for (const Piece& p : pieces) n += p.length;
    return n;
}

bool Kept::OnDisk() const {
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.place >= 0; });
}

// A member has a file of its own only when one piece holds all of it from the file's start, with
// nothing in memory; Publish relies on this.
plat::UnnamedFile* Kept::OwnFile() const {
    if (pieces.size() != 1 || !bytes.empty()) return nullptr;
    const Piece& piece = pieces.front();
    return piece.offset == 0 ? piece.own.get() : nullptr;
}

// Half of what is left after 256 descriptors, within [0, kMostOwnFiles]: a limit of 1024 gives 384
// (unless kMostOwnFiles is lower); a limit of 200 gives 0, so no member gets its own file.
int64_t Places::OwnFilesWithin(std::optional<int64_t> openFilesLimit) {
    if (!openFilesLimit) return kMostOwnFiles;
    return std::clamp<int64_t>((*openFilesLimit - 256) / 2, 0, kMostOwnFiles);
}

Places::Places(int lanes, int64_t ownFilesAtMost)
    : lanes_(std::max(lanes, 1)), ownFilesAtMost_(std::max<int64_t>(ownFilesAtMost, 0)) {}

Places::~Places() = default;

// The first folder given stays: later calls, and Clear, leave it as it is.
void Places::UseScratchFolder(const std::string& scratchFolder) {
    std::lock_guard<std::mutex> lock(mu_);
    if (scratchFolder_.empty()) scratchFolder_ = scratchFolder;
}

void Places::UseDestinationFolder(const std::string& destinationFolder) {
    std::lock_guard<std::mutex> lock(mu_);
    if (destinationFolder_.empty()) destinationFolder_ = destinationFolder;
}

void Places::StillNeeded(int64_t bytes) { needed_.store(std::max<int64_t>(bytes, 0), std::memory_order_relaxed); }

bool Places::Open() {
    const plat::FileSystem& files = plat::Files();
    std::array<std::string, 2> folders;
    std::array<bool, 2> wanted{};
    bool ownWanted = false;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Only a place that is not made yet, has not failed before and has a folder is tried; the
        // member-file folder is tried once, even when opening it throws.
        if (scratchFolder_.empty()) return false;   // no scratch folder: no place at all
        folders = {scratchFolder_, destinationFolder_};
        for (size_t p = 0; p < places_.size(); ++p)
            wanted[p] = !places_[p].Made() && !places_[p].cannotMake && !folders[p].empty();
        ownWanted = !ownTried_ && !destinationFolder_.empty();
        if (ownWanted) ownTried_ = true;
    }
    if (ownWanted) {
        std::unique_ptr<plat::UnnamedFolder> own;
        try {
            own = files.OpenUnnamedFolder(folders[1]);
        } catch (...) {
        }
        std::lock_guard<std::mutex> lock(mu_);
        ownFolder_ = std::move(own);
    }
    for (size_t p = 0; p < places_.size(); ++p) {
        if (!wanted[p]) continue;
        std::vector<Lane> lanes(static_cast<size_t>(lanes_));
        // The destination's place is on the destination's disk by definition; the scratch place is
        // too only when both folders report the same device, and then its free room is checked
        // against what the chapters need.
        bool onDestinationDisk = p == 1;
        try {
            for (Lane& lane : lanes) lane.file = files.CreateUnnamed(folders[p]);
            if (p == 0 && !folders[1].empty()) {
                const auto scratch = files.Status(folders[0]);
                const auto destination = files.Status(folders[1]);
                onDestinationDisk = scratch && destination && scratch->device == destination->device;
            }
        } catch (...) {
            // If any lane cannot be created, the place gets no lanes and cannotMake keeps Open
            // from trying it again until Clear.
            lanes.clear();
        }
        std::lock_guard<std::mutex> lock(mu_);
        Place& place = places_[p];
        if (lanes.empty()) {
            place.cannotMake = true;
            continue;
        }
        place.lanes = std::move(lanes);
        place.onDestinationDisk = onDestinationDisk;
    }
    std::lock_guard<std::mutex> lock(mu_);
    return std::any_of(places_.begin(), places_.end(), [](const Place& p) { return p.Made() && !p.full; });
}

bool Places::HasRoom(int p, int64_t n) {
    plat::UnnamedFile* file = nullptr;
    {
        std::lock_guard<std::mutex> lock(mu_);
        const Place& place = places_[static_cast<size_t>(p)];
        if (!place.Made() || place.full) return false;
        // Only a place on the destination's disk has its free room checked, by the first lane's
        // file, since every lane of a place shares one folder.
        if (!place.onDestinationDisk) return true;
        file = place.lanes.front().file.get();
    }
    return LeavesWhatChaptersNeed(file->Room(), n, 0);
}

// room - n must cover what the chapters still have to write plus kReserve, less what member files
// already hold and `theirs`. Example: 100 MB needed, 30 MB in member files, theirs 0, n 1 MB: room
// must be at least 71 MB plus kReserve. Unknown room always passes.
bool Places::LeavesWhatChaptersNeed(std::optional<int64_t> room, int64_t n, int64_t theirs) {
    if (!room) return true;
    int64_t inOwn = 0;   // bytes the chapters need that their own files hold already
    {
        std::lock_guard<std::mutex> lock(mu_);
        inOwn = ownHeld_;
    }
    const int64_t stillToWrite = std::max<int64_t>(needed_.load(std::memory_order_relaxed) - inOwn - theirs, 0);
    return *room - n >= stillToWrite + kReserve;
}

// Caller holds mu_. Gives null for a place or lane out of range, including an unmade place, which
// has no lanes.
plat::UnnamedFile* Places::FileOf(int p, int lane) const {
    if (p < 0 || static_cast<size_t>(p) >= places_.size()) return nullptr;
    const Place& place = places_[static_cast<size_t>(p)];
    if (lane < 0 || static_cast<size_t>(lane) >= place.lanes.size()) return nullptr;
    return place.lanes[static_cast<size_t>(lane)].file.get();
}

// Caller holds mu_. Takes the lowest free stretch, which may be shorter than n. Example: free
// {100:50} and n 80 give offset 100, length 50, and Append writes the other 30 on its next pass;
// with no free stretch it grows the lane's end.
Places::Stretch Places::Reserve(int p, int lane, int64_t n) {
    Lane& l = places_[static_cast<size_t>(p)].lanes[static_cast<size_t>(lane)];
    Stretch s{p, lane, 0, n, l.file.get()};
    if (!l.free.empty()) {
        auto first = l.free.begin();
        s.offset = first->first;
        s.length = std::min(n, first->second);
        const int64_t rest = first->second - s.length;
        l.free.erase(first);
        if (rest > 0) l.free.emplace(s.offset + s.length, rest);
        return s;
    }
    s.offset = l.end;
    l.end += n;
    return s;
}

// Caller holds mu_. Joins the stretch to free neighbours that touch it; when the result reaches
// the lane's end, the end moves back and nothing is recorded. Example: free {0:10}, end 30,
// Free(10, 20) leaves end 0 and no free stretch.
void Places::Free(int p, int lane, int64_t offset, int64_t length) {
    Place& place = places_[static_cast<size_t>(p)];
    Lane& l = place.lanes[static_cast<size_t>(lane)];
    auto next = l.free.lower_bound(offset);
    if (next != l.free.begin()) {
        auto before = std::prev(next);
        if (before->first + before->second == offset) {
            offset = before->first;
            length += before->second;
            l.free.erase(before);
        }
    }
    if (next != l.free.end() && offset + length == next->first) {
        length += next->second;
        l.free.erase(next);
    }
    if (offset + length == l.end) {
        l.end = offset;   // the last stretch: the file is written from there on again
    } else {
        l.free.emplace(offset, length);
    }
    place.full = false;
}

void Places::Peak() { peak_ = std::max(peak_, held_ + memory_); }

// Only while the member has no bytes in memory and either nothing yet or only its own file, so an
// own file always holds the member from offset 0. Passing `theirs` = n counts these bytes as part
// of what the chapters need rather than extra.
bool Places::AppendToOwn(Kept& kept, std::string_view bytes) {
    if (bytes.empty() || !kept.bytes.empty()) return false;
    Piece* last = kept.pieces.empty() ? nullptr : &kept.pieces.back();
    if (last && !last->own) return false;   // the member began elsewhere: it goes on there
    plat::UnnamedFolder* folder = nullptr;
    {
        std::lock_guard<std::mutex> lock(mu_);
        if (!ownFolder_ || ownFull_) return false;
        folder = ownFolder_.get();
    }
    // The bytes are the member's own, which its chapter needs on this disk
    // anyway: the disk must keep what the other chapters need beside them.
    const int64_t n = static_cast<int64_t>(bytes.size());
    if (!LeavesWhatChaptersNeed(folder->Room(), n, n)) return false;
    std::shared_ptr<plat::UnnamedFile> file = last ? last->own : nullptr;
    if (!file) {
        // Each one is an open file of the process: past the number allowed,
        // the member goes to the shared files, and the run's own opens (a
        // chapter's database, the file it writes) never find the process full.
        {
            std::lock_guard<std::mutex> lock(mu_);
            // The count is taken before the file is made, so two threads cannot both pass the
            // limit; it is returned if the file cannot be made.
            if (ownOpen_ >= ownFilesAtMost_) return false;
            ++ownOpen_;
        }
        try {
            file = folder->Make();
        } catch (...) {
        }
        if (!file) {
            std::lock_guard<std::mutex> lock(mu_);
            --ownOpen_;
            return false;
        }
    }
    // The new bytes go after the ones the file already holds.
    const int64_t at = last ? last->offset + last->length : 0;
    bool taken = false;
    try {
        taken = file->WriteAt(at, bytes);
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (!taken) {
        // Its disk is full: the member's rest goes to the other places, and
        // no member gets a file of its own until room is given back.
        ownFull_ = true;
        // A file already holding earlier bytes stays counted: GiveBack returns its count.
        if (!last) --ownOpen_;   // the file made for it goes with this call
        return false;
    }
    if (last) {
        last->length += n;
    } else {
        kept.pieces.push_back({kOwnFile, 0, 0, n, std::move(file)});
        ++ownFiles_;
    }
    written_ += n;
    held_ += n;
    ownHeld_ += n;
    Peak();
    return true;
}

// Returns how many bytes were taken, from the front; fewer than given when every place is full or
// failing, and the caller keeps the rest elsewhere.
size_t Places::Append(Kept& kept, std::string_view bytes, int lane) {
    if (AppendToOwn(kept, bytes)) return bytes.size();
    const size_t given = bytes.size();
    lane = std::clamp(lane, 0, lanes_ - 1);
    // p moves on only when a place refuses, so a short stretch from Reserve is followed by another
    // from the same place for the remaining bytes.
    for (int p = 0; p < static_cast<int>(places_.size()) && !bytes.empty();) {
        if (!HasRoom(p, static_cast<int64_t>(bytes.size()))) {
            ++p;
            continue;
        }
        Stretch s;
        {
            std::lock_guard<std::mutex> lock(mu_);
            s = Reserve(p, lane, static_cast<int64_t>(bytes.size()));
        }
        bool taken = false;
        try {
            taken = s.file->WriteAt(s.offset, bytes.substr(0, static_cast<size_t>(s.length)));
        } catch (...) {
        }
        std::lock_guard<std::mutex> lock(mu_);
        if (!taken) {
            // Full, or failing: not tried again until room is given back.
            Free(p, lane, s.offset, s.length);
            places_[static_cast<size_t>(p)].full = true;
            ++p;
            continue;
        }
        Piece* last = kept.pieces.empty() ? nullptr : &kept.pieces.back();
        // A stretch that continues the member's last piece in the same lane extends it, keeping
        // pieces few.
        if (last && last->place == p && last->lane == lane && last->offset + last->length == s.offset) {
            last->length += s.length;
        } else {
            kept.pieces.push_back({p, lane, s.offset, s.length, nullptr});
        }
        written_ += s.length;
        held_ += s.length;
        Peak();
        bytes.remove_prefix(static_cast<size_t>(s.length));
    }
    return given - bytes.size();
}

void Places::Read(const Piece& piece, int64_t at, char* to, size_t n) {
    plat::UnnamedFile* file = piece.own.get();
    if (!file) {
        std::lock_guard<std::mutex> lock(mu_);
        file = FileOf(piece.place, piece.lane);
    }
    // A range outside the piece, or a short read, raises a device error instead of returning
    // partial bytes.
    if (!file || at < 0 || at + static_cast<int64_t>(n) > piece.length) plat::Raise(plat::errDeviceIO);
    if (file->ReadAt(piece.offset + at, to, n) != n) plat::Raise(plat::errDeviceIO);
}

std::unique_ptr<plat::FileWriter> Places::Publish(const Kept& kept, const std::string& destPath) {
    plat::UnnamedFile* own = kept.OwnFile();
    return own ? plat::Files().PublishAtomic(*own, destPath) : nullptr;
}

void Places::GiveBack(const Kept& kept) {
    for (const Piece& piece : kept.pieces) {
        // Bytes in memory (place below zero) and empty pieces have nothing on the disk to give
        // back.
        if (piece.place < 0 || piece.length <= 0) continue;
        if (piece.own) {
            // Never punched: once published its bytes are the destination
            // file's; the file goes with its holder.
            std::lock_guard<std::mutex> lock(mu_);
            held_ -= piece.length;
            ownHeld_ -= piece.length;
            // A member has at most one own-file piece, since AppendToOwn only extends it, so this
            // returns exactly one open count; freed room also lets members get own files again.
            --ownOpen_;
            ownFull_ = false;
            continue;
        }
        plat::UnnamedFile* file = nullptr;
        {
            std::lock_guard<std::mutex> lock(mu_);
            file = FileOf(piece.place, piece.lane);
        }
        if (!file) continue;
        // The hole first: the stretch is nobody's until it is free again.
        try {
            file->Punch(piece.offset, piece.length);
        } catch (...) {
        }
        std::lock_guard<std::mutex> lock(mu_);
        Free(piece.place, piece.lane, piece.offset, piece.length);
        held_ -= piece.length;
    }
}

void Places::HeldInMemory(int64_t bytes) {
    std::lock_guard<std::mutex> lock(mu_);
    memory_ = bytes;
    Peak();
}

// written_, ownFiles_ and peak_ add up over the whole run: Clear leaves them as they are.
Places::Counts Places::GetCounts() const {
    std::lock_guard<std::mutex> lock(mu_);
    return {written_, held_, ownFiles_, peak_};
}

// Resets cannotMake and full too, so the next Open makes the places afresh in the same folders.
void Places::Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    for (Place& p : places_) p = Place();
    ownFolder_.reset();
    ownTried_ = false;
    ownFull_ = false;
    held_ = 0;
    ownHeld_ = 0;
    ownOpen_ = 0;
    memory_ = 0;
}

}  // namespace lodrin4::cab
