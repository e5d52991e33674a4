// The bitmap reader: every offset and size is checked against the bytes read.
#include "bitmap.h"

namespace bmp2jpg {

namespace {

// Little-endian: bytes 0x36 0x04 give 0x0436 = 1078.
uint32_t U16(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

bool Fail(std::string& error, const char* why) {
    error = why;
    return false;
}

}  // namespace

bool ReadBitmap(const std::string& b, Image& image, std::string& error) {
    // 14 bytes of file header and at least the 40-byte info header, so every fixed field read
    // below, up to the colour count at 46, is inside the string.
    if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') return Fail(error, "not a bitmap file");
    const uint64_t dataOffset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    if (headerSize < 40 || 14 + uint64_t(headerSize) > b.size()) return Fail(error, "unsupported bitmap header");
    const int32_t width = int32_t(U32(b, 18));
    const int32_t rawHeight = int32_t(U32(b, 22));
    const uint32_t planes = U16(b, 26);
    const uint32_t bits = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    uint32_t colours = U32(b, 46);
    if (planes != 1) return Fail(error, "unsupported bitmap planes");
    if (compression != 0) return Fail(error, "compressed bitmaps are not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(error, "unsupported bits per pixel");
    // Its negation would overflow, so no height can be taken from it.
    if (rawHeight == INT32_MIN) return Fail(error, "bad bitmap size");
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(width) * uint64_t(height) > kMaxPixels)
        return Fail(error, "bad bitmap size");

    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        // A count of 0, or more than the bits can index, means the full table: 8 bits give 256
        // entries, 1024 bytes.
        if (colours == 0 || colours > most) colours = most;
        const uint64_t at = 14 + uint64_t(headerSize);
        if (at + uint64_t(colours) * 4 > b.size()) return Fail(error, "colour table cut short");
        for (uint32_t i = 0; i < colours; ++i) palette.push_back(U32(b, size_t(at + i * 4)));
    }
    // Rows are padded to whole 4-byte words: 3 pixels of 24 bits are 72 bits, rounded up to 96, a
    // stride of 12 bytes.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    // The offset is checked first so that the subtraction cannot wrap.
    if (dataOffset > b.size() || stride * uint64_t(height) > b.size() - dataOffset)
        return Fail(error, "pixel data cut short");

    image.width = width;
    image.height = height;
    image.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    for (int32_t y = 0; y < height; ++y) {
        // Without a negative height the file stores the bottom row first, so image row 0 comes
        // from the file's last row.
        const size_t row = size_t(dataOffset + stride * uint64_t(topDown ? y : height - 1 - y));
        uint8_t* out = &image.rgb[size_t(y) * size_t(width) * 3];
        for (int32_t x = 0; x < width; ++x, out += 3) {
            uint32_t bgr = 0;
            if (bits == 24 || bits == 32) {
                const size_t p = row + size_t(x) * (bits / 8);
                bgr = uint32_t(uint8_t(b[p])) | uint32_t(uint8_t(b[p + 1])) << 8 | uint32_t(uint8_t(b[p + 2])) << 16;
            } else {
                const size_t bit = size_t(x) * bits;
                const uint8_t byte = uint8_t(b[row + bit / 8]);
                // The leftmost pixel sits in the high bits: at 4 bits, pixel 1 starts at bit 4 of
                // the row and is shifted by 8 - 4 - 4 = 0, giving the low nibble.
                const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                bgr = index < palette.size() ? palette[index] : 0;  // an index past the table is black
            }
            // Blue is the first byte in the file and so the low byte of bgr; red goes out first.
            out[0] = uint8_t(bgr >> 16);
            out[1] = uint8_t(bgr >> 8);
            out[2] = uint8_t(bgr);
        }
    }
    return true;
}

}  // namespace bmp2jpg
