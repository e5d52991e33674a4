#include "installer/cab_mszip.h"

#include <algorithm>
#include <cstring>

namespace lodrin4::cab {

namespace {

constexpr size_t kFrame = 32768;
// Read at once: several blocks of a folder, which follow each other.
constexpr size_t kStretch = size_t(256) << 10;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

MsZipFolder::MsZipFolder(plat::FileReader& archive, const FolderBlocks& blocks, size_t dataReserve,
                         std::atomic<int64_t>* bytesRead)
    : archive_(archive),
      bytesRead_(bytesRead),
      dataReserve_(dataReserve),
      next_(blocks.first),
      left_(blocks.count),
      window_(kFrame, 0) {
    // Raw deflate: the blocks carry no zlib header of their own.
    zReady_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    failed_ = !zReady_;
}

MsZipFolder::~MsZipFolder() {
    if (zReady_) inflateEnd(&z_);
}

const unsigned char* MsZipFolder::Bytes(uint64_t at, size_t n) {
    if (at >= stretchAt_ && at + n <= stretchAt_ + stretchLength_) return stretch_.data() + (at - stretchAt_);
    stretch_.resize(std::max(kStretch, n));
    stretchAt_ = at;
    stretchLength_ = 0;
    try {
        stretchLength_ = archive_.ReadAt(static_cast<int64_t>(at), reinterpret_cast<char*>(stretch_.data()), stretch_.size());
    } catch (...) {
        return nullptr;
    }
    if (bytesRead_) bytesRead_->fetch_add(static_cast<int64_t>(stretchLength_), std::memory_order_relaxed);
    return stretchLength_ >= n ? stretch_.data() : nullptr;
}

bool MsZipFolder::NextFrame() {
    if (left_ == 0) return false;
    --left_;
    const unsigned char* head = Bytes(next_, 8);
    if (!head) return false;
    const uint32_t sum = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    unsigned char sizes[4];
    std::memcpy(sizes, head + 4, sizeof sizes);
    const uint16_t packed = Le16(head + 4), unpacked = Le16(head + 6);
    const uint64_t at = next_ + 8 + dataReserve_;
    if (packed < 2 || unpacked == 0 || unpacked > kFrame) return false;
    const unsigned char* data = Bytes(at, packed);
    // The block as the archive's record of it says it must be (the checks
    // BlockCheck makes of the other folders): its checksum where it has one,
    // and its signature.
    if (!data || data[0] != 'C' || data[1] != 'K') return false;
    if (sum != 0 && BlockChecksum(reinterpret_cast<const char*>(data), packed, sizes) != sum) return false;
    next_ = at + packed;

    if (inflateReset(&z_) != Z_OK) return false;
    if (framed_ && inflateSetDictionary(&z_, window_.data(), static_cast<uInt>(window_.size())) != Z_OK) return false;
    z_.next_in = const_cast<Bytef*>(data + 2);
    z_.avail_in = packed - 2u;
    z_.next_out = window_.data();
    z_.avail_out = static_cast<uInt>(window_.size());
    // The stream must end within the block; bytes after its end are passed
    // over. The frame is what it unpacks to: libmspack, too, takes the
    // frame's length from the stream, not from the header.
    if (inflate(&z_, Z_FINISH) != Z_STREAM_END) return false;
    const size_t got = window_.size() - z_.avail_out;
    if (got == 0) return false;
    framed_ = true;
    frameLength_ = got;
    frameGiven_ = 0;
    return true;
}

bool MsZipFolder::Take(uint64_t n, Sink* sink, const std::atomic<bool>* stop) {
    while (n > 0) {
        if (failed_) return false;
        if (frameGiven_ == frameLength_ && ((stop && stop->load(std::memory_order_relaxed)) || !NextFrame())) {
            failed_ = true;
            return false;
        }
        const size_t step = static_cast<size_t>(std::min<uint64_t>(n, frameLength_ - frameGiven_));
        if (sink) {
            try {
                sink->Write(reinterpret_cast<const char*>(window_.data() + frameGiven_), step);
            } catch (...) {
                // The sink refused (it keeps why): as a write libmspack
                // could not make, the member fails, and where it stands is
                // no longer known.
                failed_ = true;
                return false;
            }
        }
        frameGiven_ += step;
        position_ += step;
        n -= step;
    }
    return true;
}

}  // namespace lodrin4::cab
