// The members passed over and kept until they are asked for. Where a cursor
// must leave its folder, or a member lies behind it, the cache plans by
// folder: the members still to be asked for that unpacking passes over are
// kept, and before a cursor leaves a folder for another, the rest of the
// folder is unpacked and what is still to come of it kept too. Every folder
// is then unpacked once, whatever order the members are asked for in (within
// the places the cache has to keep them). The places: the files without a
// name on the disk (Places: the scratch folder, then the destination's
// folder while its disk keeps what the chapters still need), then memory
// within the budget; past that a member is not kept, and its folder is
// unpacked again from its start when it is asked for. A place that refuses
// bytes never fails the unpacking under way: the next place takes them.
// What a member took is given back once its last request is served.
#include <algorithm>

#include "installer/cab_cache.h"

namespace lodrin4::cab {

namespace {

// Where a member passed over goes: to the places on the disk as far as they
// take its bytes and, when none is left, to memory for the rest of it, within
// the budget; past that the rest is let go and the member is not kept. The
// disk comes first: the system's cache holds the bytes at less cost than
// pages of this process faulted in for them, and this process's memory stays
// small. It never fails: a refusal here must not become an error of the
// unpacking under way.
class SpillSink final : public Sink {
public:
    SpillSink(Places& places, bool onDisk, int64_t memoryRoom, Kept& kept, int64_t length)
        : places_(places), onDisk_(onDisk), memoryRoom_(memoryRoom), kept_(kept), left_(length) {}

    void Write(const char* p, size_t n) override {
        try {
            Place(std::string_view(p, n));
        } catch (...) {
            Drop();
        }
        left_ -= static_cast<int64_t>(n);
    }
    bool Dropped() const { return dropped_; }

private:
    void Place(std::string_view bytes) {
        if (dropped_) return;
        int64_t rest = left_;   // of the member, these bytes included
        if (onDisk_ && !inMemory_) {
            const size_t taken = places_.Append(kept_, bytes);
            if (taken == bytes.size()) return;
            bytes.remove_prefix(taken);
            rest -= static_cast<int64_t>(taken);
            onDisk_ = false;   // every place is full: the rest goes to memory
        }
        if (!inMemory_) {
            if (rest > memoryRoom_) return Drop();
            inMemory_ = true;
            kept_.pieces.push_back({-1, 0, 0});
        }
        kept_.bytes.append(bytes.data(), bytes.size());
        kept_.pieces.back().length += static_cast<int64_t>(bytes.size());
    }
    void Drop() {
        if (!dropped_) places_.GiveBack(kept_);
        dropped_ = true;
        kept_ = Kept();
    }

    Places& places_;
    bool onDisk_;
    const int64_t memoryRoom_;
    Kept& kept_;
    int64_t left_;
    bool inMemory_ = false;
    bool dropped_ = false;
};

}  // namespace

bool Cache::PlacesOpen() { return requests_.Announced() && places_.Open(); }

std::vector<size_t> Cache::Worth(CabSet& set, int folder, uint64_t from, uint64_t to) {
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const Member& m = set.members[k];
        if (m.folder != folder || m.length == 0 || m.offset < from) continue;
        if (uint64_t(m.offset) + m.length > to || kept_.count({&set, k}) || !requests_.Wanted(set, k)) continue;
        if (UnpackedAhead(set, k)) continue;
        if (runs_.Plans(set, k)) continue;   // a thread of its folder's own unpacks it
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) { return set.members[a].offset < set.members[b].offset; });
    // Of members that overlap (a damaged list), the first; none that cannot be had.
    std::vector<size_t> out;
    uint64_t at = from;
    for (size_t k : way) {
        const Member& m = set.members[k];
        if (m.offset < at) continue;
        if (!set.Sound(k)) break;   // nor any after it in the folder
        out.push_back(k);
        at = uint64_t(m.offset) + m.length;
    }
    return out;
}

void Cache::HeldInMemory(int64_t delta) {
    memoryHeld_ += delta;
    stats_.heldPeak = std::max(stats_.heldPeak, memoryHeld_);
    places_.HeldInMemory(memoryHeld_);
}

void Cache::Keep(CabSet& set, size_t k, Kept kept) {
    HeldInMemory(static_cast<int64_t>(kept.bytes.size()));
    kept_.emplace(Key{&set, k}, std::move(kept));
}

void Cache::GiveBack(std::map<Key, Kept>::iterator kept) {
    places_.GiveBack(kept->second);
    HeldInMemory(-static_cast<int64_t>(kept->second.bytes.size()));
    kept_.erase(kept);
}

void Cache::KeepMembers(CabSet& set, Cursor& c, const std::vector<size_t>& way) {
    for (size_t k : way) {
        const Member& m = set.members[k];
        const bool onDisk = PlacesOpen();
        const int64_t memoryRoom = static_cast<int64_t>(budget_) - memoryHeld_;
        if (!onDisk && int64_t(m.length) > memoryRoom) continue;
        Kept kept;
        SpillSink sink(places_, onDisk, memoryRoom, kept, m.length);
        if (!Unpack(set, c, k, sink, starts_)) {
            places_.GiveBack(kept);
            return;   // the archive's fault: its request meets it too
        }
        if (sink.Dropped()) continue;
        ++(kept.OnDisk() ? stats_.spilledToDisk : stats_.spilled);
        Keep(set, k, std::move(kept));
    }
}

void Cache::KeepOnTheWay(CabSet& set, Cursor& c, size_t i) {
    const Member& target = set.members[i];
    const uint32_t from = GoesOnTo(c, target) ? c.offset : 0;
    KeepMembers(set, c, Worth(set, target.folder, from, target.offset));
}

void Cache::WriteKept(const Kept& kept, plat::FileWriter& out) {
    static thread_local std::string buf(size_t(1) << 16, '\0');   // one buffer for every member
    int64_t inMemory = 0;
    for (const Piece& piece : kept.pieces) {
        if (piece.place < 0) {
            out.Write(kept.bytes.data() + inMemory, static_cast<size_t>(piece.length));
            inMemory += piece.length;
            continue;
        }
        for (int64_t done = 0; done < piece.length;) {
            const size_t want =
                static_cast<size_t>(std::min<int64_t>(piece.length - done, static_cast<int64_t>(buf.size())));
            places_.Read(piece, done, buf.data(), want);
            out.Write(buf.data(), want);
            done += static_cast<int64_t>(want);
        }
    }
}

// A member unpacked ahead that the request is not for: kept as a member
// passed over is, while it is still to come and there is room for it.
void Cache::KeepUnpacked(Unpacked& u) {
    CabSet& set = *u.set;
    if (!requests_.Wanted(set, u.member) || kept_.count({&set, u.member})) return;
    Kept kept;
    SpillSink sink(places_, PlacesOpen(), static_cast<int64_t>(budget_) - memoryHeld_, kept,
                   static_cast<int64_t>(u.bytes.size()));
    for (size_t at = 0; at < u.bytes.size(); at += 65536)
        sink.Write(u.bytes.data() + at, std::min<size_t>(65536, u.bytes.size() - at));
    if (sink.Dropped()) return;
    ++(kept.OnDisk() ? stats_.spilledToDisk : stats_.spilled);
    Keep(set, u.member, std::move(kept));
}

}  // namespace lodrin4::cab
