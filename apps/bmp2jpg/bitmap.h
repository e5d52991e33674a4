// Reading a Windows bitmap file (uncompressed, 1, 4, 8, 24 or 32 bits per
// pixel, rows bottom-up or top-down) into RGB pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bmp2jpg {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes per pixel, rows from the top
};

// The largest picture read: enough for any screen, small enough to bound memory.
inline constexpr int kMaxSide = 32768;
inline constexpr uint64_t kMaxPixels = uint64_t(1) << 27;

// The image in a bitmap file's bytes; false (and error set) when the bytes are
// no bitmap this reader takes.
bool ReadBitmap(const std::string& bytes, Image& image, std::string& error);

}  // namespace bmp2jpg
