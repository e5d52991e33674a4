/*
 * Builds test catalogue chapters as byte strings. Xml turns a Kapitel into its XML text, and
 * Compress replaces phrase occurrences in that text with one-byte codes, putting the 30 header
 * characters and the dictionary in front. Compress first adds phrases for control characters, then
 * writes the whole dictionary. It encodes the body only with the usable codes, sorted longest
 * first, and derives both header lengths from the finished pieces. FileName, WriteFolder and
 * Container package compressed chapters as files or as concatenated entries. The hostile builders
 * assemble header, dictionary and body directly through Raw and HeaderChars, so their huge
 * expanded texts are never built in memory.
 */
#include "support/vzk_chapters.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/codepage.h"
#include "support/test_files.h"

namespace vzk {
namespace {

// Never part of Xml or of the body: Expected prepends it, and Compress counts its size in the
// expanded length, so the two agree on what the reader must produce.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

std::string Ansi(const std::string& utf8) { return plat::Utf8ToCp1252(utf8); }

// Only the value goes through the code page conversion. An empty value still yields the attribute,
// so an unset Z is written as Z="".
std::string Attribute(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + Ansi(value) + "\"";
}

// The width is a minimum: Padded(7, 3) gives "007", while Padded(2012, 2) keeps all four digits.
std::string Padded(int64_t number, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(number));
    return buffer;
}

// The start tag of the root.
std::string RootTag(const Kapitel& k) {
    return "<Kapitel" + Attribute("N", std::to_string(k.number)) + Attribute("V", std::to_string(k.year)) +
           Attribute("S", std::to_string(k.language)) + Attribute("A", k.A) + Attribute("T", k.T) +
           Attribute("Z", k.Z) + ">";
}

// Empty texts leave the element out entirely instead of writing an empty Texte element.
std::string TextsElement(const Kapitel& k) { return k.texts.empty() ? "" : "<Texte>" + Ansi(k.texts) + "</Texte>"; }

// Blanks before an element at the depth, when the chapter is indented.
std::string Indent(const Kapitel& k, int depth) { return k.indented ? std::string(2 * depth, ' ') : ""; }

// The phrases with a code from 1 to 31, longest first.
std::vector<Phrase> Usable(std::vector<Phrase> phrases) {
    // Drops codes that cannot be body references, and empty texts, which would match at every
    // position without advancing Body's scan.
    phrases.erase(std::remove_if(phrases.begin(), phrases.end(),
                                 [](const Phrase& p) { return p.code < 1 || p.code > 31 || p.text.empty(); }),
                  phrases.end());
    // Longest first makes Body's first match the longest one, and the stable sort keeps dictionary
    // order among equal lengths. With the standard phrases, the 12-character "\" X=\"0\" Y=\"0\""
    // is tried before "\"/>".
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const Phrase& a, const Phrase& b) { return a.text.size() > b.text.size(); });
    return phrases;
}

// A text character below 32 cannot stand in the body for itself: it gets a
// phrase of its own under a code the dictionary leaves free. (A line feed
// cannot be held at all: it ends every phrase.)
void PhrasesForControlChars(const std::string& text, std::vector<Phrase>& phrases) {
    for (unsigned char c : text) {
        if (c >= 32) continue;
        if (c == '\n') throw std::invalid_argument("a chapter cannot hold a line feed");
        const std::string ch(1, static_cast<char>(c));
        // The text check means a control character occurring many times still gets only one
        // phrase.
        if (std::any_of(phrases.begin(), phrases.end(), [&](const Phrase& p) { return p.text == ch; }))
            continue;
        // Searches downward from 31 for a code that no phrase holds. With the standard phrases 31
        // is taken, so a tab gets 30 and a later carriage return gets 29.
        int free = 31;
        while (free >= 1 &&
               std::any_of(phrases.begin(), phrases.end(), [&](const Phrase& p) { return p.code == free; }))
            --free;
        if (free < 1) throw std::invalid_argument("no phrase code left for a control character");
        // Appended to the caller-supplied list, so Dictionary writes it and Usable lets Body
        // encode the character as a reference.
        phrases.push_back({free, ch});
    }
}

std::string Dictionary(const std::vector<Phrase>& phrases) {
    std::string w;
    // Each definition is the code byte, the text and a line feed; codes outside 1 to 31 are
    // written too, and only Body skips them.
    for (const Phrase& p : phrases) w += static_cast<char>(p.code) + p.text + "\n";
    return w;
}

std::string Body(const std::string& xml, const std::vector<Phrase>& usable) {
    std::string k;
    // At each position the first, and so longest, matching phrase is replaced by its code byte and
    // the scan jumps past its text; otherwise one byte is copied. Near the end, compare sees a
    // shorter remainder, so a longer phrase cannot match.
    for (size_t i = 0; i < xml.size();) {
        auto p = std::find_if(usable.begin(), usable.end(),
                              [&](const Phrase& ph) { return xml.compare(i, ph.text.size(), ph.text) == 0; });
        if (p != usable.end()) {
            k += static_cast<char>(p->code);
            i += p->text.size();
        } else {
            k += xml[i++];
        }
    }
    return k;
}

}  // namespace

// Writes the root start tag, Texte when textsFirst, each H with its U and V children, Texte
// otherwise, and the root end tag. An H without U and a U without V are written self-closing.
// Indentation only adds two blanks per depth, for example six before a V.
std::string Xml(const Kapitel& k) {
    std::string x = RootTag(k);
    if (k.textsFirst) x += Indent(k, 1) + TextsElement(k);
    for (const Hauptposition& h : k.H) {
        x += Indent(k, 1) + "<H" + Attribute("N", std::to_string(h.N)) + Attribute("X", std::to_string(h.X));
        if (h.U.empty()) {
            x += "/>";
            continue;
        }
        x += ">";
        for (const Unterposition& u : h.U) {
            // N 5 becomes "005"; W, X and Y stay plain decimals.
            x += Indent(k, 2) + "<U" + Attribute("N", Padded(u.N, 3)) + Attribute("W", std::to_string(u.W)) +
                 Attribute("X", std::to_string(u.X)) + Attribute("Y", std::to_string(u.Y));
            if (u.V.empty()) {
                x += "/>";
                continue;
            }
            x += ">";
            for (const Variable& v : u.V)
                x += Indent(k, 3) + "<V" + Attribute("N", std::to_string(v.N)) + Attribute("A", v.A) +
                     Attribute("E", std::to_string(v.E)) + "/>";
            x += Indent(k, 2) + "</U>";
        }
        x += Indent(k, 1) + "</H>";
    }
    if (!k.textsFirst) x += Indent(k, 1) + TextsElement(k);
    return x + "</Kapitel>";
}

// Codes 9, 10 and 13 are held here, so PhrasesForControlChars cannot pick them and starts below
// 31.
std::vector<Phrase> StandardPhrases() {
    return {{1, "<U N=\""}, {2, "<V N=\""}, {3, "\" X=\"0\" Y=\"0\""}, {4, "\" A=\""}, {5, "\" E=\""},
            {9, "</H>"},    {10, "</U>"},   {13, "\"/>"},                {31, "Ausgabe "}};
}

std::string HeaderChars(int32_t chapter, int32_t year, int32_t language, int64_t length, int64_t expanded,
                        const Header& header) {
    // Fields concatenate in a fixed order, and an override replaces its computed field whatever
    // its width. With the default signature and a one-digit language the sum is 4+4+1+3+9+9 = 30.
    return header.signature + header.year.value_or(Padded(year, 4)) + header.language.value_or(std::to_string(language)) +
           header.chapter.value_or(Padded(chapter, 3)) + header.length.value_or(Padded(length, 9)) +
           header.expanded.value_or(Padded(expanded, 9));
}

std::string Raw(const std::string& header30, const std::string& dictionary, const std::string& body) {
    // The blank between dictionary and body is the one byte Compress adds to the length.
    return header30 + dictionary + " " + body;
}

std::string Compress(const std::string& xmlBody, int32_t chapter, int32_t year, int32_t language,
                        const std::vector<Phrase>& phrases, const Header& header) {
    // The copy leaves the caller's list unchanged while control-character phrases are added.
    std::vector<Phrase> all = phrases;
    PhrasesForControlChars(xmlBody, all);
    const std::string w = Dictionary(all);
    const std::string k = Body(xmlBody, Usable(all));
    // Counts 30 header characters, the dictionary, the blank and the encoded body, whatever a
    // header override writes.
    const int64_t length = 30 + static_cast<int64_t>(w.size()) + 1 + static_cast<int64_t>(k.size());
    const int64_t expanded = static_cast<int64_t>(kDeclaration.size() + xmlBody.size());
    return Raw(HeaderChars(chapter, year, language, length, expanded, header), w, k);
}

std::string Compress(const Kapitel& k, const std::vector<Phrase>& phrases, const Header& header) {
    return Compress(Xml(k), k.number, k.year, k.language, phrases, header);
}

std::string Expected(const Kapitel& k) { return kDeclaration + Xml(k); }

std::string FileName(int32_t chapter, int32_t year, int32_t language) {
    // Chapter 241, year 2012, language 1 give "N121241.nvk": the year keeps two digits, while
    // language and chapter are unpadded.
    return "N" + Padded(year % 100, 2) + std::to_string(language) + std::to_string(chapter) + ".nvk";
}

std::string FileName(const Kapitel& k) { return FileName(k.number, k.year, k.language); }

void WriteFolder(const std::string& folder, const std::vector<Kapitel>& chapter) {
    for (const Kapitel& k : chapter) testutil::WriteBytes(folder + "/" + FileName(k), Compress(k));
}

std::string Container(const std::vector<std::string>& entries) {
    std::string c;
    // Entries are joined with no separator or count between them.
    for (const std::string& e : entries) c += e;
    return c;
}

std::string Container(const std::vector<Kapitel>& chapter) {
    std::vector<std::string> entries;
    for (const Kapitel& k : chapter) entries.push_back(Compress(k));
    return Container(entries);
}

std::string WithLengthField(std::string entry, const std::string& field) {
    // Offset 12 skips signature, year, language and chapter (4+4+1+3), and nine characters cover
    // the length field; a field of another size shifts everything after it.
    return entry.replace(12, 9, field);
}

std::string CutInPhrase(const Kapitel& k) {
    const std::string raw = Compress(k);
    // With the default header, the first line feed is the one closing the first dictionary
    // definition.
    return raw.substr(0, raw.find('\n'));  // the first phrase without its line feed
}

std::string Nested(int32_t chapter, int32_t year, int32_t language, int32_t depth) {
    Kapitel k;
    k.number = chapter;
    k.year = year;
    k.language = language;
    // Used as phrases 1 and 2, so each level costs two body bytes but adds 21 expanded bytes (17
    // for the start tag, 4 for the end tag).
    const std::string open = "<H N=\"241\" X=\"0\">", close = "</H>";
    std::string xml = RootTag(k);
    // Sizes the string once for all levels; the 16 spare bytes cover the 10-byte "</Kapitel>".
    xml.reserve(xml.size() + (open.size() + close.size()) * static_cast<size_t>(depth) + 16);
    for (int32_t i = 0; i < depth; ++i) xml += open;
    for (int32_t i = 0; i < depth; ++i) xml += close;
    xml += "</Kapitel>";
    return Compress(xml, chapter, year, language, {{1, open}, {2, close}});
}

std::string ExpansionBomb(int32_t chapter, int32_t year, int32_t language) {
    Kapitel k;
    k.number = chapter;
    k.year = year;
    k.language = language;
    const size_t n = size_t(1) << 20;
    const std::string dictionary = "\x01" + std::string(n, 'x') + "\n";
    // The n references to code 1 stand for 2^20 x 2^20 bytes, a value never built here.
    const std::string body = RootTag(k) + std::string(n, '\x01') + "</Kapitel>";
    const int64_t length = 30 + static_cast<int64_t>(dictionary.size() + 1 + body.size());
    // The expanded field is given rather than computed, since the true value has thirteen digits;
    // the length field is honest.
    return Raw(HeaderChars(chapter, year, language, length, 999999999), dictionary, body);
}

std::string TreeBomb(int32_t chapter, int32_t year, int32_t language, int32_t references, int32_t perPhrase) {
    Kapitel k;
    k.number = chapter;
    k.year = year;
    k.language = language;
    // A code 2 reference expands to next, which closes the current H and opens another.
    const std::string empty = "<U/>", open = "<H N=\"1\">", next = "</H>" + open;
    std::string elements;
    for (int32_t i = 0; i < perPhrase; ++i) elements += empty;
    const std::string dictionary = "\x01" + elements + "\n\x02" + next + "\n";
    // With perPhrase 4000, 32767 / 4000 = 8 references per H, so each H holds 32000 U elements;
    // any perPhrase above 32767 still gets 1.
    const int32_t perH = std::max<int32_t>(1, 32767 / std::max<int32_t>(1, perPhrase));
    std::string body = RootTag(k) + open;
    int64_t expanded = static_cast<int64_t>(kDeclaration.size() + body.size());
    for (int32_t i = 0; i < references; ++i) {
        // Every perH-th reference after the first starts a new H before its phrase.
        if (i > 0 && i % perH == 0) {
            body += '\x02';
            expanded += static_cast<int64_t>(next.size());
        }
        body += '\x01';
        expanded += static_cast<int64_t>(elements.size());
    }
    body += "</H></Kapitel>";
    // The 14 bytes of "</H></Kapitel>" (4 + 10).
    expanded += 14;
    const int64_t length = 30 + static_cast<int64_t>(dictionary.size() + 1 + body.size());
    return Raw(HeaderChars(chapter, year, language, length, expanded), dictionary, body);
}

void WriteSparseFile(const std::string& path, const std::string& start, int64_t size) {
    // O_TRUNC discards old content, so size alone sets the final length.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    // ftruncate extends the file past the written start, and the rest reads back as zeros.
    // Short-circuiting skips it when the write fails.
    const bool ok = ::write(fd, start.data(), start.size()) == static_cast<ssize_t>(start.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace vzk
