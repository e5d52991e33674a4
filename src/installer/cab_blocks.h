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
// (An MS-ZIP folder of a one-part cabinet is inflated with zlib, which checks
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

class BlockCheck {
public:
    // Nothing checked: every block counts as sound (a cabinet of several
    // parts, whose folders go on from one part into the next).
    BlockCheck() = default;
    // The folders of the one-part cabinet read through `archive`, which has
    // `folders` of them (as libmspack counted): their table is read now.
    // Where it cannot be read, or counts other folders, nothing is checked.
    BlockCheck(std::unique_ptr<plat::FileReader> archive, size_t folders);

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
    // The n bytes of the archive at `at`, from a window read ahead; null when
    // the archive does not hold them all.
    const unsigned char* Bytes(uint64_t at, size_t n);

    // A stretch of the archive read in one go: the blocks of a folder follow
    // each other, so one read serves several of them. A few at a time, for
    // folders asked for in turn; the one used longest ago is read anew.
    struct Window {
        uint64_t at = 0;
        size_t length = 0;
        uint64_t lastUse = 0;
        std::vector<unsigned char> bytes;
    };

    std::unique_ptr<plat::FileReader> archive_;   // null: nothing is checked
    std::vector<Folder> folders_;
    size_t dataReserve_ = 0;   // bytes each block's header keeps for the archive's maker
    std::vector<Window> windows_;
    uint64_t clock_ = 0;
};

// The checksum of a block as the cabinet format computes it: the block's
// data and the two sizes of its header (its bytes 4 to 7).
uint32_t BlockChecksum(const char* data, size_t n, const unsigned char sizes[4]);

}  // namespace lodrin4::cab
