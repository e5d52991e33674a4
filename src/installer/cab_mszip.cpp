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
      window_(kMsZipFrame, 0) {}

MsZipFolder::~MsZipFolder() = default;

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

    // Raw deflate: the blocks carry no header of their own. The dictionary
    // is copied into the inflater's own history before the frame is
    // unpacked over it.
    isal_inflate_init(&inflater_);
    inflater_.crc_flag = ISAL_DEFLATE;
    if (framed_ && isal_inflate_set_dict(&inflater_, window_.data(), static_cast<uint32_t>(window_.size())) != COMP_OK)
        return false;
    inflater_.next_in = const_cast<uint8_t*>(data + 2);
    inflater_.avail_in = h.packed - 2u;
    inflater_.next_out = window_.data();
    inflater_.avail_out = static_cast<uint32_t>(window_.size());
    // The stream must end within the block (a frame that would unpack past
    // the window does not end there); bytes after its end are passed over.
    // The frame is what it unpacks to: libmspack, too, takes the frame's
    // length from the stream, not from the header.
    if (isal_inflate(&inflater_) != ISAL_DECOMP_OK || inflater_.block_state != ISAL_BLOCK_FINISH) return false;
    const size_t got = window_.size() - inflater_.avail_out;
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
