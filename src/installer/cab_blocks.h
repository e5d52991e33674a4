// The data blocks of a cabinet's folders, checked before they are unpacked.
//
// libmspack checks a block's checksum when it reads the block, but it does
// not keep the error for a folder stored uncompressed: asked for the next
// member, the same decompressor goes on after the damaged block, as if it
// were not there, and writes other bytes as that member's with success. An
// MS-ZIP block without its "CK" signature (and without a checksum) it does
// not refuse at all: it looks for the next signature and unpacks the blocks
// after it in that block's place. So the cache checks each block itself,
// as the archive's own record of it says it must be, before any decompressor
// is asked for bytes that lie in it or after it: a member whose bytes reach
// a block that fails, or lie after it in the same folder, is not unpacked.
// (An MS-ZIP folder of a one-part cabinet is inflated by MsZipFolder, which checks
// each block alike as it reads it: cab_mszip.h.)
//
//     BlockCheck check(files.OpenRead(archive), folderCount);
//     if (!check.SoundUpTo(member.folder, member.offset + member.length)) ...   // refused
//
// A block is sound when it lies whole in the file, its checksum (where the
// archive gives one) is right, an uncompressed block holds as many bytes as
// it unpacks to, an MS-ZIP block begins with "CK" and unpacks to 32 kB at
// most, and it unpacks to one byte or more. The blocks are read as far as
// members are asked for, each once: the check reads no more of the archive
// than unpacking does.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/files.h"

namespace lodrin4::cab {

// The archive's compression types that the cache looks at (the low four bits).
inline constexpr uint16_t kStoredPacking = 0, kMsZipPacking = 1;

// Where a folder of a one-part cabinet keeps its blocks, as the folder table
// says: the first block's place in the archive, how many follow, and how
// they are packed.
struct FolderBlocks {
    uint64_t first = 0;
    uint16_t count = 0;
    uint16_t packing = 0;
};
struct FolderTable {
    size_t dataReserve = 0;   // bytes each block's header keeps for the archive's maker
    std::vector<FolderBlocks> folders;
};
// The folder table of the one-part cabinet read through `archive`, which has
// `folders` of them (as libmspack counted); nothing where it cannot be read
// or counts other folders.
std::optional<FolderTable> ReadFolderTable(plat::FileReader& archive, size_t folders);

// What an MS-ZIP block unpacks to at most.
inline constexpr size_t kMsZipFrame = 32768;

// A data block's header (its first 8 bytes): its checksum, its packed and
// unpacked sizes, and those two as stored, which the checksum covers.
struct BlockHeader {
    uint32_t sum = 0;
    uint16_t packed = 0, unpacked = 0;
    unsigned char sizes[4] = {};
};
BlockHeader ReadBlockHeader(const unsigned char* head);
// Whether a block of a folder packed so, its packed bytes at `data`, is what
// the archive's record of it says it must be: its checksum right where it has
// one, one byte or more, a stored block of as many bytes as it unpacks to, an
// MS-ZIP block beginning with "CK" and unpacking to 32 kB at most.
bool BlockAsRecorded(uint16_t packing, const BlockHeader& h, const unsigned char* data);

// The archive read a stretch at a time, into a few windows (the one used
// longest ago read anew): the blocks of a folder follow each other, so one
// read serves several of them.
class Stretches {
public:
    Stretches(size_t windows, size_t bytes) : most_(windows), bytes_(bytes) {}
    // The n bytes of the archive at `at`; null when it does not hold them
    // all. Every byte read counts in `bytesRead` (unless null).
    const unsigned char* Bytes(plat::FileReader& archive, uint64_t at, size_t n,
                               std::atomic<int64_t>* bytesRead = nullptr);

private:
    struct Window {
        uint64_t at = 0;
        size_t length = 0;
        uint64_t lastUse = 0;
        std::vector<unsigned char> bytes;
    };
    size_t most_, bytes_;
    std::vector<Window> windows_;
    uint64_t clock_ = 0;
};

class BlockCheck {
public:
    // Nothing checked: every block counts as sound (a cabinet of several
    // parts, whose folders go on from one part into the next).
    BlockCheck() = default;
    // The folders of the one-part cabinet read through `archive`, which has
    // `folders` of them (as libmspack counted): their table is read now.
    // Where it cannot be read, or counts other folders, nothing is checked.
    BlockCheck(std::unique_ptr<plat::FileReader> archive, size_t folders);
    // The folders of the table read before, read through `archive`.
    BlockCheck(std::unique_ptr<plat::FileReader> archive, const FolderTable& table);

    // Whether the blocks of the folder are sound from its start up to `end`
    // (unpacked bytes): read and checked as far as needed. False from the
    // first block that fails on, for every end that lies after its start.
    bool SoundUpTo(int folder, uint64_t end);

private:
    struct Folder {
        uint64_t next = 0;       // where its next block unread lies in the archive
        uint32_t left = 0;       // blocks not yet read
        uint16_t packing = 0;    // the archive's compression type
        uint64_t sound = 0;      // unpacked bytes of the blocks read and sound
        bool failed = false;     // a block failed: nothing lies sound after `sound`
    };
    // Reads the next block of the folder; false when none is left or it fails.
    bool ReadNext(Folder& f);

    std::unique_ptr<plat::FileReader> archive_;   // null: nothing is checked
    std::vector<Folder> folders_;
    size_t dataReserve_ = 0;   // bytes each block's header keeps for the archive's maker
    // A few windows, for folders asked for in turn: at least a block's header and data each.
    Stretches stretches_{4, size_t(128) << 10};
};


}  // namespace lodrin4::cab
