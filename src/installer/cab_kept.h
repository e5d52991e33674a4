// The members passed over and kept until they are asked for: on the places on
// the disk (Places: the scratch folder, then the destination's folder while
// its disk keeps what the chapters still need), then in memory within the
// budget; past that a member is not kept, and its folder is unpacked again
// from its start when it is asked for. A place that refuses bytes never fails
// the unpacking under way: the next place takes them. What a member took is
// given back once its last request is served.
//
//     KeptMembers kept(places, budget);
//     kept.KeepUnpacking(set, cursor, {3, 4}, onDisk, starts);   // passed over on the way to 5
//     if (const Kept* k = kept.Find(set, 3)) kept.WriteTo(*k, out);
//     kept.GiveBack(set, 3);
//
// The run's thread alone.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "installer/cab_archive.h"
#include "installer/cab_cursor.h"
#include "installer/cab_places.h"
#include "platform/files.h"

namespace lodrin4::cab {

class KeptMembers {
public:
    KeptMembers(Places& places, size_t budget) : places_(places), budget_(budget) {}

    const Kept* Find(const CabSet& set, size_t k) const;
    bool Has(const CabSet& set, size_t k) const { return Find(set, k) != nullptr; }
    // Bytes memory may still take.
    int64_t MemoryRoom() const { return static_cast<int64_t>(budget_) - memory_; }

    // Unpacks the members given (in the folder's order, from the cursor on)
    // and keeps them as far as there is room: on the places first when
    // `onDisk`, then in memory. Stops at the first that cannot be unpacked
    // (the archive's fault: its request meets it too).
    void KeepUnpacking(CabSet& set, Cursor& c, const std::vector<size_t>& way, bool onDisk, FolderStarts& starts);
    // Keeps a member's bytes at hand (unpacked ahead), as far as there is room.
    void KeepBytes(CabSet& set, size_t k, std::string_view bytes, bool onDisk);
    // Keeps a member a folder's thread put on the places.
    void Take(CabSet& set, size_t k, Kept kept);
    // Writes a member kept to the output; 57 when its bytes cannot be read back.
    void WriteTo(const Kept& kept, plat::FileWriter& out);
    // A writer of destPath whose bytes are the member's own file (Places::
    // Publish); nothing when the member is not wholly in one.
    std::unique_ptr<plat::FileWriter> Publish(const Kept& kept, const std::string& destPath) {
        return places_.Publish(kept, destPath);
    }
    // Gives back what the member took.
    void GiveBack(const CabSet& set, size_t k);
    // Drops every member (the places are cleared by their owner).
    void Clear();

    struct Counts {
        int64_t inMemory = 0;   // members kept in memory alone
        int64_t onDisk = 0;     // members kept on the disk (partly, at least)
        int64_t heldPeak = 0;   // most bytes in memory at one time
    };
    const Counts& GetCounts() const { return counts_; }

private:
    using Key = std::pair<const CabSet*, size_t>;
    void Add(CabSet& set, size_t k, Kept kept);
    void Memory(int64_t delta);

    Places& places_;
    const size_t budget_;
    std::map<Key, Kept> kept_;
    int64_t memory_ = 0;
    Counts counts_;
};

}  // namespace lodrin4::cab
