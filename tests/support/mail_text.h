// Reading back the messages the outbox mailer writes: the raw body of one
// MIME part and the two transfer encodings it uses.
#pragma once
#include <string>

namespace testutil {

inline std::string Base64Decode(const std::string& in) {
    std::string out;
    unsigned val = 0;
    int bits = -8;
    for (unsigned char c : in) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '+') d = 62;
        else if (c == '/') d = 63;
        else continue;
        val = ((val << 6) | unsigned(d)) & 0xFFFFFFu;
        bits += 6;
        if (bits >= 0) {
            out += char((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

inline std::string QuotedPrintableDecode(const std::string& in) {
    auto hex = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '=') {
            out += in[i];
        } else if (in.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;  // soft line break
        } else if (i + 2 < in.size()) {
            out += char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
            i += 2;
        }
    }
    return out;
}

// The body (still encoded) of the first part whose headers hold `header`;
// "" when there is none. The CR LF before the next boundary belongs to the
// boundary, not to the body.
inline std::string PartBody(const std::string& mail, const std::string& header) {
    size_t h = mail.find(header);
    if (h == std::string::npos) return std::string();
    size_t start = mail.find("\r\n\r\n", h);
    if (start == std::string::npos) return std::string();
    start += 4;
    size_t end = mail.find("\r\n--", start);
    return mail.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace testutil
