/*
 * Turns the README's marked Markdown into the build's --help header and roff man pages. Lines
 * splits text into lines for every other step. HelpText cuts a program's fenced help block out of
 * the README, and HelpHeader wraps it as C++ string literals. For a man page, MarkedText gathers
 * each page's regions and Roff renders them as DESCRIPTION; ManPage then adds NAME, SYNOPSIS and
 * SUMMARY (from the help block), EXAMPLE and SEE ALSO. Errors in the README surface as Missing,
 * which main reports with exit status 1; Replaced runs on the README text before any of this.
 */
#include "readme_docs.h"

#include <algorithm>
#include <map>
#include <set>

namespace readme_docs {

namespace {

// Splits on '\n' and drops one trailing '\r' per line. A final newline adds no empty last line,
// because the loop stops once `at` reaches the end: "a\r\n\nb\n" gives {"a", "", "b"}, and ""
// gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Strips only spaces and tabs, at both ends; a line of nothing but these becomes "".
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// Opening and closing fences look alike, and a language after ``` still counts, so callers toggle
// or scan up to the next fence.
bool IsFence(const std::string& line) { return StartsWith(Trimmed(line), "```"); }

// The text of a marker comment ("help Lodrin4"), or "" when the line is none.
std::string Marker(const std::string& line) {
    const std::string t = Trimmed(line);
    // Seven characters is the shortest "<!---->", so "<!--" and "-->" cannot overlap; "<!-- help x
    // -->" yields "help x".
    if (!StartsWith(t, "<!--") || t.size() < 7 || t.compare(t.size() - 3, 3, "-->") != 0) return std::string();
    return Trimmed(t.substr(4, t.size() - 7));
}

// A page as the markers name it: "Lodrin4(1)".
std::string PageKey(const std::string& name, const std::string& section) { return name + "(" + section + ")"; }

// The marked man text of the README: for each page its one-line description
// and its lines, in the README's order.
struct Marked {
    // The one-line description (NAME) of each page key.
    std::map<std::string, std::string> what;
    // Every region naming a page adds its lines here, followed by an empty line from its "/man".
    std::map<std::string, std::vector<std::string>> lines;
    std::vector<std::string> pages;  // in the order first marked
};

// Throws Missing on an unmatched or nested region, a malformed or missing page name, a doubled
// description, or an unclosed region.
Marked MarkedText(const std::string& readme) {
    Marked m;
    std::vector<std::string> open;  // the pages of the region being read
    // Markers inside fenced blocks are ignored, so the README can show them as examples; the fence
    // lines themselves still go into the open pages.
    bool fenced = false;
    for (const std::string& line : Lines(readme)) {
        if (IsFence(line)) fenced = !fenced;
        const std::string marker = fenced ? std::string() : Marker(line);
        if (marker == "/man") {
            if (open.empty()) throw Missing("a \"<!-- /man -->\" closes no region");
            // A region ends its last paragraph, whatever follows it in the page.
            for (const std::string& page : open) m.lines[page].push_back(std::string());
            open.clear();
            continue;
        }
        if (StartsWith(marker, "man ")) {
            if (!open.empty()) throw Missing("a man region opens inside another: " + line);
            std::string rest = Trimmed(marker.substr(4));
            std::string what;
            // "man a(1) b(5): does x" leaves rest "a(1) b(5)", keeping the ')', and what "does x".
            const size_t colon = rest.find("):");
            if (colon != std::string::npos) {
                what = Trimmed(rest.substr(colon + 2));
                rest = rest.substr(0, colon + 1);
            }
            size_t at = 0;
            while (at < rest.size()) {
                size_t end = rest.find(' ', at);
                if (end == std::string::npos) end = rest.size();
                const std::string page = rest.substr(at, end - at);
                at = end + 1;
                // Double spaces between page names give empty pieces, which are skipped.
                if (page.empty()) continue;
                if (page.back() != ')' || page.find('(') == std::string::npos)
                    throw Missing("not a page \"NAME(SECTION)\": " + page);
                open.push_back(page);
                if (!m.lines.count(page)) m.pages.push_back(page);
                // Creates the entry even when the region turns out empty, so ManPage still finds
                // the page.
                m.lines[page];
            }
            // The description belongs to the page it follows.
            if (!what.empty() && !open.empty()) {
                // A description can be given only once per page, even across several regions.
                if (m.what.count(open.back())) throw Missing("the page " + open.back() + " is described twice");
                m.what[open.back()] = what;
            }
            if (open.empty()) throw Missing("a man marker names no page: " + line);
            continue;
        }
        // A line inside a region goes to every page the region named.
        for (const std::string& page : open) m.lines[page].push_back(line);
    }
    if (!open.empty()) throw Missing("a man region is not closed by \"<!-- /man -->\"");
    return m;
}

// Text for roff: a backslash and a minus written as escapes (so "--help"
// copies as it reads).
std::string Escaped(const std::string& s) {
    // Backslash becomes \e and minus becomes \-, so options such as "--help" print as typed and
    // can be searched for.
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    return out;
}

// A line of roff text that would read as a request (".", "'") is guarded.
std::string Guarded(const std::string& line) {
    // Prefixing \& keeps roff from reading a line that starts with '.' or '\'' as a request.
    return (!line.empty() && (line[0] == '.' || line[0] == '\'')) ? "\\&" + line : line;
}

// Running text with its `code` and **bold** in bold; lines kept as they are.
std::string Inline(const std::string& text) {
    // Takes whichever of ` or ** comes first, so "**" inside a code span stays literal. An
    // unpaired mark is escaped and kept as text: "run `x-y` now" gives "run \fBx\-y\fR now".
    // Guarding comes last, per output line, because the escaping does not touch a leading '.'.
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t tick = text.find('`', at);
        const size_t stars = text.find("**", at);
        const size_t next = std::min(tick, stars);
        if (next == std::string::npos) {
            out += Escaped(text.substr(at));
            break;
        }
        const bool code = next == tick;
        const std::string mark = code ? "`" : "**";
        const size_t close = text.find(mark, next + mark.size());
        if (close == std::string::npos) {
            out += Escaped(text.substr(at));
            break;
        }
        out += Escaped(text.substr(at, next - at));
        out += "\\fB" + Escaped(text.substr(next + mark.size(), close - next - mark.size())) + "\\fR";
        at = close + mark.size();
    }
    std::string guarded;
    for (const std::string& line : Lines(out)) guarded += Guarded(line) + "\n";
    return guarded;
}

// The cells of a table row "| a | b |".
std::vector<std::string> Cells(const std::string& row) {
    // Drops one leading and one trailing bar, then splits on the rest: "| a | b |" gives {"a",
    // "b"}, and "|" gives one empty cell.
    std::string t = Trimmed(row);
    if (!t.empty() && t.front() == '|') t.erase(0, 1);
    if (!t.empty() && t.back() == '|') t.pop_back();
    std::vector<std::string> cells;
    size_t at = 0;
    while (true) {
        const size_t bar = t.find('|', at);
        cells.push_back(Trimmed(t.substr(at, bar == std::string::npos ? std::string::npos : bar - at)));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return cells;
}

bool IsTableRow(const std::string& line) { return StartsWith(Trimmed(line), "|"); }

// Only unindented items count. "- x" gets the bullet tag; "12. x" gets tag "12." and text "x".
// compare at a position equal to the length does not throw, so a bare "12" just fails.
bool IsListItem(const std::string& line, std::string& tag, std::string& text) {
    if (StartsWith(line, "- ")) {
        tag = "\\(bu";
        text = line.substr(2);
        return true;
    }
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && line.compare(digits, 2, ". ") == 0) {
        tag = line.substr(0, digits + 1);
        text = line.substr(digits + 2);
        return true;
    }
    return false;
}

// The lines of a fenced block, preformatted.
std::string Preformatted(const std::vector<std::string>& lines) {
    // Escaping runs before guarding; neither changes a leading '.', so the guard still sees it.
    std::string out = ".PP\n.RS 4\n.nf\n";
    for (const std::string& line : lines) out += Guarded(Escaped(line)) + "\n";
    return out + ".fi\n.RE\n";
}

}  // namespace

// Pairs apply in order, each on the previous result. An empty FROM would match forever and is
// skipped. The search resumes after the inserted text, so "a"→"aa" on "a" gives "aa" once.
std::string Replaced(std::string text, const Replacements& replacements) {
    for (const auto& [from, to] : replacements) {
        if (from.empty() || from == to) continue;
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    }
    return text;
}

// The first exact "help PROGRAM" marker wins, even inside a fence. Only blank lines may come
// between it and the fence, and the block's lines are kept unindented and unaltered except for
// '\r'.
std::string HelpText(const std::string& readme, const std::string& program) {
    const std::vector<std::string> lines = Lines(readme);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Marker(lines[i]) != "help " + program) continue;
        size_t j = i + 1;
        while (j < lines.size() && Trimmed(lines[j]).empty()) ++j;
        if (j == lines.size() || !IsFence(lines[j]))
            throw Missing("the help marker of " + program + " is not followed by a fenced block");
        std::string help;
        for (++j; j < lines.size() && !IsFence(lines[j]); ++j) help += lines[j] + "\n";
        if (j == lines.size()) throw Missing("the help block of " + program + " is not closed");
        return help;
    }
    throw Missing("the README has no \"<!-- help " + program + " -->\"");
}

namespace {

// A text as a C++ string literal, a line of it a line of the literal.
std::string Literal(const std::string& text) {
    // Every line, including the last, gets "\n". After a \x escape the literal is closed and
    // reopened, so byte 0x01 followed by 'a' becomes "\x01" "a" and the 'a' is not read as a hex
    // digit. Bytes from 0x80 up are copied as they are.
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (const std::string& line : Lines(text)) {
        out += "    \"";
        for (char c : line + "\n") {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') out += std::string("\\") + c;
            else if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (u < 0x20 || u == 0x7F) out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15] + "\" \"";
            else out += c;
        }
        out += "\"\n";
    }
    // An empty text still needs one literal before the closing ";".
    return out.empty() ? "    \"\"\n" : out;
}

}  // namespace

std::string UsageLines(const std::string& help) {
    // Keeps the newline before the empty line: "a\nb\n\nc" gives "a\nb\n". Here a line of spaces
    // is not empty, unlike in ManPage's SYNOPSIS.
    const size_t blank = help.find("\n\n");
    return blank == std::string::npos ? help : help.substr(0, blank + 1);
}

std::string HelpHeader(const std::string& program, const std::string& help) {
    // The lines from Literal are joined by adjacent-literal concatenation and ended by the lone "
    // ;".
    return "// Made by the build from the help block of " + program +
           " in README.md: edit it there.\n"
           "#pragma once\n#include <cstdio>\n\nnamespace generated {\n\n"
           "// The whole text, for --help.\n"
           "inline constexpr const char kHelpText[] =\n" +
           Literal(help) +
           "    ;\n\n"
           "// Its first lines, up to the first empty one: the forms of the command line.\n"
           "inline constexpr const char kUsageText[] =\n" +
           Literal(UsageLines(help)) +
           "    ;\n\n"
           "// Writes a text to standard output, for --help and --version: 0 when all of\n"
           "// it got there, else 1 and a line on standard error.\n"
           "inline int Answer(const char* program, const char* text) {\n"
           "    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;\n"
           "    std::fprintf(stderr, \"%s: cannot write to standard output\\n\", program);\n"
           "    return 1;\n"
           "}\n\n"
           "}  // namespace generated\n";
}

// Each branch consumes its own lines and advances i. `tables` is set once any table is written.
std::string Roff(const std::vector<std::string>& lines, bool* tables) {
    std::string out;
    if (tables) *tables = false;
    size_t i = 0;
    auto blank = [&](size_t k) { return Trimmed(lines[k]).empty(); };
    while (i < lines.size()) {
        const std::string& line = lines[i];
        std::string tag, text;
        if (blank(i)) {
            ++i;
        } else if (StartsWith(Trimmed(line), "<!--")) {
            // A comment of the README's own: not shown.
            while (i < lines.size() && lines[i].find("-->") == std::string::npos) ++i;
            ++i;
        } else if (IsFence(line)) {
            std::vector<std::string> block;
            // Each block line loses the opening fence's indent, or all its leading spaces if it
            // has fewer: with a fence at 2 spaces, "    x" becomes "  x".
            const size_t indent = line.find_first_not_of(' ');
            for (++i; i < lines.size() && !IsFence(lines[i]); ++i)
                block.push_back(lines[i].substr(std::min(indent, lines[i].find_first_not_of(' ') == std::string::npos
                                                                     ? lines[i].size()
                                                                     : lines[i].find_first_not_of(' '))));
            // Steps over the closing fence.
            ++i;
            out += Preformatted(block);
        } else if (StartsWith(line, "#")) {
            // Any number of '#' at column 0 gives an .SS subheading: "### Files" gives .SS
            // "Files".
            const size_t level = line.find_first_not_of('#');
            out += ".SS \"" + Escaped(Trimmed(line.substr(level))) + "\"\n";
            ++i;
        } else if (IsTableRow(line)) {
            std::vector<std::vector<std::string>> rows;
            for (; i < lines.size() && IsTableRow(lines[i]); ++i) {
                std::vector<std::string> cells = Cells(lines[i]);
                // The row under the heading ("|---|---|") only marks it.
                const bool rule = std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
                    // Cells made only of '-', ':' and spaces, none empty, form the separator row,
                    // which is dropped wherever it appears.
                    return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
                });
                if (!rule) rows.push_back(cells);
            }
            size_t columns = 0;
            for (const auto& r : rows) columns = std::max(columns, r.size());
            out += ".PP\n.TS\nallbox;\n";
            // With 3 columns the format line is "lbx lbx lb.": bold, left-aligned, all but the
            // last column widened.
            for (size_t c = 0; c < columns; ++c) out += c + 1 < columns ? "lbx " : "lb.\n";
            // The heading in bold, the rows plain.
            for (size_t r = 0; r < rows.size(); ++r) {
                // From the second row on, .T& switches the format to plain "lx lx l.".
                if (r == 1) {
                    out += ".T&\n";
                    for (size_t c = 0; c < columns; ++c) out += c + 1 < columns ? "lx " : "l.\n";
                }
                for (size_t c = 0; c < columns; ++c) {
                    const std::string cell = c < rows[r].size() ? rows[r][c] : std::string();
                    // T{ and T} let a cell hold Inline's multi-line output; tabs separate cells,
                    // and missing cells are empty.
                    out += "T{\n" + Inline(cell) + "T}" + (c + 1 < columns ? "\t" : "\n");
                }
            }
            out += ".TE\n";
            if (tables) *tables = true;
        } else if (IsListItem(line, tag, text)) {
            // The item's text goes on in the lines indented under it.
            std::string item = text;
            // Continuation lines must start with a space; not being blank guarantees lines[i][0]
            // exists.
            for (++i; i < lines.size() && !blank(i) && (lines[i][0] == ' ') && !IsFence(lines[i]); ++i)
                item += "\n" + Trimmed(lines[i]);
            // The indent is 2 for a bullet and the tag length plus 2 for numbers: "10." gives 5.
            out += ".IP " + tag + " " + std::to_string(tag == "\\(bu" ? 2 : tag.size() + 2) + "\n" + Inline(item);
        } else {
            std::string paragraph;
            // The first line failed every earlier test, so at least one line is consumed. A later
            // '#' line ends the paragraph.
            for (; i < lines.size() && !blank(i) && !IsFence(lines[i]) && !IsTableRow(lines[i]) &&
                   !(StartsWith(lines[i], "#") && !paragraph.empty()) && !IsListItem(lines[i], tag, text);
                 ++i)
                paragraph += (paragraph.empty() ? "" : "\n") + Trimmed(lines[i]);
            out += ".PP\n" + Inline(paragraph);
        }
    }
    return out;
}

std::string ManPage(const std::string& readme, const Page& page) {
    // Parses the whole README anew for each page, so marker errors fail every page.
    const Marked marked = MarkedText(readme);
    const std::string key = PageKey(page.name, page.section);
    if (!marked.lines.count(key)) throw Missing("the README marks no text for the page " + key);
    if (!marked.what.count(key)) throw Missing("the README gives the page " + key + " no description (\"): ...\")");
    bool tables = false;
    const std::string description = Roff(marked.lines.at(key), &tables);
    std::string title = page.name;
    // Uppercases ASCII letters only, for the .TH title.
    std::transform(title.begin(), title.end(), title.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    std::string out;
    // This first line tells man to run the page through tbl.
    if (tables) out += "'\\\" t\n";
    out += ".\\\" Made by the build from README.md: edit the text there.\n";
    // The .TH fields are title, section, an empty date, version and manual name.
    out += ".TH \"" + Escaped(title) + "\" \"" + page.section + "\" \"\" \"" + Escaped(page.version) +
           "\" \"KORVO suite\"\n";
    // Names and paths are not broken at a hyphen of groff's choosing, nor
    // lines stretched around a long one.
    out += ".nh\n.ad l\n";
    out += ".SH NAME\n" + Escaped(page.name) + " \\- " + Escaped(marked.what.at(key)) + "\n";
    std::string help;
    // Any Missing from HelpText, including an unclosed block, leaves help empty, so the page has
    // no SYNOPSIS or SUMMARY.
    try {
        help = HelpText(readme, page.name);
    } catch (const Missing&) {
    }
    if (!help.empty()) {
        // The usage lines up to the first empty line; the rest as it is.
        const std::vector<std::string> lines = Lines(help);
        size_t i = 0;
        out += ".SH SYNOPSIS\n.nf\n";
        // SYNOPSIS takes lines until a trimmed-empty one. "usage: tool -v" becomes "\fBtool\fR
        // \-v".
        for (; i < lines.size() && !Trimmed(lines[i]).empty(); ++i) {
            std::string usage = Trimmed(lines[i]);
            if (StartsWith(usage, "usage: ")) usage = usage.substr(7);
            if (StartsWith(usage, page.name + " ") || usage == page.name)
                usage = "\\fB" + Escaped(page.name) + "\\fR" + Escaped(usage.substr(page.name.size()));
            else usage = Escaped(usage);
            out += Guarded(usage) + "\n";
        }
        out += ".fi\n";
        while (i < lines.size() && Trimmed(lines[i]).empty()) ++i;
        if (i < lines.size()) {
            out += ".SH SUMMARY\n.nf\n";
            // SUMMARY lines are not trimmed; .nf keeps their layout.
            for (; i < lines.size(); ++i) out += Guarded(Escaped(lines[i])) + "\n";
            out += ".fi\n";
        }
    }
    out += ".SH DESCRIPTION\n" + description;
    if (!page.example.empty()) {
        out += ".SH EXAMPLE\n";
        if (!page.exampleTitle.empty()) out += ".PP\n" + Inline(page.exampleTitle);
        out += Preformatted(Lines(page.example));
    }
    std::string also;
    // The other marked pages, in first-marked order, with the name bold and "(N)" plain. For pages
    // a(1) and b(5) and key a(1), this gives "\fBb\fR(5);".
    for (const std::string& other : marked.pages) {
        if (other == key) continue;
        const size_t open = other.find('(');
        also += (also.empty() ? "" : ",\n") + std::string("\\fB") + Escaped(other.substr(0, open)) + "\\fR" +
                other.substr(open);
    }
    out += ".SH \"SEE ALSO\"\n" + (also.empty() ? std::string() : also + ";\n") +
           "the README of the suite, " + Escaped("<prefix>/share/doc/lodrin4/README.md") + ".\n";
    return out;
}

}  // namespace readme_docs
