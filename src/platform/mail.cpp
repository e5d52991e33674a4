// Mail stand-in: RFC 5322 messages in the user's outbox folder.
#include "platform/mail.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/unicode.h"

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

// Text as RFC 2047 encoded words, each at most 75 characters long. A text
// too long for one word is cut after its last blank that fits (the blank stays
// in the word before the cut), else between characters; the words are
// separated by a folding line break, which a reader drops between encoded
// words.
std::string EncodedWords(const std::string& v) {
    constexpr size_t kMaxBytes = 45;  // 60 characters of base64 in a word of 72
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

// A header value: plain when ASCII, else RFC 2047 encoded words.
std::string HeaderText(const std::string& s) {
    std::string v = NoLineBreaks(s);
    if (IsAscii(v)) return v;
    return EncodedWords(v);
}

// Characters of a word that may stand in a display name as they are.
bool IsAtomText(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// A display name as a header shows it. ASCII: as it is when it holds no
// specials, else a quoted string. Beyond ASCII: its plain words as they are,
// every run of words that need more (a letter beyond ASCII, a special) as
// encoded words. Readers keep the blank between a plain word and an encoded
// word and drop it between two encoded words, so a run's own blanks go
// inside its encoded words.
std::string DisplayNameText(const std::string& name) {
    if (IsAscii(name)) {
        if (std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || IsAtomText(c); })) return name;
        std::string q = "\"";
        for (char c : name) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    }
    std::vector<std::string> words;
    for (size_t at = 0;;) {
        const size_t blank = name.find(' ', at);
        words.push_back(name.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    auto plain = [](const std::string& w) { return std::all_of(w.begin(), w.end(), IsAtomText); };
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

// One address of a recipient text for the header: "Name <address>" with its
// name encoded, or the address as it was given.
std::string AddressText(const std::string& given) {
    const std::string a = Trim(given, kBlanks);
    const size_t open = a.rfind('<');
    const size_t close = open == std::string::npos ? std::string::npos : a.find('>', open);
    if (close == std::string::npos) return a;
    std::string name = Trim(a.substr(0, open), kBlanks);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        std::string unquoted;
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            if (name[i] == '\\' && i + 2 < name.size()) ++i;
            unquoted += name[i];
        }
        name = unquoted;
    }
    const std::string address = "<" + Trim(a.substr(open + 1, close - open - 1), kBlanks) + ">";
    return name.empty() ? address : DisplayNameText(name) + " " + address;
}

// The header's list of addresses, separated by ", ".
std::string AddressListText(const std::vector<std::string>& recipients) {
    std::string out;
    for (const auto& r : recipients) {
        for (const auto& given : SplitAddresses(NoLineBreaks(r))) {
            const std::string a = AddressText(given);
            if (a.empty()) continue;
            if (!out.empty()) out += ", ";
            out += a;
        }
    }
    return out;
}

// A header line "Name: value" folded at its blanks, so that no line passes
// 78 characters where a blank allows a break; a folding break the value
// already holds ("\r\n ") is kept.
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
        if (column + 1 + piece.size() > 78 && column > name.size() + 1) {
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

std::string HostName() {
    char b[256] = {0};
    if (::gethostname(b, sizeof b - 1) != 0 || !b[0]) return "localhost";
    return b;
}

std::string UserName() {
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name) return res->pw_name;
    const char* u = std::getenv("USER");
    return (u && *u) ? u : "lodrin4";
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

bool MakeFolders(const std::string& path) {
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty()) {
            if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        i = j + 1;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

std::vector<std::string> SplitAddresses(const std::string& recipients) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false, angled = false;
    for (size_t i = 0; i < recipients.size(); ++i) {
        const char c = recipients[i];
        if (quoted && c == '\\' && i + 1 < recipients.size()) {
            current += c;
            current += recipients[++i];
            continue;
        }
        if (c == '"' && !angled) quoted = !quoted;
        else if (c == '<' && !quoted) angled = true;
        else if (c == '>' && !quoted) angled = false;
        if ((c == ';' || c == ',') && !quoted && !angled) {
            out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out.push_back(current);
    std::vector<std::string> kept;
    for (auto& a : out) {
        const std::string t = Trim(a, kBlanks);
        if (!t.empty()) kept.push_back(t);
    }
    return kept;
}

std::string BuildMailText(const MailMessage& m, const std::string& fromAddress, const std::string& messageId,
                          const std::string& boundary) {
    const std::string to = AddressListText(m.to);
    std::string s;
    auto header = [&](const std::string& name, const std::string& value) { s += name + ": " + value + kCrLf; };
    header("Date", DateHeader(m.date));
    std::string fromName = NoLineBreaks(m.fromName);
    header("From", fromName.empty() ? "<" + fromAddress + ">" : HeaderText(fromName) + " <" + fromAddress + ">");
    s += FoldedHeader("To", to);
    header("Subject", HeaderText(m.subject));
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
        std::string name = NoLineBreaks(a.fileName);
        for (auto& c : name)
            if (c == '"' || c == '\\') c = '_';
        s += "--" + boundary + kCrLf;
        header("Content-Type", NoLineBreaks(a.contentType) + "; name=\"" + name + "\"");
        header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        header("Content-Transfer-Encoding", "base64");
        s += kCrLf;
        s += Base64(bytes, 76);
    }
    s += "--" + boundary + "--" + kCrLf;
    return s;
}

bool OutboxMailer::Send(const MailMessage& m) const {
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

    // Write under a temporary name, then link it to a final name that does not
    // exist yet.
    std::string tmpl = folder + "/.tmp-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return false;
    const std::string tmp = buf.data();
    bool ok = true;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += size_t(w);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    ::close(fd);
    std::string final;
    if (ok) {
        ok = false;
        for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
            final = folder + "/" + stamp + "-" + std::to_string(::getpid()) + "-" + std::to_string(seq) +
                    (attempt ? "-" + std::to_string(attempt) : std::string()) + ".eml";
            if (::link(tmp.c_str(), final.c_str()) == 0) ok = true;
            else if (errno != EEXIST) break;
        }
    }
    ::unlink(tmp.c_str());
    if (!ok) return false;
    {
        std::lock_guard<std::mutex> lock(gMailMutex);
        gLastFile = final;
    }

    const std::string program = SendmailProgram();
    if (program.empty()) return true;
    // sendmail reads the message on its standard input. One that does not
    // return within the limit is ended: the message stays in the outbox.
    int in = ::open(final.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int status = RunProcessWithin({program, "-oi", "-t"}, sendmailLimitMs_, in);
    ::close(in);
    return status == 0;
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
