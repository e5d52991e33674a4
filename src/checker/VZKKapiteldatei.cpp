/*
 * Finds compressed catalogue chapters, either as single files in a directory or as entries in one
 * collection file, and reads their raw bytes. Single files are named from year, language and
 * chapter. The collection file is walked header by header, each header's length field leading to
 * the next entry. Sammeldateileser caches a 64 KiB window so that the short header reads do not
 * each go to the disk. Every reader returns an empty string on failure or exception.
 */
#include "checker/VZKKapiteldatei.h"

#include <algorithm>

#include "checker/VZKEntpackung.h"
#include "platform/files.h"

namespace orvalis {
namespace {

// How much of a container one read brings in.
constexpr size_t kFenster = 64 * 1024;

bool EndetMitTrenner(const std::string& pfad) {
    return !pfad.empty() && (pfad.back() == '\\' || pfad.back() == '/');
}

}  // namespace

std::string Kapiteldateiname(int32_t kapitel, int32_t jahr, int32_t sprache) {
    const std::string j = std::to_string(jahr);
    // Keeps the third and fourth digits of the year: kapitel 7, jahr 1234, sprache 2 give
    // N3427.nvk.
    const std::string yy = j.size() > 2 ? j.substr(2, 2) : std::string();
    return "N" + yy + std::to_string(sprache) + std::to_string(kapitel) + ".nvk";
}

std::string Kapiteldateipfad(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache) {
    // A backslash is added only when the path does not already end in a separator.
    return veravuvpfad + (EndetMitTrenner(veravuvpfad) ? "" : "\\") + Kapiteldateiname(kapitel, jahr, sprache);
}

std::string Sammeldateischluessel(int32_t kapitel, int32_t jahr, int32_t sprache) {
    // Compared with the eight header characters from offset 4; jahr 1234, sprache 2, kapitel 101
    // give "12342101".
    return std::to_string(jahr) + std::to_string(sprache) + std::to_string(kapitel);
}

std::string LeseKapitelDatei(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache) {
    try {
        const std::string pfad = Kapiteldateipfad(veravuvpfad, kapitel, jahr, sprache);
        if (!plat::Files().FileExists(pfad)) return {};
        // The size is that of the open file, checked before anything is read.
        std::unique_ptr<plat::FileReader> datei = plat::Files().OpenRead(pfad);
        const int64_t groesse = datei->Size();
        // An empty file, or one above kMaxKapitelRohgroesse, gives the same empty result as a
        // missing one.
        if (groesse <= 0 || groesse > kMaxKapitelRohgroesse) return {};
        std::string roh(static_cast<size_t>(groesse), '\0');
        // ReadAt may deliver fewer bytes; the string is cut to what arrived.
        roh.resize(datei->ReadAt(0, roh.data(), roh.size()));
        return roh;
    } catch (...) {
        return {};
    }
}

Sammeldateileser::Sammeldateileser(const std::string& pfad) : datei_(plat::Files().OpenRead(pfad)) {
    laenge_ = datei_->Size();
}

Sammeldateileser::~Sammeldateileser() = default;

std::string Sammeldateileser::Lies(int64_t offset, size_t n) {
    // An offset outside the file gives an empty string; n is then clipped to the bytes that
    // remain.
    if (offset < 0 || offset >= laenge_) return {};
    n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), laenge_ - offset));
    // Reads larger than one window bypass the cache and go straight to the file.
    if (n > kFenster) {
        std::string teil(n, '\0');
        teil.resize(datei_->ReadAt(offset, teil.data(), n));
        return teil;
    }
    const int64_t fensterEnde = fensterStart_ + static_cast<int64_t>(fenster_.size());
    // The window is reloaded from offset unless it already holds the whole range: with the window
    // at 0, a 100-byte read at 65500 reloads from 65500.
    if (offset < fensterStart_ || offset + static_cast<int64_t>(n) > fensterEnde) {
        fenster_.assign(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(kFenster), laenge_ - offset)), '\0');
        fenster_.resize(datei_->ReadAt(offset, fenster_.data(), fenster_.size()));
        fensterStart_ = offset;
    }
    const size_t von = static_cast<size_t>(offset - fensterStart_);
    // Clamped so that a short window read yields a shorter string instead of throwing.
    return fenster_.substr(von, std::min(n, fenster_.size() - std::min(von, fenster_.size())));
}

bool DurchlaufeSammeldatei(Sammeldateileser& datei,
                           const std::function<bool(const Sammeldateieintrag&)>& besuche) {
    Sammeldateieintrag e;
    while (e.offset < datei.Laenge()) {
        e.kopf = datei.Lies(e.offset, kKapitelkopfLaenge);
        // A header cut short by the end of the file makes the walk fail.
        if (e.kopf.size() < kKapitelkopfLaenge) return false;
        // The entry length is read from the nine characters at header position 12; a value
        // LeseKopfzahl refuses fails the walk.
        if (!LeseKopfzahl(std::string_view(e.kopf).substr(12, 9), e.laenge)) return false;
        // A visitor that returns false ends the walk as a success.
        if (!besuche(e)) return true;
        // A length of 0 would not move the walk: it ends there.
        if (e.laenge <= 0) return true;
        // The length counts from the entry's own offset, so the next header starts right after it.
        e.offset += e.laenge;
    }
    return true;
}

std::string LeseKapitelAusSammeldatei(const std::string& sammeldatei, int32_t kapitel, int32_t jahr,
                                      int32_t sprache) {
    try {
        if (!plat::Files().FileExists(sammeldatei)) return {};
        Sammeldateileser datei(sammeldatei);
        const std::string schluessel = Sammeldateischluessel(kapitel, jahr, sprache);
        std::string roh;
        bool ok = true;
        const bool durchlaufen = DurchlaufeSammeldatei(datei, [&](const Sammeldateieintrag& e) {
            // Entries with another key are passed over.
            if (e.kopf.compare(4, 8, schluessel) != 0) return true;
            // The first entry with the key wins. Its length is checked against
            // the bytes that remain before anything is read for it.
            if (e.laenge > datei.Laenge() - e.offset || e.laenge > kMaxKapitelRohgroesse)
                ok = false;
            else
                roh = datei.Lies(e.offset, static_cast<size_t>(e.laenge));
            return false;
        });
        // No match leaves roh empty; a broken walk or an oversize match also gives an empty
        // result.
        if (!durchlaufen || !ok) return {};
        return roh;
    } catch (...) {
        return {};
    }
}

}  // namespace orvalis
