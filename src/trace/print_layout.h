// What the report window's print button prints, and how it is laid out on
// the page. Inline, so that the window module's printing uses the same
// layout as the program's own text rendering of a document.
#pragma once
#include <cmath>
#include <functional>
#include <string>
#include <vector>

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

// Lays a document out as the printer does: `measure` gives a text's width,
// `put` receives each piece with its line (from 0) and its x position. A zone
// move (between items, and for each TAB inside an item) goes to the next
// multiple of zoneWidth after the current position; the TAB itself is never
// drawn. Returns the number of lines the document takes.
inline int LayOutPrintDocument(const PrintDocument& doc, double zoneWidth,
                               const std::function<double(const std::string&)>& measure,
                               const std::function<void(int line, double x, const std::string& text)>& put) {
    int line = 0;
    auto nextZone = [zoneWidth](double x) { return zoneWidth > 0 ? (std::floor(x / zoneWidth) + 1) * zoneWidth : x; };
    for (const auto& statement : doc.statements) {
        double x = 0;
        for (size_t k = 0; k < statement.size(); ++k) {
            if (k > 0) x = nextZone(x);
            const std::string& item = statement[k];
            size_t start = 0;
            for (;;) {
                const size_t brk = item.find_first_of("\r\n\t", start);
                const std::string piece = item.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
                if (!piece.empty()) {
                    put(line, x, piece);
                    x += measure(piece);
                }
                if (brk == std::string::npos) break;
                if (item[brk] == '\t') {
                    x = nextZone(x);
                    start = brk + 1;
                    continue;
                }
                ++line;
                x = 0;
                // CR LF is one line break; a lone CR or LF is one too.
                start = brk + ((item[brk] == '\r' && brk + 1 < item.size() && item[brk + 1] == '\n') ? 2 : 1);
            }
        }
        ++line;  // the end of the print statement
    }
    return line;
}

}  // namespace trace
