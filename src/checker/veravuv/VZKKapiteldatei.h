// Where a catalogue chapter stands and how its compressed text is read: one
// file per chapter in a folder (mode 1), or entries back to back in one
// container file (mode 2), each entry a compressed chapter whose 30 header
// characters carry its key (year, language, chapter) and its length.
//
// The catalogue path is taken literally: "*" and "?" in it are ordinary
// characters. Nothing here raises a failure: a chapter that cannot be read
// comes back as an empty text.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class FileReader;
}

namespace orvalis {

// The chapter's file name: "N", the third and fourth character of the year in
// decimal, the language digit, the chapter in decimal, ".nvk" (chapter 241 of
// 2012 in French: N122241.nvk).
std::string Kapiteldateiname(int32_t kapitel, int32_t jahr, int32_t sprache);

// The chapter's path in the catalogue folder: the folder, a "\" unless it
// already ends with a separator, the file name.
std::string Kapiteldateipfad(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache);

// The container key: year, language and chapter in decimal, joined (20121241).
std::string Sammeldateischluessel(int32_t kapitel, int32_t jahr, int32_t sprache);

// The compressed chapter of a chapter file (LeseKapitelDatei): all its bytes;
// empty when the file is missing, cannot be read, or is larger than the
// largest chapter that is read.
std::string LeseKapitelDatei(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr, int32_t sprache);

// The compressed chapter of the first container entry whose characters 5-12
// equal the key (LeseKapitelAusSammeldatei); empty when the container is
// missing, holds no such entry, a header before it runs past the end of the
// file or carries a length that is not a number, or the entry itself runs past
// the end or is larger than the largest chapter that is read.
std::string LeseKapitelAusSammeldatei(const std::string& veravuvpfad, int32_t kapitel, int32_t jahr,
                                      int32_t sprache);

// A container opened for the walk over its entries. Reads go through a window
// of the file, so a walk over many small entries does not make a system call
// for each header.
class Sammeldateileser {
public:
    // Opens the container (a regular file); throws the file layer's errors.
    explicit Sammeldateileser(const std::string& veravuvpfad);
    ~Sammeldateileser();
    int64_t Laenge() const { return laenge_; }
    // Up to n bytes from the offset; fewer only at the end of the file.
    std::string Lies(int64_t offset, size_t n);
    // The same into ziel, whose room is used again (no allocation for a header).
    void Lies(int64_t offset, size_t n, std::string& ziel);

private:
    std::unique_ptr<plat::FileReader> datei_;
    int64_t laenge_ = 0;
    int64_t fensterStart_ = 0;
    std::string fenster_;
};

// One entry met by the walk: its offset in the file, its 30 header characters
// and its length as the header gives it.
struct Sammeldateieintrag {
    int64_t offset = 0;
    std::string kopf;
    int64_t laenge = 0;
};

// Walks the entries of the container from its first byte, advancing by each
// entry's length, and hands each entry to besuche, which answers whether the
// walk goes on. Counted from 1, as the container's positions are, the walk
// goes on while the position is less than the file's length: a single byte
// after the last entry is never read as a header. The length is read with its
// sign: an entry of length 0 or below would not move the walk forward (or
// move it back): it ends the container, and is not handed over. False on a
// failure: a header that runs past the end of the file, or a length that is
// not a number.
bool DurchlaufeSammeldatei(Sammeldateileser& datei,
                           const std::function<bool(const Sammeldateieintrag&)>& besuche);

// The entries of a container for the keys a run will ask for, found by one
// walk over the container rather than one walk for each chapter: for each
// key its first entry, as far as the walk gets (a header that fails ends it;
// entries before that one stay found). The container stays open, so each
// chapter is then read from the very file that was walked.
class Sammeldateiverzeichnis {
public:
    // Opens the container and walks it until every key is found or the
    // container ends; throws the file layer's errors.
    Sammeldateiverzeichnis(const std::string& veravuvpfad, const std::vector<std::string>& schluessel);
    ~Sammeldateiverzeichnis();
    // The compressed chapter of the first entry with the key, by the rules of
    // LeseKapitelAusSammeldatei; empty when the walk found none, or the entry
    // runs past the end of the file or is larger than the largest chapter
    // that is read.
    std::string Kapitelrohtext(const std::string& schluessel);

private:
    Sammeldateileser datei_;
    std::map<std::string, Sammeldateieintrag> eintraege_;
};

}  // namespace orvalis
