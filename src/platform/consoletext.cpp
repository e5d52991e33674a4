#include "platform/consoletext.h"

#include <cstdio>

namespace plat {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

// Length of the well-formed UTF-8 sequence at s[i] (2 to 4) and its code point;
// 0 when the bytes there form none (overlong, surrogate, beyond U+10FFFF, cut).
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string ConsoleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\r') {
            out += '\n';
            i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
            out += static_cast<char>(b);
            ++i;
        } else if (b < 0x80) {
            AppendEscape(out, "\\x%02X", b);  // C0 controls and DEL
            ++i;
        } else {
            char32_t cp = 0;
            const size_t n = Utf8Sequence(text, i, cp);
            if (n == 0) {
                AppendEscape(out, "\\x%02X", b);
                ++i;
            } else if (cp <= 0x9F) {
                AppendEscape(out, "\\u%04X", static_cast<unsigned>(cp));  // C1 controls (CSI, OSC, ...)
                i += n;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
    }
    return out;
}

}  // namespace plat
