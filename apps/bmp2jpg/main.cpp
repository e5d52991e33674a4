// bmp2jpg: the picture converter that the suite's error mail starts.
//
//     bmp2jpg [-Q<quality>] [-G] <bitmap file> <jpeg file>
//
// -Q<quality>  JPEG quality 1 to 100 (default 75); the mail asks for 50.
// -G           a grey picture (smaller; the mail asks for it).
//
// The JPEG is written under a temporary name beside its target and renamed
// into place, so whoever waits for the file never reads half a picture.
// Exit status: 0 written, 1 wrong arguments, 2 the bitmap cannot be read,
// 3 the JPEG cannot be written.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bitmap.h"

namespace {

int Usage() {
    std::fputs("usage: bmp2jpg [-Q<quality>] [-G] <bitmap file> <jpeg file>\n", stderr);
    return 1;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

extern "C" void OnJpegError(j_common_ptr info) {
    auto* e = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(e->jump, 1);
}

// Writes the image as a JPEG to an open file; false when libjpeg fails.
bool WriteJpeg(const bmp2jpg::Image& image, int quality, bool grey, FILE* out) {
    jpeg_compress_struct c;
    ErrorManager err;
    c.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnJpegError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = JDIMENSION(image.width);
    c.image_height = JDIMENSION(image.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    if (grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(image.width) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&image.rgb[size_t(c.next_scanline) * stride]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int quality = 75;
    bool grey = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a.rfind("-Q", 0) == 0 || a.rfind("-q", 0) == 0) && a.size() > 2) {
            char* end = nullptr;
            long q = std::strtol(a.c_str() + 2, &end, 10);
            if (!end || *end || q < 1 || q > 100) return Usage();
            quality = int(q);
        } else if (a == "-G" || a == "-g") {
            grey = true;
        } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
            return Usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.size() != 2) return Usage();

    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bmp2jpg: %s: cannot be read\n", files[0].c_str());
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bmp2jpg::Image image;
    std::string error;
    if (!bmp2jpg::ReadBitmap(bytes, image, error)) {
        std::fprintf(stderr, "bmp2jpg: %s: %s\n", files[0].c_str(), error.c_str());
        return 2;
    }

    const std::string& target = files[1];
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string tmpl = folder + ".bmp2jpg-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        std::fprintf(stderr, "bmp2jpg: %s: cannot be written\n", target.c_str());
        return 3;
    }
    FILE* out = ::fdopen(fd, "wb");
    bool ok = out && WriteJpeg(image, quality, grey, out);
    if (out) ok = (std::fflush(out) == 0) && ok && ::fsync(fd) == 0;
    if (out)
        ok = (std::fclose(out) == 0) && ok;
    else
        ::close(fd);
    if (ok) ok = std::rename(tmpl.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        std::fprintf(stderr, "bmp2jpg: %s: cannot be written\n", target.c_str());
        return 3;
    }
    return 0;
}
