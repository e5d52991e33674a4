/*
 * Checks the data blocks of a one-part cabinet using the archive's own header, without libmspack.
 * ReadFolderTable walks the cabinet header to each folder's entry. BlockCheck keeps, for each
 * folder, where its next unread block lies and how many unpacked bytes are sound so far. SoundUpTo
 * advances that through ReadNext only as far as a request needs. Block headers and data are
 * fetched through Stretches, whose few windows let blocks that follow each other share one read.
 */
#include "installer/cab_blocks.h"

#include <algorithm>
#include <cstring>

namespace lodrin4::cab {

namespace {

// Flags in the cabinet header's field at offset 30: a previous part, a next part, and reserve
// sizes after the fixed header.
constexpr uint16_t kHasPrevious = 0x0001, kHasNext = 0x0002, kHasReserve = 0x0004;

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The words of the bytes XORed, the last one to three bytes taken high byte first.
uint32_t Xor(const unsigned char* p, size_t n, uint32_t sum) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) sum ^= Le32(p + i);
    uint32_t rest = 0;
    // Leftover bytes a, b, c give rest = a<<16 | b<<8 | c; two leftover bytes give a<<8 | b; one
    // gives a. The result of one call seeds the next, so several stretches chain into one
    // checksum.
    switch (n - i) {
        case 3:
            rest |= uint32_t(p[i++]) << 16;
            [[fallthrough]];
        case 2:
            rest |= uint32_t(p[i++]) << 8;
            [[fallthrough]];
        case 1:
            rest |= p[i];
            break;
        default:
            break;
    }
    return sum ^ rest;
}

// Exactly n bytes at the offset, or false.
bool ReadExactly(plat::FileReader& r, uint64_t at, void* to, size_t n) {
    try {
        return r.ReadAt(static_cast<int64_t>(at), static_cast<char*>(to), n) == n;
    } catch (...) {
        return false;
    }
}

// The end of a string stored without its length (at most 256 bytes and its
// end), from `at`; 0 when there is none.
uint64_t AfterString(plat::FileReader& r, uint64_t at) {
    unsigned char b[257];
    const int64_t size = r.Size();
    // At most 257 bytes are read, fewer near the archive's end. A start at or past the end yields
    // 0, and so does a string whose zero byte is not among them; a found end is always at least
    // at+1, so 0 cannot be mistaken for one.
    const size_t n = static_cast<size_t>(std::min<int64_t>(sizeof b, size - static_cast<int64_t>(at)));
    if (static_cast<int64_t>(at) >= size || !ReadExactly(r, at, b, n)) return 0;
    const void* end = std::memchr(b, 0, n);
    return end ? at + static_cast<uint64_t>(static_cast<const unsigned char*>(end) - b) + 1 : 0;
}

}  // namespace

BlockHeader ReadBlockHeader(const unsigned char* head) {
    BlockHeader h;
    h.sum = Le32(head);
    h.packed = Le16(head + 4);
    h.unpacked = Le16(head + 6);
    // The raw size bytes 4..7 are kept as stored because the checksum covers them.
    std::memcpy(h.sizes, head + 4, sizeof h.sizes);
    return h;
}

bool BlockAsRecorded(uint16_t packing, const BlockHeader& h, const unsigned char* data) {
    // The checksum: the block's data and the two sizes of its header.
    if (h.sum != 0 && Xor(h.sizes, 4, Xor(data, h.packed, 0)) != h.sum) return false;
    if (h.packed == 0 || h.unpacked == 0) return false;
    if (packing == kStoredPacking && h.packed != h.unpacked) return false;
    if (packing == kMsZipPacking && (h.unpacked > kMsZipFrame || h.packed < 2 || data[0] != 'C' || data[1] != 'K'))
        return false;
    return true;
}

const unsigned char* Stretches::Bytes(plat::FileReader& archive, uint64_t at, size_t n,
                                      std::atomic<int64_t>* bytesRead) {
    for (Window& w : windows_) {
        // A window serves only a range that lies whole in it; a range that only partly overlaps is
        // read afresh.
        if (at >= w.at && at + n <= w.at + w.length) {
            w.lastUse = ++clock_;
            return w.bytes.data() + (at - w.at);
        }
    }
    Window* w = nullptr;
    if (windows_.size() < most_) {
        w = &windows_.emplace_back();
    } else {
        // When every window is in use, the one with the smallest lastUse is reused.
        w = &windows_.front();
        for (Window& o : windows_)
            if (o.lastUse < w->lastUse) w = &o;
    }
    // A window is at least bytes_ long, and longer when one request needs more.
    w->bytes.resize(std::max(bytes_, n));
    w->at = at;
    w->lastUse = ++clock_;
    // length stays 0 until the read succeeds, so a window whose read threw matches no later
    // request of one byte or more.
    w->length = 0;
    try {
        w->length = archive.ReadAt(static_cast<int64_t>(at), reinterpret_cast<char*>(w->bytes.data()), w->bytes.size());
    } catch (...) {
        return nullptr;
    }
    if (bytesRead) bytesRead->fetch_add(static_cast<int64_t>(w->length), std::memory_order_relaxed);
    // On a short read at the archive's end, the window keeps what it got, but this request fails.
    return w->length >= n ? w->bytes.data() : nullptr;
}

std::optional<FolderTable> ReadFolderTable(plat::FileReader& archive, size_t folders) {
    unsigned char head[40];
    if (!ReadExactly(archive, 0, head, 36) || std::memcmp(head, "MSCF", 4) != 0) return std::nullopt;
    const uint16_t flags = Le16(head + 30);
    // The header's folder count must equal libmspack's, or there is no table and nothing is
    // checked.
    if (Le16(head + 26) != folders) return std::nullopt;
    FolderTable table;
    uint64_t at = 36;
    size_t folderReserve = 0;
    if (flags & kHasReserve) {
        if (!ReadExactly(archive, 36, head + 36, 4)) return std::nullopt;
        folderReserve = head[38];
        table.dataReserve = head[39];
        // With reserves, the header reserve (le16 at 36) is skipped; the folder and data reserve
        // sizes are one byte each, at 38 and 39.
        at = 40 + Le16(head + 36);
    }
    for (uint16_t f : {kHasPrevious, kHasNext}) {
        if (!(flags & f)) continue;
        // Each neighbouring part adds two zero-ended strings, skipped in turn; one that cannot be
        // read sets at to 0 and ends the loop.
        for (int s = 0; s < 2 && at; ++s) at = AfterString(archive, at);
        if (!at) return std::nullopt;
    }
    table.folders.resize(folders);
    for (FolderBlocks& f : table.folders) {
        unsigned char entry[8];
        if (!ReadExactly(archive, at, entry, 8)) return std::nullopt;
        f.first = Le32(entry);
        f.count = Le16(entry + 4);
        // Only the low four bits give the packing compared with kStoredPacking and kMsZipPacking.
        f.packing = Le16(entry + 6) & 0x000F;
        at += 8 + folderReserve;
    }
    return table;
}

BlockCheck::BlockCheck(std::unique_ptr<plat::FileReader> archive, size_t folders) {
    if (!archive) return;
    const std::optional<FolderTable> table = ReadFolderTable(*archive, folders);
    // The reader is kept only with a table; otherwise it is dropped, archive_ stays null, and
    // every SoundUpTo answers true.
    if (table) *this = BlockCheck(std::move(archive), *table);
}

BlockCheck::BlockCheck(std::unique_ptr<plat::FileReader> archive, const FolderTable& table) {
    if (!archive) return;
    dataReserve_ = table.dataReserve;
    for (const FolderBlocks& b : table.folders) {
        Folder f;
        f.next = b.first;
        f.left = b.count;
        f.packing = b.packing;
        folders_.push_back(f);
    }
    archive_ = std::move(archive);
}

bool BlockCheck::ReadNext(Folder& f) {
    if (f.left == 0) return false;
    // The count drops before the read, so a block that fails is not counted again.
    --f.left;
    const unsigned char* head = stretches_.Bytes(*archive_, f.next, 8);
    if (!head) return false;
    const BlockHeader h = ReadBlockHeader(head);
    // The data follows the 8-byte header and the per-block reserve: for example, next 1000 and
    // reserve 4 put the data at 1012.
    const uint64_t data = f.next + 8 + dataReserve_;
    // Header, reserve and data in one window where they lie whole in it.
    const unsigned char* bytes = stretches_.Bytes(*archive_, data, h.packed);
    if (!bytes || !BlockAsRecorded(f.packing, h, bytes)) return false;
    f.next = data + h.packed;
    f.sound += h.unpacked;
    return true;
}

bool BlockCheck::SoundUpTo(int folder, uint64_t end) {
    if (!archive_) return true;
    if (folder < 0 || static_cast<size_t>(folder) >= folders_.size()) return false;
    Folder& f = folders_[static_cast<size_t>(folder)];
    while (f.sound < end && !f.failed) {
        // This also fails when the folder's blocks run out before end. For example, with blocks of
        // 32768 unpacked bytes and end 40100, two blocks are read and sound becomes 65536.
        if (!ReadNext(f)) f.failed = true;
    }
    // After a failure, an end within what was already found sound still answers true.
    return end <= f.sound;
}

}  // namespace lodrin4::cab
