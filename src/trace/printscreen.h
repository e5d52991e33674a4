// The screen picture of the suite mail: what the screen gives, the picture
// made of it (true colour, or 256 colours with the screen's palette on a
// palette device) and the Windows bitmap file it is saved as.
//
// No toolkit here: the window system's part is a function that grabs the
// primary screen (the Qt one lives with the report dialog).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Ui;
}

namespace trace {

// Raster capability bit of a palette device.
inline constexpr int32_t RC_PALETTE = 0x100;

// What the window system hands over for a rectangle of the screen: its pixels
// (0xRRGGBB, rows from the top) and the device facts that decide the palette.
struct ScreenGrab {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;
    int32_t rasterCaps = 0;               // RC_PALETTE on a palette device
    int32_t sizePalette = 0;              // entries of the device's palette
    std::vector<uint32_t> systemPalette;  // the device's palette (0xRRGGBB)
};
// Grabs width x height pixels from the top left of the primary screen; no
// value when the display cannot be captured.
using ScreenGrabber = std::function<std::optional<ScreenGrab>(int32_t width, int32_t height)>;

// A picture: width x height pixels, either true colour (rgb) or palette
// indexes with their 256-entry palette. No size means no bitmap handle.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> rgb;       // true colour, rows from the top
    std::vector<uint32_t> palette;   // 256 entries for a palette picture, else empty
    std::vector<uint8_t> indexes;    // palette picture, rows from the top
    bool HasHandle() const { return width > 0 && height > 0; }
    bool HasPalette() const { return !palette.empty(); }
};

// The palette a capture carries: the device's 256 system colours when it is a
// palette device with exactly 256 entries, otherwise none (empty).
std::vector<uint32_t> CapturePalette(int32_t rasterCaps, int32_t sizePalette,
                                     const std::vector<uint32_t>& systemPalette);
// The picture of a grab: with the capture palette, each pixel becomes the
// index of its nearest palette colour.
Picture PictureFromGrab(const ScreenGrab& grab);
// The whole primary screen: its size in pixels is the screen's twips divided
// by the twips per pixel. A picture without handle when nothing was grabbed.
Picture PictureOfScreen(plat::Ui& ui, const ScreenGrabber& grab);

// The bytes of a Windows bitmap file of the picture: 24 bits per pixel, or 8
// with the 256-entry colour table; rows bottom-up, each padded to 4 bytes.
std::string BitmapFileBytes(const Picture& picture);

}  // namespace trace
