// The picture converter bmp2jpg, run as the suite mail runs it: bitmaps of
// 8, 24 and 32 bits to a JPEG (grey with -G), its quality option, and its
// answers to wrong arguments and broken bitmaps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/progenv.h"
#include "support/test_files.h"

using namespace testutil;

namespace {

// The converter's folder comes from LODRIN_TEST_BIN, or the current folder when that variable is
// unset.
std::string Converter() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    return std::string(bin ? bin : ".") + "/bmp2jpg";
}

// Writes the low byte first, as bitmap header fields are little-endian: 0x1234 gives 0x34, then
// 0x12.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8 & 0xFF);
}
// The low half goes first, so 0x00012345 gives the bytes 45 23 01 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A bitmap of w x h pixels given as 0xRRGGBB rows from the top; 8 bits per
// pixel use `palette` (the pixels then are indexes), top-down when asked.
std::string Bitmap(int w, int h, int bits, const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& palette = {},
                   bool topDown = false) {
    // Each row is padded to a multiple of four bytes: for w=32 at 24 bits, (768+31)/32 = 24 words,
    // 96 bytes; for w=3 it is (72+31)/32 = 3 words, so 9 bytes are padded to 12.
    const uint32_t stride = ((uint32_t(w) * uint32_t(bits) + 31) / 32) * 4;
    const uint32_t table = bits == 8 ? uint32_t(palette.size()) * 4 : 0;
    std::string s = "BM";
    // The file size is the 14-byte file header plus the 40-byte info header (54), the palette and
    // the rows.
    Put32(s, 54 + table + stride * uint32_t(h));
    Put32(s, 0);
    // The pixel data starts right after the headers and the palette.
    Put32(s, 54 + table);
    Put32(s, 40);
    Put32(s, uint32_t(w));
    // A negative height marks top-down rows; uint32_t(-h) stores it in two's complement.
    Put32(s, uint32_t(topDown ? -h : h));
    Put16(s, 1);
    Put16(s, uint32_t(bits));
    Put32(s, 0);
    Put32(s, stride * uint32_t(h));
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, bits == 8 ? uint32_t(palette.size()) : 0);
    Put32(s, 0);
    // Each entry 0x00RRGGBB goes out little-endian, as the bytes blue, green, red, 0.
    for (uint32_t c : palette) Put32(s, c);
    for (int r = 0; r < h; ++r) {
        // Bottom-up by default: the first row stored is the picture's last row, h-1.
        const int y = topDown ? r : h - 1 - r;
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y * w + x)];
            if (bits == 8) {
                row += char(p);
            } else {
                // Stored blue, green, red; 32 bits adds a fourth, zero byte.
                row += char(p & 0xFF);
                row += char(p >> 8 & 0xFF);
                row += char(p >> 16 & 0xFF);
                if (bits == 32) row += '\0';
            }
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

struct Decoded {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> pixels;
    // Returns 0xRRGGBB; a grey sample is spread to all three channels, so 0x80 gives 0x808080.
    uint32_t At(int x, int y) const {
        const size_t p = (size_t(y) * size_t(width) + size_t(x)) * size_t(components);
        if (components == 1) return uint32_t(pixels[p]) * 0x010101u;
        return uint32_t(pixels[p]) << 16 | uint32_t(pixels[p + 1]) << 8 | pixels[p + 2];
    }
};

// base comes first, so the pointer libjpeg keeps in info->err can be cast back to the whole
// struct.
struct DecodeError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};
// Replaces libjpeg's standard error_exit, which ends the process, with a jump back into Decode.
extern "C" void OnDecodeError(j_common_ptr info) { std::longjmp(reinterpret_cast<DecodeError*>(info->err)->jump, 1); }

Decoded Decode(const std::string& bytes) {
    Decoded d;
    jpeg_decompress_struct c;
    DecodeError err;
    c.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnDecodeError;
    // setjmp returns nonzero only when OnDecodeError jumps here; the decoder is then destroyed and
    // ok stays false.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&c);
        d.ok = false;
        return d;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    d.width = int(c.output_width);
    d.height = int(c.output_height);
    d.components = c.output_components;
    d.pixels.resize(size_t(d.width) * size_t(d.height) * size_t(d.components));
    while (c.output_scanline < c.output_height) {
        // Points libjpeg at the current scanline's place in pixels, one row per call.
        JSAMPROW row = &d.pixels[size_t(c.output_scanline) * size_t(d.width) * size_t(d.components)];
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    d.ok = true;
    return d;
}

// Left half red, right half blue, 32 x 16 pixels.
std::vector<uint32_t> RedBlue() {
    std::vector<uint32_t> p;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) p.push_back(x < 16 ? 0xFF0000 : 0x0000FF);
    return p;
}

// Each channel may differ by at most 24, allowing for JPEG's loss.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
    return true;
}

class Bmp2jpg : public ::testing::Test {
protected:
    // The converter's path becomes the first argument; the result is compared with its exit
    // status.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), Converter());
        return plat::StartProcess(args, true);
    }
    TempFolder dir{"bmp2jpg test"};  // a blank in the path
};

}  // namespace

TEST_F(Bmp2jpg, ConvertsBitmapsOfEveryDepthTheMailMeets) {
    std::vector<uint32_t> indexes;
    // Red becomes index 1 and blue index 2, matching the palette below; entry 0 is unused.
    for (uint32_t c : RedBlue()) indexes.push_back(c == 0xFF0000 ? 1 : 2);
    struct Case {
        const char* name;
        std::string bitmap;
    };
    const std::vector<Case> cases = {
        {"24 bits", Bitmap(32, 16, 24, RedBlue())},
        {"32 bits", Bitmap(32, 16, 32, RedBlue())},
        {"8 bits with palette", Bitmap(32, 16, 8, indexes, {0x000000, 0xFF0000, 0x0000FF})},
        {"24 bits top-down", Bitmap(32, 16, 24, RedBlue(), {}, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "PS.bmp", c.bitmap);
        // The previous case's output is removed so a run that writes nothing cannot pass on the
        // old file.
        std::remove((dir / "PS.jpg").c_str());
        ASSERT_EQ(Run({"-Q90", dir / "PS.bmp", dir / "PS.jpg"}), 0);
        const Decoded d = Decode(ReadBytes(dir / "PS.jpg"));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 32);
        EXPECT_EQ(d.height, 16);
        // Three components even for a palette bitmap: its indexes come out as colour.
        EXPECT_EQ(d.components, 3);
        // The sample points lie well inside each half, away from the border at x=16 where JPEG
        // blurs.
        EXPECT_TRUE(Near(d.At(4, 2), 0xFF0000)) << std::hex << d.At(4, 2);
        EXPECT_TRUE(Near(d.At(28, 13), 0x0000FF)) << std::hex << d.At(28, 13);
    }
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"PS.bmp", "PS.jpg"}));  // no temporary file left
}

// As the mail starts it: quality 50 and a grey picture.
TEST_F(Bmp2jpg, GreyAndQuality) {
    std::vector<uint32_t> noise;
    uint32_t v = 12345;
    // A linear congruential sequence; its bits 8 to 31 give noisy colours that compress poorly, so
    // quality changes the size clearly.
    for (int i = 0; i < 64 * 64; ++i) noise.push_back((v = v * 1103515245u + 12345u) >> 8 & 0xFFFFFF);
    WriteBytes(dir / "PS.bmp", Bitmap(64, 64, 24, noise));
    ASSERT_EQ(Run({"-Q50", "-G", dir / "PS.bmp", dir / "grey.jpg"}), 0);
    const Decoded grey = Decode(ReadBytes(dir / "grey.jpg"));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.components, 1);
    ASSERT_EQ(Run({"-Q10", dir / "PS.bmp", dir / "low.jpg"}), 0);
    ASSERT_EQ(Run({"-Q95", dir / "PS.bmp", dir / "high.jpg"}), 0);
    // A lower quality must give a smaller file.
    EXPECT_LT(ReadBytes(dir / "low.jpg").size(), ReadBytes(dir / "high.jpg").size());
}

TEST_F(Bmp2jpg, WrongArgumentsAndBrokenBitmaps) {
    const std::string good = Bitmap(32, 16, 24, RedBlue());
    WriteBytes(dir / "good.bmp", good);
    // Drops the last 10 bytes of pixel data.
    WriteBytes(dir / "short.bmp", good.substr(0, good.size() - 10));
    WriteBytes(dir / "text.bmp", "not a picture");
    std::string huge = good;
    huge[18] = '\xFF';  // width 0xFF00FF20: far beyond any screen
    huge[20] = '\xFF';
    WriteBytes(dir / "huge.bmp", huge);
    std::string rle = good;
    // Offset 30 is the compression field (14 file header bytes, then 16 into the info header);
    // value 1 marks it compressed.
    rle[30] = 1;  // compressed
    WriteBytes(dir / "rle.bmp", rle);
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // As the cases show: 1 for bad arguments or options, 2 for a missing or unusable bitmap, 3 for
    // an output that cannot be written.
    const std::vector<Case> cases = {
        {{}, 1},
        {{dir / "good.bmp"}, 1},
        {{"-Q0", dir / "good.bmp", dir / "out.jpg"}, 1},
        {{"-Q101", dir / "good.bmp", dir / "out.jpg"}, 1},
        {{"-Qx", dir / "good.bmp", dir / "out.jpg"}, 1},
        {{"-X", dir / "good.bmp", dir / "out.jpg"}, 1},
        {{dir / "missing.bmp", dir / "out.jpg"}, 2},
        {{dir / "short.bmp", dir / "out.jpg"}, 2},
        {{dir / "text.bmp", dir / "out.jpg"}, 2},
        {{dir / "huge.bmp", dir / "out.jpg"}, 2},
        {{dir / "rle.bmp", dir / "out.jpg"}, 2},
        {{dir / "good.bmp", dir / "no such folder/out.jpg"}, 3},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Run(cases[i].args), cases[i].status);
    }
    // No out.jpg: no failing run leaves an output or temporary file behind.
    EXPECT_EQ(Listing(dir.path()),
              (std::vector<std::string>{"good.bmp", "huge.bmp", "rle.bmp", "short.bmp", "text.bmp"}));
}
