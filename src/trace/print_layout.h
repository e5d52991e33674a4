// What the report window's print button prints, and how it is laid out on
// the page. Inline, so that the window module's printing uses the same
// layout as the program's own text rendering of a document.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/unicode.h"

namespace trace {

// What the print button prints: one statement per entry, its items printed in
// successive print zones, then the end of the line. An item may hold "\r\n".
struct PrintDocument {
    std::string docName;  // the print job's name: the program's
    int fontSize = 10;
    std::vector<std::vector<std::string>> statements;
};
// Zones are this many average character widths apart.
inline constexpr int kPrintZoneChars = 14;

// The byte offsets at which the characters of a UTF-8 text begin (a malformed
// unit counting as one, as in plat::Utf8Length), and its end.
inline std::vector<size_t> CharacterStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); i += plat::DecodeUtf8(s, i).size) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

// Lays a document out as the printer does: `measure` gives a text's width,
// `put` receives each piece with its line (from 0) and its x position. A zone
// move (between items, and for each TAB inside an item) goes to the next
// multiple of zoneWidth after the current position; the TAB itself is never
// drawn. Returns the number of lines the document takes.
//
// With a page width (pageWidth > 0) every character stays on the page:
// - a text that passes the right margin is wrapped, after its last blank that
//   fits, else between characters, and goes on in the next line at the x where
//   it started, so that it stands indented under itself;
// - zone moves in a row (the indentation of a deep call line) stop at the
//   last zone start within the left half of the page, so that the text after
//   them keeps at least half the page; only the indentation is capped;
// - a zone move after text that would leave less than one zone before the
//   right margin goes on at the start of the next line.
inline int LayOutPrintDocument(const PrintDocument& doc, double zoneWidth,
                               const std::function<double(const std::string&)>& measure,
                               const std::function<void(int line, double x, const std::string& text)>& put,
                               double pageWidth = 0) {
    const bool wraps = pageWidth > 0;
    const double indentCap = (wraps && zoneWidth > 0) ? std::floor(pageWidth / 2 / zoneWidth) * zoneWidth : 0;
    int line = 0;
    double x = 0;
    bool indenting = true;  // nothing printed since the line began or the last zone move
    auto newLine = [&] {
        ++line;
        x = 0;
        indenting = true;
    };
    auto zoneMove = [&] {
        if (zoneWidth <= 0) return;
        const double next = (std::floor(x / zoneWidth) + 1) * zoneWidth;
        if (!wraps) {
            x = next;
        } else if (indenting) {
            x = x >= indentCap ? x : std::min(next, indentCap);
        } else if (next > pageWidth - zoneWidth) {
            newLine();
        } else {
            x = next;
        }
        indenting = true;
    };
    // A piece of text without TAB or line break, wrapped where it must be.
    auto place = [&](const std::string& piece) {
        indenting = false;
        if (!wraps) {
            put(line, x, piece);
            x += measure(piece);
            return;
        }
        double indent = x;
        std::string rest = piece;
        while (!rest.empty()) {
            const double room = pageWidth - x;
            const double width = measure(rest);
            if (width <= room) {
                put(line, x, rest);
                x += width;
                return;
            }
            // The most characters that fit: the widths of a text's beginnings grow with it.
            const std::vector<size_t> starts = CharacterStarts(rest);
            size_t lo = 0, hi = starts.size() - 1;
            while (lo < hi) {
                const size_t mid = (lo + hi + 1) / 2;
                if (measure(rest.substr(0, starts[mid])) <= room)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            size_t cut = starts[lo];
            if (cut == 0 && indent > 0) {
                // Not one character fits where it started: from the line's start.
                ++line;
                x = indent = 0;
                continue;
            }
            if (cut == 0) cut = starts[1];  // a character wider than the page still goes
            const size_t blank = rest.find_last_of(' ', cut - 1);
            if (cut < rest.size() && blank != std::string::npos && blank > 0) cut = blank + 1;
            put(line, x, rest.substr(0, cut));
            rest.erase(0, cut);
            ++line;
            x = indent;
        }
    };
    for (const auto& statement : doc.statements) {
        x = 0;
        indenting = true;
        for (size_t k = 0; k < statement.size(); ++k) {
            if (k > 0) zoneMove();
            const std::string& item = statement[k];
            size_t start = 0;
            for (;;) {
                const size_t brk = item.find_first_of("\r\n\t", start);
                const std::string piece = item.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
                if (!piece.empty()) place(piece);
                if (brk == std::string::npos) break;
                if (item[brk] == '\t') {
                    zoneMove();
                    start = brk + 1;
                    continue;
                }
                newLine();
                // CR LF is one line break; a lone CR or LF is one too.
                start = brk + ((item[brk] == '\r' && brk + 1 < item.size() && item[brk + 1] == '\n') ? 2 : 1);
            }
        }
        newLine();  // the end of the print statement
    }
    return line;
}

}  // namespace trace
