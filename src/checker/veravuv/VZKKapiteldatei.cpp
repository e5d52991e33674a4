/*
 * Finds the compressed text of a catalogue chapter, either in its own file in the catalogue folder
 * or as an entry of a container file. A container is a chain of entries, each beginning with a
 * 30-character header whose characters 4 to 11 hold the key and 12 to 20 the entry's length;
 * DurchlaufeSammeldatei steps from header to header by that length. Sammeldateileser reads the
 * container through one cached window, so the many small header reads of a walk cost few file
 * reads. Sammeldateiverzeichnis walks once for a set of keys and keeps their entries, and the free
 * readers turn a failure into an empty text, passing only bad_alloc on.
 */
#include "checker/veravuv/VZKKapiteldatei.h"

#include <algorithm>
#include <new>
#include <set>

#include "checker/veravuv/VZKEntpackung.h"
#include "platform/files.h"

namespace orvalis {
namespace {

// How much of a container one read brings in.
constexpr size_t kFenster = 64 * 1024;

bool EndetMitTrenner(const std::string& pfad) {
    return !pfad.empty() && (pfad.back() == '\\' || pfad.back() == '/');
}

}  // namespace

// The third and fourth digits of the year; a year of two digits or fewer adds nothing, and neither
// language nor chapter is padded.
std::string Kapiteldateiname(int32_t kapitel, int32_t jahr, int32_t sprache) {
    const std::string j = std::to_string(jahr);
    const std::string yy = j.size() > 2 ? j.substr(2, 2) : std::string();
    return "N" + yy + std::to_string(sprache) + std::to_string(kapitel) + ".nvk";
}

std::string Kapiteldateipfad(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache) {
    return veravuvpfad + (EndetMitTrenner(veravuvpfad) ? "" : "\\") + Kapiteldateiname(kapitel, jahr, sprache);
}

// It matches the 8-character key in a header only when the year has four digits, the language one
// and the chapter three.
std::string Sammeldateischluessel(int32_t kapitel, int32_t jahr, int32_t sprache) {
    return std::to_string(jahr) + std::to_string(sprache) + std::to_string(kapitel);
}

std::string LeseKapitelDatei(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache) {
    try {
        const std::string pfad = Kapiteldateipfad(veravuvpfad, kapitel, jahr, sprache);
        // A missing file gives the same empty text as an unreadable one.
        if (!plat::Files().FileExists(pfad)) return {};
        // The size is that of the open file, checked before anything is read.
        std::unique_ptr<plat::FileReader> datei = plat::Files().OpenRead(pfad);
        const int64_t groesse = datei->Size();
        // An empty or oversized file is refused before any memory is taken for it.
        if (groesse <= 0 || groesse > kMaxKapitelRohgroesse) return {};
        std::string roh(static_cast<size_t>(groesse), '\0');
        // The text is cut to the bytes that ReadAt delivered.
        roh.resize(datei->ReadAt(0, roh.data(), roh.size()));
        return roh;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

Sammeldateileser::Sammeldateileser(const std::string& veravuvpfad) : datei_(plat::Files().OpenRead(veravuvpfad)) {
    // The length is taken once when the file is opened, and every read is clamped to it.
    laenge_ = datei_->Size();
}

Sammeldateileser::~Sammeldateileser() = default;

std::string Sammeldateileser::Lies(int64_t offset, size_t n) {
    std::string teil;
    Lies(offset, n, teil);
    return teil;
}

void Sammeldateileser::Lies(int64_t offset, size_t n, std::string& ziel) {
    ziel.clear();
    // An offset outside the file gives an empty result without any read.
    if (offset < 0 || offset >= laenge_) return;
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), laenge_ - offset));
    // A read larger than the window bypasses it and leaves it as it was.
    if (n > kFenster) {
        ziel.resize(n);
        ziel.resize(datei_->ReadAt(offset, ziel.data(), n));
        return;
    }
    const int64_t fensterEnde = fensterStart_ + static_cast<int64_t>(fenster_.size());
    // A window at 0 holding 65536 bytes is reloaded from 65520 for a 30-byte read there.
    if (offset < fensterStart_ || offset + static_cast<int64_t>(n) > fensterEnde) {
        fenster_.assign(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kFenster), laenge_ - offset)), '\0');
        fenster_.resize(datei_->ReadAt(offset, fenster_.data(), fenster_.size()));
        fensterStart_ = offset;
    }
    // Both min calls keep the copy inside a window that came back short, so ziel can be shorter
    // than n.
    const size_t von = std::min(static_cast<size_t>(offset - fensterStart_), fenster_.size());
    ziel.assign(fenster_, von, std::min(n, fenster_.size() - von));
}

bool DurchlaufeSammeldatei(Sammeldateileser& datei,
                           const std::function<bool(const Sammeldateieintrag&)>& besuche) {
    Sammeldateieintrag e;
    // A single trailing byte is not taken for a header.
    while (e.offset + 1 < datei.Laenge()) {
        datei.Lies(e.offset, kKapitelkopfLaenge, e.kopf);
        // A header cut off by the end of the file ends the walk as a failure.
        if (e.kopf.size() < kKapitelkopfLaenge) return false;
        if (!LeseKopfzahl(std::string_view(e.kopf).substr(12, 9), e.laenge)) return false;
        // A length of 0 or less would not move the walk on, so the walk ends there as a success.
        if (e.laenge <= 0) return true;
        // A visitor that returns false stops the walk, which also counts as a success.
        if (!besuche(e)) return true;
        e.offset += e.laenge;
    }
    return true;
}

Sammeldateiverzeichnis::Sammeldateiverzeichnis(const std::string& veravuvpfad, const std::vector<std::string>& schluessel)
    : datei_(veravuvpfad) {
    // Duplicate keys collapse, so the count used below is that of the distinct keys.
    const std::set<std::string> gesucht(schluessel.begin(), schluessel.end());
    // What the walk meets after a failing header is never reached, as in a
    // walk for one key: the entries found before it stay.
    DurchlaufeSammeldatei(datei_, [&](const Sammeldateieintrag& e) {
        std::string schluessel8 = e.kopf.substr(4, 8);
        // emplace keeps the first entry of a key, and a later one with the same key is ignored.
        if (gesucht.count(schluessel8) != 0) eintraege_.emplace(std::move(schluessel8), e);
        // The walk stops as soon as every wanted key is found; with no keys it stops after the
        // first entry.
        return eintraege_.size() < gesucht.size();
    });
}

Sammeldateiverzeichnis::~Sammeldateiverzeichnis() = default;

std::string Sammeldateiverzeichnis::Kapitelrohtext(const std::string& schluessel) {
    const auto it = eintraege_.find(schluessel);
    if (it == eintraege_.end()) return {};
    const Sammeldateieintrag& e = it->second;
    // The length is checked against the bytes that remain before anything is
    // read for the entry.
    if (e.laenge > datei_.Laenge() - e.offset || e.laenge > kMaxKapitelRohgroesse) return {};
    std::string roh = datei_.Lies(e.offset, static_cast<size_t>(e.laenge));
    if (static_cast<int64_t>(roh.size()) != e.laenge) return {};  // the file shrank meanwhile
    return roh;
}

std::string LeseKapitelAusSammeldatei(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr,
                                      int32_t sprache) {
    try {
        if (!plat::Files().FileExists(veravuvpfad)) return {};
        const std::string schluessel = Sammeldateischluessel(kapitel, jahr, sprache);
        // The directory is built for this one key and then dropped, so each call walks the
        // container again from its start.
        return Sammeldateiverzeichnis(veravuvpfad, {schluessel}).Kapitelrohtext(schluessel);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        return {};
    }
}

}  // namespace orvalis
