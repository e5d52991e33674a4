// The screen picture: the palette rule of a capture, the picture of the
// primary screen, and its Windows bitmap file in 24 and 8 bits per pixel.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "trace/printscreen.h"
#include "support/scripted_ui.h"

namespace {

uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint32_t U16(const std::string& b, size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8; }

trace::ScreenGrab Grab(int32_t w, int32_t h, std::vector<uint32_t> rgb) {
    trace::ScreenGrab g;
    g.width = w;
    g.height = h;
    g.rgb = std::move(rgb);
    return g;
}

std::vector<uint32_t> Greys() {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 256; ++i) p.push_back(i << 16 | i << 8 | i);
    return p;
}

}  // namespace

// The system palette only on a palette device of exactly 256 colours.
TEST(Printscreen, CapturePaletteRule) {
    struct Case {
        int32_t rasterCaps, sizePalette;
        bool palette;
    };
    const std::vector<Case> cases = {
        {trace::RC_PALETTE, 256, true},
        {trace::RC_PALETTE | 0x8, 256, true},
        {trace::RC_PALETTE, 16, false},
        {trace::RC_PALETTE, 0, false},
        {0, 256, false},
        {0x7EFF, 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rasterCaps) + "/" + std::to_string(c.sizePalette));
        const auto p = trace::CapturePalette(c.rasterCaps, c.sizePalette, Greys());
        EXPECT_EQ(p.size(), c.palette ? 256u : 0u);
        if (c.palette) {
            EXPECT_EQ(p[200], 0xC8C8C8u);
        }
    }
    // Entries the device did not give stay black.
    const auto shortPalette = trace::CapturePalette(trace::RC_PALETTE, 256, {0x112233});
    ASSERT_EQ(shortPalette.size(), 256u);
    EXPECT_EQ(shortPalette[0], 0x112233u);
    EXPECT_EQ(shortPalette[255], 0u);
}

// The whole primary screen: its size in pixels from the interface's twips.
TEST(Printscreen, PictureOfScreenAsksForTheScreenSize) {
    testutil::ScriptedUi ui;
    ui.screenW = 1280 * 15;
    ui.screenH = 1024 * 15 + 7;  // the remainder is dropped
    std::vector<std::pair<int32_t, int32_t>> asked;
    auto grab = [&](int32_t w, int32_t h) -> std::optional<trace::ScreenGrab> {
        asked.emplace_back(w, h);
        return Grab(2, 1, {0x010203, 0x040506});
    };
    trace::Picture p = trace::PictureOfScreen(ui, grab);
    EXPECT_EQ(asked, (std::vector<std::pair<int32_t, int32_t>>{{1280, 1024}}));
    EXPECT_TRUE(p.HasHandle());
    EXPECT_FALSE(p.HasPalette());
    EXPECT_EQ(p.rgb, (std::vector<uint32_t>{0x010203, 0x040506}));
    // A display that cannot be captured gives a picture without a handle.
    EXPECT_FALSE(trace::PictureOfScreen(ui, [](int32_t, int32_t) { return std::optional<trace::ScreenGrab>(); }).HasHandle());
    EXPECT_FALSE(trace::PictureOfScreen(ui, nullptr).HasHandle());
    EXPECT_TRUE(trace::BitmapFileBytes(trace::Picture()).empty());
}

TEST(Printscreen, TrueColourBitmapFile) {
    // 3 x 2 pixels: rows of 9 bytes padded to 12, stored bottom-up as blue, green, red.
    const trace::Picture p = trace::PictureFromGrab(Grab(3, 2, {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000000}));
    const std::string b = trace::BitmapFileBytes(p);
    ASSERT_EQ(b.size(), 14u + 40u + 24u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 54u);  // pixel data offset
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 3u);
    EXPECT_EQ(U32(b, 22), 2u);   // positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1u);
    EXPECT_EQ(U16(b, 28), 24u);
    EXPECT_EQ(U32(b, 30), 0u);   // uncompressed
    EXPECT_EQ(U32(b, 34), 24u);  // image size
    EXPECT_EQ(U32(b, 46), 0u);   // no colour table
    EXPECT_EQ(b.substr(54), std::string("\xCC\xBB\xAA\xFF\xEE\xDD\x00\x00\x00\x00\x00\x00"
                                        "\x33\x22\x11\x66\x55\x44\x99\x88\x77\x00\x00\x00",
                                        24));
}

// On a palette device the picture carries the system palette: 8 bits per
// pixel, each pixel the index of its nearest palette colour.
TEST(Printscreen, PaletteBitmapFile) {
    trace::ScreenGrab g = Grab(5, 1, {0x000000, 0xFFFFFF, 0x808080, 0x7F8081, 0x0A0B0C});
    g.rasterCaps = trace::RC_PALETTE;
    g.sizePalette = 256;
    g.systemPalette = Greys();
    const trace::Picture p = trace::PictureFromGrab(g);
    ASSERT_TRUE(p.HasPalette());
    EXPECT_EQ(p.indexes, (std::vector<uint8_t>{0, 255, 128, 128, 11}));
    const std::string b = trace::BitmapFileBytes(p);
    ASSERT_EQ(b.size(), 14u + 40u + 1024u + 8u);
    EXPECT_EQ(U32(b, 10), 14u + 40u + 1024u);
    EXPECT_EQ(U16(b, 28), 8u);
    EXPECT_EQ(U32(b, 46), 256u);
    EXPECT_EQ(U32(b, 54 + 4 * 200), 0x00C8C8C8u);  // blue, green, red, 0
    EXPECT_EQ(b.substr(54 + 1024), std::string("\x00\xFF\x80\x80\x0B\x00\x00\x00", 8));
}

// A grab with fewer pixels than its size says, or no size, makes no picture.
TEST(Printscreen, BrokenGrabMakesNoPicture) {
    EXPECT_FALSE(trace::PictureFromGrab(Grab(4, 4, {1, 2, 3})).HasHandle());
    EXPECT_FALSE(trace::PictureFromGrab(Grab(0, 4, {})).HasHandle());
    EXPECT_FALSE(trace::PictureFromGrab(Grab(-2, 4, {1, 2})).HasHandle());
}
