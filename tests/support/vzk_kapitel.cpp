/*
 * Builds test catalogue chapters as byte strings. Xml turns a Kapitel into XML text, and
 * Komprimiere replaces phrase occurrences with one-byte codes behind the 30 header characters and
 * the dictionary. Komprimiere adds control-character phrases, writes every definition, encodes the
 * body only with the usable codes sorted longest first, and derives both header lengths from the
 * pieces. Dateiname, SchreibeOrdner and Container package compressed chapters as files or
 * concatenated entries. The hostile builders assemble pieces through Roh and Kopfzeichen, so huge
 * expanded texts never exist in memory.
 */
#include "support/vzk_kapitel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/codepage.h"
#include "support/test_files.h"

namespace vzk {
namespace {

// Never written into the body; Erwartet prepends it, and Komprimiere counts its size in the
// expanded length, so the two agree.
const std::string kDeklaration = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

std::string Ansi(const std::string& utf8) { return plat::Utf8ToCp1252(utf8); }

// Only the value is converted to the code page. An empty value still yields the attribute, so an
// unset Z appears as Z="".
std::string Attribut(const std::string& name, const std::string& wert) {
    return " " + name + "=\"" + Ansi(wert) + "\"";
}

// The width is a minimum: Gepolstert(7, 3) gives "007", while Gepolstert(2012, 2) keeps "2012".
std::string Gepolstert(int64_t zahl, int breite) {
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%0*lld", breite, static_cast<long long>(zahl));
    return puffer;
}

// The start tag of the root.
std::string Wurzel(const Kapitel& k) {
    return "<Kapitel" + Attribut("N", std::to_string(k.nummer)) + Attribut("V", std::to_string(k.jahr)) +
           Attribut("S", std::to_string(k.sprache)) + Attribut("A", k.A) + Attribut("T", k.T) +
           Attribut("Z", k.Z) + ">";
}

// An empty text omits the element rather than writing an empty one.
std::string Texte(const Kapitel& k) { return k.texte.empty() ? "" : "<Texte>" + Ansi(k.texte) + "</Texte>"; }

// Blanks before an element at the depth, when the chapter is indented.
std::string Einzug(const Kapitel& k, int tiefe) { return k.eingerueckt ? std::string(2 * tiefe, ' ') : ""; }

// The phrases with a code from 1 to 31, longest first.
std::vector<Phrase> Verwendbar(std::vector<Phrase> phrasen) {
    // Removes codes unusable as body references, and empty texts, which would match everywhere
    // without advancing Koerper's scan.
    phrasen.erase(std::remove_if(phrasen.begin(), phrasen.end(),
                                 [](const Phrase& p) { return p.code < 1 || p.code > 31 || p.text.empty(); }),
                  phrasen.end());
    // Longest first makes Koerper's first match the longest; the stable sort keeps dictionary
    // order for equal lengths, so the 12-character "\" X=\"0\" Y=\"0\"" precedes "\"/>".
    std::stable_sort(phrasen.begin(), phrasen.end(),
                     [](const Phrase& a, const Phrase& b) { return a.text.size() > b.text.size(); });
    return phrasen;
}

// A text character below 32 cannot stand in the body for itself: it gets a
// phrase of its own under a code the dictionary leaves free. (A line feed
// cannot be held at all: it ends every phrase.)
void PhrasenFuerSteuerzeichen(const std::string& text, std::vector<Phrase>& phrasen) {
    for (unsigned char c : text) {
        if (c >= 32) continue;
        if (c == '\n') throw std::invalid_argument("a chapter cannot hold a line feed");
        const std::string zeichen(1, static_cast<char>(c));
        // A control character occurring many times still gets one phrase.
        if (std::any_of(phrasen.begin(), phrasen.end(), [&](const Phrase& p) { return p.text == zeichen; }))
            continue;
        // Searches downward from 31 for an unused code. With Standardphrasen, 31 is taken, so a
        // tab gets 30 and a carriage return after it gets 29.
        int frei = 31;
        while (frei >= 1 &&
               std::any_of(phrasen.begin(), phrasen.end(), [&](const Phrase& p) { return p.code == frei; }))
            --frei;
        if (frei < 1) throw std::invalid_argument("no phrase code left for a control character");
        // Appended to the caller-supplied list, so Woerterbuch writes it and Verwendbar passes it
        // to Koerper.
        phrasen.push_back({frei, zeichen});
    }
}

std::string Woerterbuch(const std::vector<Phrase>& phrasen) {
    std::string w;
    // Code byte, text and line feed per definition; out-of-range codes are written too and only
    // skipped by Koerper.
    for (const Phrase& p : phrasen) w += static_cast<char>(p.code) + p.text + "\n";
    return w;
}

std::string Koerper(const std::string& xml, const std::vector<Phrase>& verwendbar) {
    std::string k;
    // At each position the first, and therefore longest, matching phrase becomes its code byte and
    // the scan skips its text; otherwise one byte is copied. A phrase longer than the remainder
    // cannot match.
    for (size_t i = 0; i < xml.size();) {
        auto p = std::find_if(verwendbar.begin(), verwendbar.end(),
                              [&](const Phrase& ph) { return xml.compare(i, ph.text.size(), ph.text) == 0; });
        if (p != verwendbar.end()) {
            k += static_cast<char>(p->code);
            i += p->text.size();
        } else {
            k += xml[i++];
        }
    }
    return k;
}

}  // namespace

// Order: root start tag, Texte when texteVorne, each H with U and V children, Texte otherwise,
// root end tag. Childless H and U elements are self-closing. Einzug adds two blanks per depth, six
// before a V.
std::string Xml(const Kapitel& k) {
    std::string x = Wurzel(k);
    if (k.texteVorne) x += Einzug(k, 1) + Texte(k);
    for (const Hauptposition& h : k.H) {
        x += Einzug(k, 1) + "<H" + Attribut("N", std::to_string(h.N)) + Attribut("X", std::to_string(h.X));
        if (h.U.empty()) {
            x += "/>";
            continue;
        }
        x += ">";
        for (const Unterposition& u : h.U) {
            // N 5 is written "005"; W, X and Y are plain decimals.
            x += Einzug(k, 2) + "<U" + Attribut("N", Gepolstert(u.N, 3)) + Attribut("W", std::to_string(u.W)) +
                 Attribut("X", std::to_string(u.X)) + Attribut("Y", std::to_string(u.Y));
            if (u.V.empty()) {
                x += "/>";
                continue;
            }
            x += ">";
            for (const Variable& v : u.V)
                x += Einzug(k, 3) + "<V" + Attribut("N", std::to_string(v.N)) + Attribut("A", v.A) +
                     Attribut("E", std::to_string(v.E)) + "/>";
            x += Einzug(k, 2) + "</U>";
        }
        x += Einzug(k, 1) + "</H>";
    }
    if (!k.texteVorne) x += Einzug(k, 1) + Texte(k);
    return x + "</Kapitel>";
}

// Codes 9, 10 and 13 are held here, so PhrasenFuerSteuerzeichen never assigns them.
std::vector<Phrase> Standardphrasen() {
    return {{1, "<U N=\""}, {2, "<V N=\""}, {3, "\" X=\"0\" Y=\"0\""}, {4, "\" A=\""}, {5, "\" E=\""},
            {9, "</H>"},    {10, "</U>"},   {13, "\"/>"},                {31, "Ausgabe "}};
}

std::string Kopfzeichen(int32_t kapitel, int32_t jahr, int32_t sprache, int64_t laenge, int64_t entpackt,
                        const Kopf& kopf) {
    // Overrides replace their field as given, whatever the width. Defaults give 4+4+1+3+9+9 = 30
    // characters for a one-digit language.
    return kopf.signatur + kopf.jahr.value_or(Gepolstert(jahr, 4)) + kopf.sprache.value_or(std::to_string(sprache)) +
           kopf.kapitel.value_or(Gepolstert(kapitel, 3)) + kopf.laenge.value_or(Gepolstert(laenge, 9)) +
           kopf.entpackt.value_or(Gepolstert(entpackt, 9));
}

std::string Roh(const std::string& kopf30, const std::string& woerterbuch, const std::string& koerper) {
    // The blank is the single byte Komprimiere adds between dictionary and body.
    return kopf30 + woerterbuch + " " + koerper;
}

std::string Komprimiere(const std::string& xmlKoerper, int32_t kapitel, int32_t jahr, int32_t sprache,
                        const std::vector<Phrase>& phrasen, const Kopf& kopf) {
    // The copy leaves the caller's list untouched.
    std::vector<Phrase> alle = phrasen;
    PhrasenFuerSteuerzeichen(xmlKoerper, alle);
    const std::string w = Woerterbuch(alle);
    const std::string k = Koerper(xmlKoerper, Verwendbar(alle));
    // Header 30, dictionary, blank and body, regardless of header overrides.
    const int64_t laenge = 30 + static_cast<int64_t>(w.size()) + 1 + static_cast<int64_t>(k.size());
    const int64_t entpackt = static_cast<int64_t>(kDeklaration.size() + xmlKoerper.size());
    return Roh(Kopfzeichen(kapitel, jahr, sprache, laenge, entpackt, kopf), w, k);
}

std::string Komprimiere(const Kapitel& k, const std::vector<Phrase>& phrasen, const Kopf& kopf) {
    return Komprimiere(Xml(k), k.nummer, k.jahr, k.sprache, phrasen, kopf);
}

std::string Erwartet(const Kapitel& k) { return kDeklaration + Xml(k); }

std::string Dateiname(int32_t kapitel, int32_t jahr, int32_t sprache) {
    // Chapter 241, year 2012, language 1 give "N121241.nvk".
    return "N" + Gepolstert(jahr % 100, 2) + std::to_string(sprache) + std::to_string(kapitel) + ".nvk";
}

std::string Dateiname(const Kapitel& k) { return Dateiname(k.nummer, k.jahr, k.sprache); }

void SchreibeOrdner(const std::string& ordner, const std::vector<Kapitel>& kapitel) {
    for (const Kapitel& k : kapitel) testutil::WriteBytes(ordner + "/" + Dateiname(k), Komprimiere(k));
}

std::string Container(const std::vector<std::string>& eintraege) {
    std::string c;
    // Entries are joined with no separator or count.
    for (const std::string& e : eintraege) c += e;
    return c;
}

std::string Container(const std::vector<Kapitel>& kapitel) {
    std::vector<std::string> eintraege;
    for (const Kapitel& k : kapitel) eintraege.push_back(Komprimiere(k));
    return Container(eintraege);
}

std::string MitLaengenfeld(std::string eintrag, const std::string& feld) {
    // Offset 12 skips signature, year, language and chapter (4+4+1+3); nine characters make up the
    // length field.
    return eintrag.replace(12, 9, feld);
}

std::string AbgeschnittenInPhrase(const Kapitel& k) {
    const std::string roh = Komprimiere(k);
    // With the default header, the first line feed ends the first definition.
    return roh.substr(0, roh.find('\n'));  // the first phrase without its line feed
}

std::string Verschachtelt(int32_t kapitel, int32_t jahr, int32_t sprache, int32_t tiefe) {
    Kapitel k;
    k.nummer = kapitel;
    k.jahr = jahr;
    k.sprache = sprache;
    // As phrases 1 and 2, each level costs two body bytes but adds 21 expanded bytes (17 + 4).
    const std::string auf = "<H N=\"241\" X=\"0\">", zu = "</H>";
    std::string xml = Wurzel(k);
    // One allocation for all levels; 16 spare bytes cover "</Kapitel>".
    xml.reserve(xml.size() + (auf.size() + zu.size()) * static_cast<size_t>(tiefe) + 16);
    for (int32_t i = 0; i < tiefe; ++i) xml += auf;
    for (int32_t i = 0; i < tiefe; ++i) xml += zu;
    xml += "</Kapitel>";
    return Komprimiere(xml, kapitel, jahr, sprache, {{1, auf}, {2, zu}});
}

std::string Expansionsbombe(int32_t kapitel, int32_t jahr, int32_t sprache) {
    Kapitel k;
    k.nummer = kapitel;
    k.jahr = jahr;
    k.sprache = sprache;
    const size_t n = size_t(1) << 20;
    const std::string woerterbuch = "\x01" + std::string(n, 'x') + "\n";
    // The n references to code 1 stand for 2^40 bytes, never built.
    const std::string koerper = Wurzel(k) + std::string(n, '\x01') + "</Kapitel>";
    const int64_t laenge = 30 + static_cast<int64_t>(woerterbuch.size() + 1 + koerper.size());
    // The expanded field is given, since the true value has thirteen digits; the length field is
    // computed.
    return Roh(Kopfzeichen(kapitel, jahr, sprache, laenge, 999999999), woerterbuch, koerper);
}

std::string Baumbombe(int32_t kapitel, int32_t jahr, int32_t sprache, int32_t verweise, int32_t jePhrase) {
    Kapitel k;
    k.nummer = kapitel;
    k.jahr = jahr;
    k.sprache = sprache;
    // A code 2 reference expands to wechsel, closing one H and opening the next.
    const std::string leer = "<U/>", auf = "<H N=\"1\">", wechsel = "</H>" + auf;
    std::string elemente;
    for (int32_t i = 0; i < jePhrase; ++i) elemente += leer;
    const std::string woerterbuch = "\x01" + elemente + "\n\x02" + wechsel + "\n";
    // jePhrase 4000 gives 8 references, 32000 U elements, per H; above 32767 it stays 1.
    const int32_t jeH = std::max<int32_t>(1, 32767 / std::max<int32_t>(1, jePhrase));
    std::string koerper = Wurzel(k) + auf;
    int64_t entpackt = static_cast<int64_t>(kDeklaration.size() + koerper.size());
    for (int32_t i = 0; i < verweise; ++i) {
        // Every jeH-th reference after the first opens a new H first.
        if (i > 0 && i % jeH == 0) {
            koerper += '\x02';
            entpackt += static_cast<int64_t>(wechsel.size());
        }
        koerper += '\x01';
        entpackt += static_cast<int64_t>(elemente.size());
    }
    koerper += "</H></Kapitel>";
    // The 14 bytes of "</H></Kapitel>".
    entpackt += 14;
    const int64_t laenge = 30 + static_cast<int64_t>(woerterbuch.size() + 1 + koerper.size());
    return Roh(Kopfzeichen(kapitel, jahr, sprache, laenge, entpackt), woerterbuch, koerper);
}

void SchreibeDuenneDatei(const std::string& pfad, const std::string& anfang, int64_t groesse) {
    // O_TRUNC drops old content, so groesse alone sets the length.
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + pfad);
    // ftruncate extends past the start, and the rest reads back as zeros; it is skipped when the
    // write fails.
    const bool ok = ::write(fd, anfang.data(), anfang.size()) == static_cast<ssize_t>(anfang.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(groesse)) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write " + pfad);
}

}  // namespace vzk
