#include "platform/consoletext.h"

#include <cstdio>

#include "platform/unicode.h"

namespace plat {

namespace {

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, format, value);
    out += buf;
}

}  // namespace

std::string ConsoleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\r') {
            out += '\n';
            // A CR LF pair yields one newline, not two.
            i += (i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
            out += static_cast<char>(b);
            ++i;
        } else if (b < 0x80) {
            AppendEscape(out, "\\x%02X", b);  // C0 controls and DEL
            ++i;
        } else {
            const Utf8Unit u = DecodeUtf8(text, i);
            if (!u.wellFormed) {
                // A lone 0xFF, for example, prints as "\xFF".
                for (size_t k = 0; k < u.size; ++k) AppendEscape(out, "\\x%02X", static_cast<unsigned char>(text[i + k]));
            } else if (u.ch <= 0x9F) {
                AppendEscape(out, "\\u%04X", static_cast<unsigned>(u.ch));  // C1 controls (CSI, OSC, ...)
            } else {
                out.append(text.substr(i, u.size));
            }
            i += u.size;
        }
    }
    return out;
}

}  // namespace plat
