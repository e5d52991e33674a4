// A folder of MS-ZIP blocks unpacked with ISA-L's inflate, front to back.
//
// Each block of such a folder holds "CK" and one deflate stream that unpacks
// to a frame of at most 32 kB; a stream may reach back into the frame before
// it. libmspack unpacks every frame into the start of one window of 32 kB, so
// a stream reaches back into that window as it stands: the frame before, and
// after a short frame what lay behind it. ISA-L's inflate is given the same
// window as its dictionary, so both read alike what they both read at all;
// it unpacks several times as fast as libmspack, and about three times as
// fast as zlib (inflating is the larger part of a folder's unpacking). Each
// block is checked as it is read, as BlockCheck checks those of the other
// folders (its checksum where it has one, its signature, its sizes), and its
// stream must end within it: from a block that fails, nothing more comes of
// the folder. A frame is as long as
// its stream unpacks to, as libmspack counts it, whatever the header says.
//
//     MsZipFolder f(archive, table.folders[k], table.dataReserve, &bytesRead);
//     f.Skip(member.offset);          // the members before it
//     f.Give(member.length, sink);    // the member's bytes
//
// Used by one thread at a time, the one that holds its cursor; it reads the
// archive through the reader it is given (FileReader::ReadAt, which any
// thread may call) and touches nothing else.
#pragma once
#include <isa-l/igzip_lib.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "installer/cab_blocks.h"
#include "installer/cab_sink.h"
#include "platform/files.h"

namespace lodrin4::cab {

class MsZipFolder {
public:
    // The folder whose blocks `blocks` says, in the archive read through
    // `archive` (which outlives this). Every byte read counts in `bytesRead`
    // (unless null).
    MsZipFolder(plat::FileReader& archive, const FolderBlocks& blocks, size_t dataReserve,
                std::atomic<int64_t>* bytesRead);
    ~MsZipFolder();
    MsZipFolder(const MsZipFolder&) = delete;
    MsZipFolder& operator=(const MsZipFolder&) = delete;

    // The folder's unpacked bytes given or passed over so far.
    uint64_t Position() const { return position_; }
    // Passes over the next n bytes, or hands them to the sink. False when
    // the folder does not hold them whole (a block that cannot be read or
    // does not unpack as its header says, no block left, the sink refused
    // them, `stop` set before a block): nothing more is had from it then.
    bool Skip(uint64_t n, const std::atomic<bool>* stop = nullptr) { return Take(n, nullptr, stop); }
    bool Give(uint64_t n, Sink& sink, const std::atomic<bool>* stop = nullptr) { return Take(n, &sink, stop); }

private:
    bool Take(uint64_t n, Sink* sink, const std::atomic<bool>* stop);
    // Unpacks the next block into the window; false when it fails.
    bool NextFrame();

    plat::FileReader& archive_;
    std::atomic<int64_t>* bytesRead_;
    const size_t dataReserve_;
    uint64_t next_;      // where the next block lies in the archive
    uint32_t left_;      // blocks not yet unpacked
    bool failed_ = false;
    bool framed_ = false;   // a frame was unpacked: the window is the next one's dictionary

    inflate_state inflater_{};
    std::vector<unsigned char> window_;   // the last frame at its start, as libmspack keeps it
    size_t frameLength_ = 0;              // bytes of the window the last frame filled
    size_t frameGiven_ = 0;               // of those, given or passed over
    uint64_t position_ = 0;

    Stretches stretch_{1, size_t(256) << 10};   // several blocks read at once
};

}  // namespace lodrin4::cab
