// Mail stand-in: RFC 5322 messages in the user's outbox folder.
#include "platform/mail.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/files.h"
#include "platform/identity.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/unicode.h"

#include <idn2.h>

namespace plat {

namespace {

const char* const kCrLf = "\r\n";
const char* const kBlanks = " \t";  // around the addresses of a recipient text

std::string NoLineBreaks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The text as well-formed UTF-8: a header declares its words UTF-8, so each
// malformed piece becomes U+FFFD, as every conversion of the program writes it.
std::string WellFormed(const std::string& s) {
    return IsWellFormedUtf8(s) ? s : Utf32ToUtf8(Utf8ToUtf32(s));
}

std::string Base64(const std::string& in, size_t lineLength) {
    static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t col = 0;
    auto put = [&](char c) {
        out += c;
        if (lineLength && ++col == lineLength) {
            out += kCrLf;
            col = 0;
        }
    };
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        put(tbl[v >> 18 & 63]);
        put(tbl[v >> 12 & 63]);
        put(tbl[v >> 6 & 63]);
        put(tbl[v & 63]);
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        put(tbl[v >> 18 & 63]);
        put(tbl[v >> 12 & 63]);
        put('=');
        put('=');
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        put(tbl[v >> 18 & 63]);
        put(tbl[v >> 12 & 63]);
        put(tbl[v >> 6 & 63]);
        put('=');
    }
    if (lineLength && col != 0) out += kCrLf;
    return out;
}

// Header lines are folded to at most this many characters: RFC 2047 allows
// no more on a line that holds an encoded word, RFC 5322 asks for 78.
constexpr size_t kHeaderLineMax = 76;

// Text as RFC 2047 encoded words, each at most 64 characters long, so that
// one fits on a header's first line after the longest name used ("Subject: ").
// A text too long for one word is cut after its last blank that fits (the
// blank stays in the word before the cut), else between characters; the
// words are separated by a folding line break, which a reader drops between
// encoded words.
std::string EncodedWords(const std::string& text) {
    const std::string v = WellFormed(text);
    constexpr size_t kMaxBytes = 39;  // 52 characters of base64 in a word of 64
    std::string out;
    size_t start = 0;
    while (start < v.size()) {
        size_t end = std::min(v.size(), start + kMaxBytes);
        if (end < v.size()) {
            const size_t blank = v.rfind(' ', end - 1);
            if (blank != std::string::npos && blank > start) {
                end = blank + 1;
            } else {
                // After the last whole character that fits, the first one at least.
                end = start + DecodeUtf8(v, start).size;
                for (size_t next; end < v.size() && (next = end + DecodeUtf8(v, end).size) <= start + kMaxBytes;)
                    end = next;
            }
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(v.substr(start, end - start), 0) + "?=";
        start = end;
    }
    return out;
}

// The subject as the header's value: as it is where it folds at its blanks
// into lines short enough and holds only printable ASCII (and nothing a
// reader would take for an encoded word), else as encoded words.
std::string SubjectText(const std::string& s) {
    const std::string v = NoLineBreaks(s);
    bool plain = v.find("=?") == std::string::npos &&
                 std::all_of(v.begin(), v.end(), [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });
    // The first run shares its line with "Subject: ", every other one follows
    // the blank that a fold puts before it.
    size_t room = kHeaderLineMax - std::string("Subject: ").size();
    for (size_t at = 0; plain && at <= v.size(); room = kHeaderLineMax - 1) {
        const size_t blank = std::min(v.find(' ', at), v.size());
        plain = blank - at <= room;
        at = blank + 1;
    }
    return plain ? v : EncodedWords(v);
}

// Characters of a word that may stand in a display name as they are.
bool IsAtomText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// The longest piece between two blanks that a name may show as it is: the
// header folds only at blanks, and one piece must fit on the first line
// after the longest header name that carries a name ("From: ").
constexpr size_t kNamePieceMax = kHeaderLineMax - std::string_view("From: ").size();

// Whether every piece of the text between its blanks fits a line.
bool PiecesFit(const std::string& s) {
    for (size_t at = 0; at <= s.size();) {
        const size_t blank = std::min(s.find(' ', at), s.size());
        if (blank - at > kNamePieceMax) return false;
        at = blank + 1;
    }
    return true;
}

// A display name as a header shows it. A reader decodes whatever looks like
// an encoded word ("=?...?=") even inside quotes, so a name holding "=?"
// never goes as it is. ASCII: as it is when it holds no specials, else a
// quoted string, where each piece between blanks fits a line. Otherwise its
// plain words (atoms short enough for a line) as they are, every run of
// words that need more (a letter beyond ASCII, a special, "=?", a word too
// long for a line) as encoded words, which fold. Readers keep the blank
// between a plain word and an encoded word and drop it between two encoded
// words, so a run's own blanks go inside its encoded words.
std::string DisplayNameText(const std::string& given) {
    // A control character has no place in a name.
    std::string name = WellFormed(given);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    const bool lookalike = name.find("=?") != std::string::npos;
    if (IsAscii(name) && !lookalike) {
        if (PiecesFit(name) &&
            std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || IsAtomText(c); }))
            return name;
        std::string q = "\"";
        for (char c : name) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        q += "\"";
        if (PiecesFit(q)) return q;
    }
    const std::vector<std::string_view> words = SplitAt(name, ' ');
    auto plain = [](std::string_view w) {
        return w.size() <= kNamePieceMax && w.find("=?") == std::string::npos && std::all_of(w.begin(), w.end(), IsAtomText);
    };
    std::string out, run;
    bool inRun = false;
    auto endRun = [&] {
        if (!inRun) return;
        if (!out.empty()) out += ' ';
        out += EncodedWords(run);
        run.clear();
        inRun = false;
    };
    for (const auto& w : words) {
        // An empty word (a second blank) stays inside a run, else it would
        // stand between two encoded words, where readers drop it.
        if (w.empty() ? !inRun : plain(w)) {
            endRun();
            if (!out.empty()) out += ' ';
            out += w;
        } else {
            if (inRun) run += ' ';
            run += w;
            inRun = true;
        }
    }
    endRun();
    return out;
}

// One recipient for the header: "Name <address>" with its name encoded, or
// the address alone.
std::string AddressText(const MailRecipient& r) {
    return r.name.empty() ? r.address : DisplayNameText(r.name) + " <" + r.address + ">";
}

// The header's list of addresses, separated by ", ".
std::string AddressListText(const std::vector<MailRecipient>& recipients) {
    std::string out;
    for (const auto& r : recipients) {
        if (!out.empty()) out += ", ";
        out += AddressText(r);
    }
    return out;
}

// A header line "Name: value" folded at its blanks, so that no line passes
// kHeaderLineMax characters where a blank allows a break; a folding break the
// value already holds ("\r\n ") is kept.
std::string FoldedHeader(const std::string& name, const std::string& value) {
    std::string out = name + ":";
    size_t column = out.size();
    size_t at = 0;
    while (at <= value.size()) {
        // The next piece: up to the next blank or folding break.
        const size_t blank = value.find(' ', at);
        const size_t fold = value.find("\r\n ", at);
        const size_t end = std::min(blank, fold);
        const std::string piece = value.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (column + 1 + piece.size() > kHeaderLineMax && column > name.size() + 1) {
            out += "\r\n";
            column = 0;
        }
        out += " " + piece;
        column += 1 + piece.size();
        if (end == std::string::npos) break;
        if (end == fold) {
            out += "\r\n";
            column = 0;
            at = end + 3;
        } else {
            at = end + 1;
        }
    }
    return out + kCrLf;
}

// The pieces of a header parameter, "attribute=value" once or in
// continuations. A name of printable ASCII that fits a line stands in quotes
// (a quote or backslash in it as "_"); any other (beyond ASCII, a control
// character, too long for a line) goes by RFC 2231: its UTF-8 (each malformed
// piece as U+FFFD) with every byte but the attribute characters as "%XX", in
// numbered continuations that each fit a line.
std::vector<std::string> ParameterPieces(const std::string& attribute, const std::string& given) {
    const std::string value = WellFormed(NoLineBreaks(given));
    // A piece shares its line with the blank before it and the ";" after it.
    const size_t room = kHeaderLineMax - 2;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
        attribute.size() + value.size() + 3 <= room) {
        std::string v = value;
        for (auto& c : v)
            if (c == '"' || c == '\\') c = '_';
        return {attribute + "=\"" + v + "\""};
    }
    static const char* const kHex = "0123456789ABCDEF";
    std::vector<std::string> codes;  // one a byte
    for (unsigned char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("!#$&+-.^_`|~").find(char(c)) != std::string_view::npos;
        codes.push_back(plain ? std::string(1, char(c)) : std::string{'%', kHex[c >> 4], kHex[c & 15]});
    }
    std::vector<std::string> pieces;
    std::string piece;
    auto start = [&] {
        piece = attribute + "*" + std::to_string(pieces.size()) + "*=" + (pieces.empty() ? "utf-8''" : "");
    };
    start();
    size_t taken = 0;  // codes in the piece
    for (const auto& code : codes) {
        if (taken > 0 && piece.size() + code.size() > room) {
            pieces.push_back(piece);
            start();
            taken = 0;
        }
        piece += code;
        ++taken;
    }
    pieces.push_back(piece);
    // One piece needs no number.
    if (pieces.size() == 1) pieces[0] = attribute + "*=utf-8''" + pieces[0].substr(pieces[0].find("''") + 2);
    return pieces;
}

// A header line "Name: value; attribute=..." folded where a piece of the
// parameter does not fit the line.
std::string ParameterHeader(const std::string& name, const std::string& value, const std::string& attribute,
                            const std::string& given) {
    std::string out = name + ": " + value + ";";
    size_t column = out.size();
    const std::vector<std::string> pieces = ParameterPieces(attribute, given);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string piece = pieces[i] + (i + 1 < pieces.size() ? ";" : "");
        if (column + 1 + piece.size() > kHeaderLineMax) {
            out += kCrLf;
            column = 0;
        }
        out += " " + piece;
        column += 1 + piece.size();
    }
    return out + kCrLf;
}

// Quoted-printable body with CR LF line ends. Every line end of the text is
// kept, a final one included; the CR LF that closes the part belongs to the
// boundary that follows it, so a reader takes it away again.
std::string QuotedPrintable(const std::string& text) {
    // Normalise line ends first.
    std::string norm;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            norm += '\n';
        } else {
            norm += c;
        }
    }
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = norm.find('\n', start);
        const std::string line = norm.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string enc;
        size_t col = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char c = (unsigned char)line[i];
            std::string piece;
            bool last = i + 1 == line.size();
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                piece = std::string(1, char(c));
            } else {
                char b[4];
                std::snprintf(b, sizeof b, "=%02X", c);
                piece = b;
            }
            if (col + piece.size() > 75) {
                enc += "=";
                enc += kCrLf;
                col = 0;
            }
            enc += piece;
            col += piece.size();
        }
        out += enc;
        if (end == std::string::npos) break;
        out += kCrLf;
        start = end + 1;
    }
    return out + kCrLf;
}

std::string DateHeader(const LocalTime& t) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm tm {};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    time_t when = std::mktime(&tm);
    struct tm local {};
    long offset = 0;
    int wday = 0;
    if (when != time_t(-1) && ::localtime_r(&when, &local)) {
        offset = local.tm_gmtoff;
        wday = local.tm_wday;
    }
    char sign = offset < 0 ? '-' : '+';
    long a = offset < 0 ? -offset : offset;
    char b[96];
    std::snprintf(b, sizeof b, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[wday % 7], t.day,
                  months[(t.month >= 1 && t.month <= 12) ? t.month - 1 : 0], t.year, t.hour, t.minute, t.second, sign,
                  a / 3600, (a / 60) % 60);
    return b;
}

bool ReadFile(const std::string& path, std::string& out) {
    try {
        out = Files().ReadAll(path);
        return true;
    } catch (const RtError&) {
        return false;
    }
}

// Makes the folder and those above it that are missing, each one only its
// owner may enter. True when the folder stands at the end.
bool MakeFolders(const std::string& path) {
    const FileSystem& files = Files();
    try {
        for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
            const std::string folder = path.substr(0, end);
            // One made meanwhile by another program is as good.
            if (!files.DirExists(folder)) {
                try {
                    files.MkPrivateDir(folder);
                } catch (const RtError&) {
                    if (!files.DirExists(folder)) return false;
                }
            }
            if (end == std::string::npos) break;
        }
        return files.DirExists(path);
    } catch (const RtError&) {
        return false;
    }
}

// Milliseconds as seconds: "60", "0.3".
std::string Seconds(int32_t ms) {
    char b[32];
    if (ms % 1000 == 0) std::snprintf(b, sizeof b, "%d", int(ms / 1000));
    else std::snprintf(b, sizeof b, "%.1f", ms / 1000.0);
    return b;
}

// The lines of what a program wrote, without empty ones; a control
// character shows as "?".
std::vector<std::string> MessageLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        if (!Trim(line, kBlanks).empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::mutex gMailMutex;
std::string gLastFile;
std::atomic<unsigned> gCounter{0};
const Mailer* gMailer = nullptr;

}  // namespace

std::string OutboxFolder() {
    std::string base;
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && *x == '/') {
        base = x;
    } else {
        const char* h = std::getenv("HOME");
        std::string home = (h && *h) ? h : "/tmp";
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/lodrin4/outbox";
}

std::string SendmailProgram() {
    try {
        return GetSetting(kMailSettingsApp, kMailSettingsSection, kMailSettingsKey, "");
    } catch (...) {
        return std::string();
    }
}

namespace {

// The unquoted "<" that opens an entry's address; npos when there is none.
size_t AddressOpening(const std::string& entry) {
    bool quoted = false;
    for (size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (quoted && c == '\\') ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == '<' && !quoted) return i;
    }
    return std::string::npos;
}

// A piece that gives a name before its address in angle brackets.
bool NamesAnAddress(const std::string& piece) {
    const std::string t = Trim(piece, kBlanks);
    const size_t open = AddressOpening(t);
    return open != std::string::npos && open > 0;
}

// The pieces of one line, each with the separator that followed it ('\0'
// for the last). A separator inside a quoted name or an address's angle
// brackets separates nothing. A "<" is an address's bracket only where its
// ">" comes before any other "<": one left open guards nothing, so that it
// cannot take the entries after it along. A line that leaves a quote open
// lets every separator count, for the same reason.
std::vector<std::pair<std::string, char>> LinePieces(const std::string& line, bool guarded = true) {
    std::vector<std::pair<std::string, char>> out;
    std::string current;
    bool quoted = false, angled = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (guarded && quoted && c == '\\' && i + 1 < line.size()) {
            current += c;
            current += line[++i];
            continue;
        }
        if (c == '"' && !angled) {
            quoted = !quoted;
        } else if (c == '<' && !quoted && !angled) {
            const size_t next = line.find_first_of("<>", i + 1);
            angled = next != std::string::npos && line[next] == '>';
        } else if (c == '>' && !quoted) {
            angled = false;
        }
        if ((c == ';' || c == ',') && !(guarded && (quoted || angled))) {
            out.push_back({current, c});
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back({current, '\0'});
    if (guarded && (quoted || angled)) return LinePieces(line, false);
    return out;
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Dot-separated runs of characters that `allowed` takes, none of them empty.
template <typename Allowed>
bool IsDotted(const std::string& s, Allowed allowed) {
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string::npos) return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return c == '.' || allowed(c); });
}

// A domain name in ASCII: labels of letters, digits and "-" (not at either
// end of a label), each at most 63 characters, all at most 253.
bool IsAsciiDomain(const std::string& d) {
    if (d.size() > 253 || !IsDotted(d, [](char c) { return IsLetterOrDigit(c) || c == '-'; })) return false;
    for (size_t at = 0; at <= d.size();) {
        const size_t dot = std::min(d.find('.', at), d.size());
        const std::string label = d.substr(at, dot - at);
        if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        at = dot + 1;
    }
    return true;
}

// The address in the form the header takes, or "" with the reason it is none.
std::string HeaderAddress(const std::string& given, std::string& reason) {
    reason = "no address";
    const size_t at = given.find('@');
    if (at == std::string::npos || given.find('@', at + 1) != std::string::npos) return std::string();
    const std::string local = given.substr(0, at);
    std::string domain = given.substr(at + 1);
    if (!IsAscii(local)) {
        reason = "local part beyond ASCII";
        return std::string();
    }
    if (local.size() > 64 || !IsDotted(local, IsAtomText)) return std::string();
    if (!IsAscii(domain)) {
        char* ascii = nullptr;
        const int rc = ::idn2_to_ascii_8z(domain.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
        const std::string converted = rc == IDN2_OK && ascii ? ascii : "";
        ::idn2_free(ascii);
        if (converted.empty()) {
            reason = "domain without an ASCII form";
            return std::string();
        }
        domain = converted;
    }
    if (!IsAsciiDomain(domain)) return std::string();
    return local + "@" + domain;
}

// The text of a name as given: quoted parts without their quotes and escapes.
std::string UnquotedName(const std::string& given) {
    std::string name;
    bool quoted = false;
    for (size_t i = 0; i < given.size(); ++i) {
        const char c = given[i];
        if (quoted && c == '\\' && i + 1 < given.size()) name += given[++i];
        else if (c == '"') quoted = !quoted;
        else name += c;
    }
    return Trim(name, kBlanks);
}

// One entry of a recipient text as a recipient; false with the reason when
// it is none.
bool ReadRecipient(const std::string& entry, MailRecipient& r, std::string& reason) {
    reason = "no address";
    const size_t open = AddressOpening(entry);
    if (open == std::string::npos) {
        r.name.clear();
        r.address = HeaderAddress(entry, reason);
        return !r.address.empty();
    }
    const size_t close = entry.find('>', open);
    // Nothing but the address inside the brackets, and nothing after them.
    if (close == std::string::npos || entry.find('<', open + 1) < close ||
        !Trim(entry.substr(close + 1), kBlanks).empty())
        return false;
    const std::string name = entry.substr(0, open);
    if (name.find('>') != std::string::npos) return false;
    r.name = UnquotedName(name);
    r.address = HeaderAddress(Trim(entry.substr(open + 1, close - open - 1), kBlanks), reason);
    return !r.address.empty();
}

}  // namespace

std::vector<std::string> SplitAddresses(const std::string& recipients) {
    std::vector<std::string> out;
    auto keep = [&out](const std::string& entry) {
        const std::string t = Trim(entry, kBlanks);
        if (!t.empty()) out.push_back(t);
    };
    // A line break always ends an entry: nothing of one line can reach into
    // the next, whatever quotes or brackets it leaves open.
    for (size_t start = 0; start <= recipients.size();) {
        const size_t end = std::min(recipients.find_first_of("\r\n", start), recipients.size());
        std::string pending;  // pieces without "@", each with its separator
        std::vector<std::string> pendingPieces;
        for (const auto& [piece, separator] : LinePieces(recipients.substr(start, end - start))) {
            if (Trim(piece, kBlanks).empty()) continue;
            if (piece.find('@') == std::string::npos) {
                pending += piece + (separator ? std::string(1, separator) : std::string());
                pendingPieces.push_back(piece);
                // Only "," may stand inside a name ("Müller, Jürg"); ";" ends it.
                if (separator != ',') {
                    for (const auto& p : pendingPieces) keep(p);
                    pending.clear();
                    pendingPieces.clear();
                }
                continue;
            }
            if (!pendingPieces.empty() && NamesAnAddress(piece)) {
                keep(pending + piece);
            } else {
                for (const auto& p : pendingPieces) keep(p);
                keep(piece);
            }
            pending.clear();
            pendingPieces.clear();
        }
        for (const auto& p : pendingPieces) keep(p);
        start = end + 1;
    }
    return out;
}

RecipientList ReadRecipients(const std::vector<std::string>& to) {
    RecipientList list;
    for (const auto& text : to) {
        for (const auto& entry : SplitAddresses(text)) {
            MailRecipient r;
            std::string reason;
            if (ReadRecipient(entry, r, reason))
                list.kept.push_back(r);
            else
                list.leftOut.push_back(reason + ": " + entry);
        }
    }
    return list;
}

std::string BuildMailText(const MailMessage& m, const std::string& fromAddress, const std::string& messageId,
                          const std::string& boundary) {
    const std::string to = AddressListText(ReadRecipients(m.to).kept);
    std::string s;
    auto header = [&](const std::string& name, const std::string& value) { s += name + ": " + value + kCrLf; };
    header("Date", DateHeader(m.date));
    // The sender's name (the program file's) as the recipients' names are:
    // a comma or brackets in it make no second mailbox or other address.
    s += FoldedHeader("From", m.fromName.empty() ? "<" + fromAddress + ">"
                                                 : DisplayNameText(m.fromName) + " <" + fromAddress + ">");
    s += FoldedHeader("To", to);
    s += FoldedHeader("Subject", SubjectText(m.subject));
    header("Message-ID", "<" + messageId + ">");
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    s += kCrLf;
    s += "This is a multi-part message in MIME format.";
    s += kCrLf;
    s += "--" + boundary + kCrLf;
    header("Content-Type", "text/plain; charset=utf-8");
    header("Content-Transfer-Encoding", "quoted-printable");
    s += kCrLf;
    s += QuotedPrintable(m.body);
    for (const auto& a : m.attachments) {
        std::string bytes;
        if (!ReadFile(a.path, bytes)) continue;
        s += "--" + boundary + kCrLf;
        s += ParameterHeader("Content-Type", NoLineBreaks(a.contentType), "name", a.fileName);
        s += ParameterHeader("Content-Disposition", "attachment", "filename", a.fileName);
        header("Content-Transfer-Encoding", "base64");
        s += kCrLf;
        s += Base64(bytes, 76);
    }
    s += "--" + boundary + "--" + kCrLf;
    return s;
}

bool OutboxMailer::Send(const MailMessage& m) const {
    auto note = [&m](const std::string& line) {
        if (m.note) m.note(line);
    };
    const RecipientList recipients = ReadRecipients(m.to);
    for (const auto& left : recipients.leftOut) note("recipient left out, " + left);
    if (recipients.kept.empty()) {
        note("no recipient address: the mail is not written");
        return false;
    }
    const std::string folder = OutboxFolder();
    if (!MakeFolders(folder)) return false;
    const std::string host = HostName();
    const unsigned seq = ++gCounter;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", m.date.year, m.date.month, m.date.day,
                  m.date.hour, m.date.minute, m.date.second);
    std::random_device rd;
    char rnd[32];
    std::snprintf(rnd, sizeof rnd, "%08x%08x", rd(), rd());
    const std::string id = std::string(stamp) + "." + std::to_string(::getpid()) + "." + std::to_string(seq) + "." +
                           rnd + "@" + host;
    const std::string text = BuildMailText(m, UserName() + "@" + host, id, std::string("=_lodrin4_") + rnd);

    // Written for its owner only and forced to the disk under a temporary
    // name, then given a final name where none stands yet.
    std::string final;
    for (int attempt = 0; attempt < 100 && final.empty(); ++attempt) {
        const std::string name = folder + "/" + stamp + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(seq) + (attempt ? "-" + std::to_string(attempt) : std::string()) +
                                 ".eml";
        try {
            std::unique_ptr<FileWriter> w = Files().CreateNew(name, NewFileOptions{true, true});
            w->Write(text.data(), text.size());
            w->Commit();
            final = name;
        } catch (const RtError& e) {
            if (e.number != errFileExists) return false;
        }
    }
    if (final.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(gMailMutex);
        gLastFile = final;
    }

    const std::string program = SendmailProgram();
    if (program.empty()) return true;
    // sendmail reads the message on its standard input. One that does not
    // return within the limit is ended, with what it started: the message
    // stays in the outbox.
    std::string messages;
    const int status = RunProcessWithin({program, "-oi", "-t"}, sendmailLimitMs_, &text, &messages);
    if (status == 0) return true;
    if (status == kProcessTimedOut)
        note("sendmail " + program + " did not return within " + Seconds(sendmailLimitMs_) + " s and was ended");
    else if (status < 0)
        note("sendmail " + program + " could not be started");
    else
        note("sendmail " + program + " ended with status " + std::to_string(status));
    for (const auto& line : MessageLines(messages)) note("sendmail: " + line);
    return false;
}

std::string OutboxMailer::LastMessageFile() {
    std::lock_guard<std::mutex> lock(gMailMutex);
    return gLastFile;
}

const Mailer& CurrentMailer() {
    static OutboxMailer outbox;
    return gMailer ? *gMailer : outbox;
}

void SetMailer(const Mailer* mailer) { gMailer = mailer; }

}  // namespace plat
