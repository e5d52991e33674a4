// The members passed over and kept until they are asked for (cab_kept.h).
// Where a cursor must leave its folder, or a member lies behind it, the cache
// plans by folder: the members still to be asked for that unpacking passes
// over are kept, and before a cursor leaves a folder for another, the rest of
// the folder is unpacked and what is still to come of it kept too. Every
// folder is then unpacked once, whatever order the members are asked for in
// (within the places the cache has to keep them).
#include "installer/cab_kept.h"

#include <algorithm>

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
            kept_.pieces.push_back({-1, 0, 0, 0, nullptr});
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

const Kept* KeptMembers::Find(const CabSet& set, size_t k) const {
    auto it = kept_.find({&set, k});
    return it == kept_.end() ? nullptr : &it->second;
}

void KeptMembers::Memory(int64_t delta) {
    memory_ += delta;
    counts_.heldPeak = std::max(counts_.heldPeak, memory_);
    places_.HeldInMemory(memory_);
}

void KeptMembers::Add(CabSet& set, size_t k, Kept kept) {
    ++(kept.OnDisk() ? counts_.onDisk : counts_.inMemory);
    Memory(static_cast<int64_t>(kept.bytes.size()));
    kept_.emplace(Key{&set, k}, std::move(kept));
}

void KeptMembers::Take(CabSet& set, size_t k, Kept kept) { Add(set, k, std::move(kept)); }

void KeptMembers::KeepUnpacking(CabSet& set, Cursor& c, const std::vector<size_t>& way, bool onDisk,
                                FolderStarts& starts) {
    for (size_t k : way) {
        const Member& m = set.members[k];
        if (!onDisk && int64_t(m.length) > MemoryRoom()) continue;
        Kept kept;
        SpillSink sink(places_, onDisk, MemoryRoom(), kept, m.length);
        if (!Unpack(set, c, k, sink, starts)) {
            places_.GiveBack(kept);
            return;
        }
        if (!sink.Dropped()) Add(set, k, std::move(kept));
    }
}

void KeptMembers::KeepBytes(CabSet& set, size_t k, std::string_view bytes, bool onDisk) {
    if (Has(set, k)) return;
    Kept kept;
    SpillSink sink(places_, onDisk, MemoryRoom(), kept, static_cast<int64_t>(bytes.size()));
    for (size_t at = 0; at < bytes.size(); at += 65536) {
        const std::string_view piece = bytes.substr(at, 65536);
        sink.Write(piece.data(), piece.size());
    }
    if (!sink.Dropped()) Add(set, k, std::move(kept));
}

void KeptMembers::WriteTo(const Kept& kept, plat::FileWriter& out) {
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

void KeptMembers::GiveBack(const CabSet& set, size_t k) {
    auto it = kept_.find({&set, k});
    if (it == kept_.end()) return;
    places_.GiveBack(it->second);
    Memory(-static_cast<int64_t>(it->second.bytes.size()));
    kept_.erase(it);
}

void KeptMembers::Clear() {
    kept_.clear();
    memory_ = 0;
    places_.HeldInMemory(0);
}

}  // namespace lodrin4::cab
