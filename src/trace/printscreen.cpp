// The screen picture and its bitmap file.
#include "trace/printscreen.h"

#include <unordered_map>

#include "platform/ui.h"

namespace trace {

namespace {

// Little-endian writers for the bitmap headers.
void PutU16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

// Squared distance between two colours over their three 8-bit channels at bits 16, 8 and 0.
int32_t Distance(uint32_t a, uint32_t b) {
    int32_t dr = int32_t((a >> 16) & 0xFF) - int32_t((b >> 16) & 0xFF);
    int32_t dg = int32_t((a >> 8) & 0xFF) - int32_t((b >> 8) & 0xFF);
    int32_t db = int32_t(a & 0xFF) - int32_t(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// Ties keep the lowest index, and an exact match ends the search. An empty palette gives index 0.
uint8_t NearestIndex(const std::vector<uint32_t>& palette, uint32_t colour) {
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size() && bestDistance != 0; ++i) {
        int32_t d = Distance(palette[i], colour);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return uint8_t(best);
}

}  // namespace

// An indexed picture is made only when the device reports RC_PALETTE and a 256-entry palette;
// otherwise the empty result means true colour. The top byte of each entry is masked off.
std::vector<uint32_t> CapturePalette(int32_t rasterCaps, int32_t sizePalette,
                                     const std::vector<uint32_t>& systemPalette) {
    if (!(rasterCaps & RC_PALETTE) || sizePalette != 256) return {};
    // All 256 entries are asked for; entries the device did not give stay black.
    std::vector<uint32_t> p(256, 0);
    for (size_t i = 0; i < p.size() && i < systemPalette.size(); ++i) p[i] = systemPalette[i] & 0xFFFFFF;
    return p;
}

// A non-positive size, or fewer rgb values than width times height, gives an empty Picture. With a
// palette, each pixel becomes the nearest palette index. The map caches the index per distinct
// colour, so each colour is searched only once.
Picture PictureFromGrab(const ScreenGrab& grab) {
    Picture pic;
    if (grab.width <= 0 || grab.height <= 0) return pic;
    const size_t n = size_t(grab.width) * size_t(grab.height);
    if (grab.rgb.size() < n) return pic;
    pic.width = grab.width;
    pic.height = grab.height;
    pic.palette = CapturePalette(grab.rasterCaps, grab.sizePalette, grab.systemPalette);
    if (!pic.HasPalette()) {
        pic.rgb.assign(grab.rgb.begin(), grab.rgb.begin() + std::ptrdiff_t(n));
        for (auto& c : pic.rgb) c &= 0xFFFFFF;
        return pic;
    }
    pic.indexes.resize(n);
    std::unordered_map<uint32_t, uint8_t> seen;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = grab.rgb[i] & 0xFFFFFF;
        auto it = seen.find(c);
        if (it == seen.end()) it = seen.emplace(c, NearestIndex(pic.palette, c)).first;
        pic.indexes[i] = it->second;
    }
    return pic;
}

// Pixels are twips divided by twips per pixel: 19200 twips at 15 per pixel give 1280. Any
// exception while grabbing yields an empty picture.
Picture PictureOfScreen(plat::Ui& ui, const ScreenGrabber& grab) {
    try {
        const int32_t tx = ui.TwipsPerPixelX(), ty = ui.TwipsPerPixelY();
        if (tx <= 0 || ty <= 0 || !grab) return Picture();
        const int32_t width = ui.ScreenWidthTwips() / tx;
        const int32_t height = ui.ScreenHeightTwips() / ty;
        if (width <= 0 || height <= 0) return Picture();
        std::optional<ScreenGrab> g = grab(width, height);
        if (!g) return Picture();
        return PictureFromGrab(*g);
    } catch (...) {
        return Picture();
    }
}

// The file is a 14-byte file header, a 40-byte information header, a 1024-byte colour table when
// indexed, then the rows. Each row is rounded up to a multiple of 4 bytes: width 101 at 24 bits
// gives stride 304, one pad byte after 303. Empty when HasHandle() is false.
std::string BitmapFileBytes(const Picture& pic) {
    if (!pic.HasHandle()) return std::string();
    const bool indexed = pic.HasPalette();
    const uint32_t bits = indexed ? 8 : 24;
    const uint32_t stride = ((uint32_t(pic.width) * bits + 31) / 32) * 4;
    const uint32_t imageSize = stride * uint32_t(pic.height);
    const uint32_t tableSize = indexed ? 256 * 4 : 0;
    const uint32_t offset = 14 + 40 + tableSize;
    std::string s;
    s.reserve(offset + imageSize);
    // File header.
    s += "BM";
    PutU32(s, offset + imageSize);
    PutU32(s, 0);
    PutU32(s, offset);
    // Information header.
    PutU32(s, 40);
    PutU32(s, uint32_t(pic.width));
    PutU32(s, uint32_t(pic.height));  // positive: rows bottom-up
    PutU16(s, 1);
    PutU16(s, bits);
    PutU32(s, 0);  // no compression
    PutU32(s, imageSize);
    PutU32(s, 0);
    PutU32(s, 0);
    PutU32(s, indexed ? 256 : 0);
    PutU32(s, 0);
    if (indexed) {
        // Table entries are written blue, green, red, then a zero byte.
        for (uint32_t c : pic.palette) {
            s += char(c & 0xFF);
            s += char((c >> 8) & 0xFF);
            s += char((c >> 16) & 0xFF);
            s += char(0);
        }
    }
    const size_t w = size_t(pic.width);
    // Rows go out bottom row first, matching the positive height.
    for (int32_t y = pic.height - 1; y >= 0; --y) {
        const size_t row = size_t(y) * w;
        size_t written = 0;
        for (size_t x = 0; x < w; ++x) {
            if (indexed) {
                s += char(pic.indexes[row + x]);
                written += 1;
            } else {
                uint32_t c = pic.rgb[row + x];
                s += char(c & 0xFF);
                s += char((c >> 8) & 0xFF);
                s += char((c >> 16) & 0xFF);
                written += 3;
            }
        }
        // Each row is padded with zero bytes up to the stride.
        s.append(stride - written, '\0');
    }
    return s;
}

}  // namespace trace
