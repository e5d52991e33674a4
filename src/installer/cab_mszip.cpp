#include "installer/cab_mszip.h"

#include <algorithm>

namespace lodrin4::cab {

MsZipFolder::MsZipFolder(plat::FileReader& archive, const FolderBlocks& blocks, size_t dataReserve,
                         std::atomic<int64_t>* bytesRead)
    : archive_(archive),
      bytesRead_(bytesRead),
      dataReserve_(dataReserve),
      next_(blocks.first),
      left_(blocks.count),
      window_(kMsZipFrame, 0) {
    // Raw deflate: the blocks carry no zlib header of their own.
    zReady_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK;
    failed_ = !zReady_;
}

MsZipFolder::~MsZipFolder() {
    if (zReady_) inflateEnd(&z_);
}

bool MsZipFolder::NextFrame() {
    if (left_ == 0) return false;
    --left_;
    const unsigned char* head = stretch_.Bytes(archive_, next_, 8, bytesRead_);
    if (!head) return false;
    const BlockHeader h = ReadBlockHeader(head);
    const uint64_t at = next_ + 8 + dataReserve_;
    const unsigned char* data = stretch_.Bytes(archive_, at, h.packed, bytesRead_);
    // The block as the archive's record of it says it must be: the checks
    // BlockCheck makes of the other folders.
    if (!data || !BlockAsRecorded(kMsZipPacking, h, data)) return false;
    next_ = at + h.packed;

    if (inflateReset(&z_) != Z_OK) return false;
    if (framed_ && inflateSetDictionary(&z_, window_.data(), static_cast<uInt>(window_.size())) != Z_OK) return false;
    z_.next_in = const_cast<Bytef*>(data + 2);
    z_.avail_in = h.packed - 2u;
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
