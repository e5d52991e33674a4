// The members passed over and kept until they are asked for. Where a cursor
// must leave its folder, or a member lies behind it, the cache plans by
// folder: the members still to be asked for that unpacking passes over are
// kept, and before a cursor leaves a folder for another, the rest of the
// folder is unpacked and what is still to come of it kept too. Every folder
// is then unpacked once, whatever order the members are asked for in (within
// the places the cache has to keep them). The places: files without a name
// on the disk (the scratch folder, then the destination's folder), then
// memory within the budget. A place that refuses bytes never fails the
// unpacking under way: the next place takes them.
#include <algorithm>

#include "installer/cab_cache_internal.h"

namespace lodrin4::cab {

// Appends bytes of a kept member to place d on the disk; false when the place
// refuses them (full, or failing), which is then not used again.
// Under diskMu.
bool WriteToDiskLocked(CabCache::Impl& cache, int d, CabSet::Kept& kept, std::string_view bytes) {
    CabCache::Impl::Disk& disk = cache.disks[static_cast<size_t>(d)];
    if (disk.refused || !disk.file) return false;
    bool taken = false;
    try {
        taken = disk.file->WriteAt(disk.end, bytes);
    } catch (...) {
    }
    if (!taken) {
        disk.refused = true;
        return false;
    }
    const int64_t n = static_cast<int64_t>(bytes.size());
    const CabSet::Piece* last = kept.pieces.empty() ? nullptr : &kept.pieces.back();
    if (!last || last->disk != d || last->offset + last->length != disk.end) kept.pieces.push_back({d, disk.end, 0});
    kept.pieces.back().length += n;
    disk.end += n;
    return true;
}

namespace {

bool WriteToDisk(CabCache::Impl& cache, int d, CabSet::Kept& kept, std::string_view bytes) {
    std::lock_guard<std::mutex> lock(cache.diskMu);
    return WriteToDiskLocked(cache, d, kept, bytes);
}

// Where a member passed over goes: to the first place on the disk that takes
// its bytes and, when none is left, to memory for the rest of it, within the
// budget; past that the rest is let go and the member is not kept. The disk
// comes first: the system's cache holds the bytes at less cost than pages of
// this process faulted in for them, and this process's memory stays small.
// It never fails: a refusal here must not become an error of the unpacking
// under way.
class SpillSink final : public Sink {
public:
    SpillSink(CabCache::Impl& cache, CabSet::Kept& kept, const std::string& destFolder, int64_t length)
        : cache_(cache), kept_(kept), destFolder_(destFolder), left_(length) {}

    void Write(const char* p, size_t n) override {
        try {
            Place(std::string_view(p, n));
        } catch (...) {
            Drop();
        }
        left_ -= static_cast<int64_t>(n);
    }
    bool Dropped() const { return dropped_; }
    bool OnDisk() const {
        return std::any_of(kept_.pieces.begin(), kept_.pieces.end(), [](const CabSet::Piece& q) { return q.disk >= 0; });
    }

private:
    void Place(std::string_view bytes) {
        while (!dropped_ && !inMemory_) {
            const int d = cache_.UsableDisk(destFolder_);
            if (d < 0) {
                if (cache_.spillBytes + static_cast<uint64_t>(left_) > cache_.budget) return Drop();
                inMemory_ = true;
                kept_.pieces.push_back({-1, 0, 0});
                break;
            }
            if (!WriteToDisk(cache_, d, kept_, bytes)) continue;   // the next place takes the rest
            cache_.stats.diskBytes += static_cast<int64_t>(bytes.size());
            return;
        }
        if (dropped_) return;
        kept_.bytes.append(bytes.data(), bytes.size());
        kept_.pieces.back().length += static_cast<int64_t>(bytes.size());
    }
    void Drop() {
        dropped_ = true;
        kept_ = CabSet::Kept();
    }

    CabCache::Impl& cache_;
    CabSet::Kept& kept_;
    const std::string& destFolder_;
    int64_t left_;
    bool inMemory_ = false;
    bool dropped_ = false;
};

// Keeps member k, unpacked into sink's place, when the sink kept it whole.
void KeepFrom(CabCache::Impl& cache, CabSet& set, size_t k, const SpillSink& sink, CabSet::Kept& kept) {
    if (sink.Dropped()) return;
    if (sink.OnDisk()) {
        ++cache.stats.spilledToDisk;
    } else {
        ++cache.stats.spilled;
    }
    cache.Hold(kept.bytes.size());
    set.spill.emplace(k, std::move(kept));
}

}  // namespace

// The members of `folder` that lie wholly within [from, to) and are worth
// keeping and not kept yet, in the folder's order (of members that overlap,
// a damaged list, the first).
std::vector<size_t> Ahead(const CabSet& set, const CabCache::Impl& cache, int folder, uint64_t from, uint64_t to) {
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const CabSet::Member& m = set.members[k];
        if (m.folder != folder || m.length == 0 || m.offset < from) continue;
        if (uint64_t(m.offset) + m.length > to || set.spill.count(k) || !cache.Wanted(set, k)) continue;
        if (cache.planned.count({&set, k})) continue;   // a thread of its folder's own unpacks it
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) { return set.members[a].offset < set.members[b].offset; });
    std::vector<size_t> out;
    uint64_t at = from;
    for (size_t k : way) {
        const CabSet::Member& m = set.members[k];
        if (m.offset < at) continue;
        out.push_back(k);
        at = uint64_t(m.offset) + m.length;
    }
    return out;
}

// Unpacks the members given (in the folder's order, from the cursor on) and
// keeps them, as far as there is room for them.
void KeepMembers(CabSet& set, Cursor& c, const std::vector<size_t>& way, CabCache::Impl& cache,
                 const std::string& destFolder) {
    for (size_t k : way) {
        const CabSet::Member& m = set.members[k];
        if (cache.UsableDisk(destFolder) < 0 && cache.spillBytes + m.length > cache.budget) continue;
        CabSet::Kept kept;
        SpillSink sink(cache, kept, destFolder, m.length);
        if (!Unpack(set, c, k, sink, cache.stats)) return;   // the archive's fault: its request meets it too
        KeepFrom(cache, set, k, sink, kept);
    }
}

// Before member i is unpacked by cursor c: keeps the members that unpacking it
// passes over and that are still to come.
void KeepOnTheWay(CabSet& set, Cursor& c, size_t i, CabCache::Impl& cache, const std::string& destFolder) {
    const CabSet::Member& target = set.members[i];
    const uint32_t from = GoesOnTo(c, target) ? c.offset : 0;
    KeepMembers(set, c, Ahead(set, cache, target.folder, from, target.offset), cache, destFolder);
}

// Writes a kept member to the output.
void WriteKept(CabCache::Impl& cache, const CabSet::Kept& kept, plat::FileWriter& out) {
    static thread_local std::string buf(size_t(1) << 16, '\0');   // one buffer for every member
    int64_t inMemory = 0;
    for (const CabSet::Piece& piece : kept.pieces) {
        if (piece.disk < 0) {
            out.Write(kept.bytes.data() + inMemory, static_cast<size_t>(piece.length));
            inMemory += piece.length;
            continue;
        }
        for (int64_t done = 0; done < piece.length;) {
            const size_t want =
                static_cast<size_t>(std::min<int64_t>(piece.length - done, static_cast<int64_t>(buf.size())));
            size_t got = 0;
            {
                std::lock_guard<std::mutex> lock(cache.diskMu);
                got = cache.disks[static_cast<size_t>(piece.disk)].file->ReadAt(piece.offset + done, buf.data(), want);
            }
            if (got != want) plat::Raise(plat::errDeviceIO);
            out.Write(buf.data(), got);
            done += static_cast<int64_t>(got);
        }
    }
}

// A member unpacked ahead that the request is not for: kept as a member
// passed over is, while it is still to come and there is room for it.
void KeepWhatWasAhead(CabCache::Impl& cache, CabCache::Impl::Unpacked& u, const std::string& destFolder) {
    CabSet& set = *u.set;
    if (!cache.Wanted(set, u.member) || set.spill.count(u.member)) return;
    CabSet::Kept kept;
    SpillSink sink(cache, kept, destFolder, static_cast<int64_t>(u.bytes.size()));
    for (size_t at = 0; at < u.bytes.size(); at += 65536)
        sink.Write(u.bytes.data() + at, std::min<size_t>(65536, u.bytes.size() - at));
    KeepFrom(cache, set, u.member, sink, kept);
}

}  // namespace lodrin4::cab
