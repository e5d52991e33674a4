// The records of an exchange file, held in one buffer: the file's own bytes
// for a file in the DOS code page (one unit of text per byte, the character
// that byte stands for in the ANSI code page), decoded UTF-16 units for a file
// with the UTF-8 mark. A record is a stretch of that buffer between line ends;
// the list keeps two bytes of length per record and the start of every
// 32nd, so reading a file allocates nothing per record, and a file of
// millions of empty records costs little more than its bytes.
//
// The bytes may be those of the file where the file layer holds them (a
// mapping of the file): they are never written. Converting the records from
// the DOS code page changes the table of what each byte stands for, not the
// bytes.
//
// The records read as UTF-16 text, as design section 2 asks: a copy through
// operator[] or Kopiere, or unit by unit through a Recordsicht.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"

namespace orvalis {

// The character each byte stands for in the ANSI code page.
extern const char16_t kZeichen[256];

// A record as it stands in the buffer; valid until the list changes.
class Recordsicht {
public:
    Recordsicht() = default;
    size_t size() const { return laenge_; }
    bool empty() const { return laenge_ == 0; }
    char16_t operator[](size_t k) const {
        return bytes_ ? tabelle_[static_cast<unsigned char>(bytes_[k])] : text_[k];
    }
    // The unit at a column (from 1); 0 where the record is shorter.
    char16_t Spalte(int64_t spalte) const {
        return spalte >= 1 && static_cast<size_t>(spalte) <= laenge_ ? (*this)[static_cast<size_t>(spalte) - 1] : 0;
    }
    void KopiereNach(std::u16string& ziel) const;
    std::u16string Text() const;
    // The record's bytes, for a list of a file in the DOS code page whose
    // records are not converted yet (each byte stands for the unit kZeichen
    // gives); null for a list of units or of converted records.
    const unsigned char* Bytes() const {
        return tabelle_ == kZeichen ? reinterpret_cast<const unsigned char*>(bytes_) : nullptr;
    }

private:
    friend class Recordliste;
    const char* bytes_ = nullptr;
    const char16_t* tabelle_ = kZeichen;  // what each byte stands for
    const char16_t* text_ = nullptr;
    size_t laenge_ = 0;
};

// A record of a list of bytes where it stands (Recordsicht::Bytes), each byte
// read as the unit it stands for: for loops that look at many units of a
// record.
struct Bytesicht {
    const unsigned char* p;
    size_t n;
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    char16_t operator[](size_t i) const { return kZeichen[p[i]]; }
};

class Recordliste {
public:
    Recordliste() = default;
    Recordliste(Recordliste&&) noexcept = default;
    Recordliste& operator=(Recordliste&&) noexcept = default;

    size_t size() const { return laengen_.size(); }
    bool empty() const { return laengen_.empty(); }
    void clear();

    // A copy of record i.
    std::u16string operator[](size_t i) const { return Sicht(i).Text(); }
    std::u16string front() const { return (*this)[0]; }
    std::u16string back() const { return (*this)[size() - 1]; }
    Recordsicht Sicht(size_t i) const;
    // Record i into ziel, reusing its storage.
    void Kopiere(size_t i, std::u16string& ziel) const { Sicht(i).KopiereNach(ziel); }
    // The unit of record i at a column (from 1); 0 where the record is shorter.
    char16_t Spalte(size_t i, int64_t spalte) const { return Sicht(i).Spalte(spalte); }

    // Adds a record at the end (it holds no CR and no LF).
    void push_back(std::u16string_view record);

    // The reader: the bytes of the file become the buffer (the list keeps
    // the file's bytes where they stand, or takes the text), then each record
    // is given by its start and length in it, in file order, each one
    // separated from the one before by CR LF, CR or LF. The list makes room
    // for the records expected; should more come, it counts the line ends
    // left and makes room for them all at once.
    void NimmDatei(std::unique_ptr<plat::FileBytes> datei, size_t records);
    void NimmBytes(std::string bytes, size_t records);
    void NimmByterecord(size_t anfang, size_t laenge);
    std::string_view Bytepuffer() const { return Puffer(); }
    // For a file with the UTF-8 mark: the decoded records, appended; room is
    // made for that many records and units.
    void NimmText(size_t records, size_t einheiten = 0);

    // Every record converted from the DOS code page to ANSI; a record ends at
    // its first NUL. The bytes stay as they are: what each stands for changes.
    void KonvertiereOemNachAnsi();
    // The records in a new order: the record now at folge[i] goes to i.
    void Ordne(const std::vector<int32_t>& folge);

private:
    static constexpr size_t kMarke = 32;  // the start of every 32nd record is kept
    static constexpr uint16_t kLang = 0xFFFF;

    size_t Laenge(size_t i) const;  // as stored, before any cut at a NUL
    size_t Trenner(size_t pos) const;
    std::string_view Puffer() const { return datei_ ? dateiBytes_ : std::string_view(bytes_); }
    const char16_t* Tabelle() const { return tabelle_.empty() ? kZeichen : tabelle_.data(); }
    void Eigene();  // a file's bytes become the list's own, to be added to
    void Neu(size_t anfang, size_t laenge);
    void PlatzFuerRest(size_t anfang);
    void WirdText();

    // Where the record last looked at starts: records are mostly looked at
    // in order, and the next one starts after it.
    mutable size_t gesehen_ = SIZE_MAX, gesehenAnfang_ = 0;

    bool bytemodus_ = true;
    std::string bytes_;                          // the list's own bytes
    std::unique_ptr<plat::FileBytes> datei_;     // or a file's bytes, where they stand
    std::string_view dateiBytes_;
    std::vector<char16_t> tabelle_;              // what each byte stands for; empty: kZeichen
    std::u16string text_;
    std::vector<uint16_t> laengen_;
    std::vector<size_t> marken_;
    std::unordered_map<size_t, size_t> lang_;       // records of kLang units or more
    std::unordered_map<size_t, size_t> gekuerzt_;   // records cut at a NUL: their length now
    size_t ende_ = 0;                               // the end of the last record
};

// The file line of each record: 0, 1, 2 ... as long as the records stand in
// file order, which takes no memory; any other list of lines as given.
class Zeilennummernliste {
public:
    size_t size() const { return fortlaufend_ ? anzahl_ : liste_.size(); }
    bool empty() const { return size() == 0; }
    void clear() {
        fortlaufend_ = true;
        anzahl_ = 0;
        liste_.clear();
    }
    int32_t operator[](size_t i) const { return fortlaufend_ ? static_cast<int32_t>(i) : liste_[i]; }
    void push_back(int32_t zeile);
    // 0 to n - 1.
    void Fortlaufend(size_t n) {
        clear();
        anzahl_ = n;
    }
    void Setze(std::vector<int32_t> zeilen);
    std::vector<int32_t> Liste() const;

private:
    bool fortlaufend_ = true;
    size_t anzahl_ = 0;
    std::vector<int32_t> liste_;
};

}  // namespace orvalis
