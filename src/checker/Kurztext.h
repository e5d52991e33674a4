// A text of at most N UTF-16 units kept inside the object that holds it. The
// title of a position is a field of 30 columns, and a file holds one for every
// position: as a string of its own each would cost an allocation, and more
// memory than the text.
//
// The units of nearly every text are characters of the ANSI code page (the
// records of a file in the DOS code page are converted to it): such a text is
// kept as the code page's bytes, one byte a unit. A text with any other unit
// (from a file in UTF-8) keeps its units in an allocation of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace orvalis {

template <size_t N>
class Kurztext {
    static_assert(N <= 255, "the length is kept in one byte");
    static_assert(N >= sizeof(char16_t*), "the bytes hold the address of the units kept apart");

public:
    Kurztext() = default;
    Kurztext(std::u16string_view text) { *this = text; }
    Kurztext(const Kurztext& o) { *this = o.Text(); }
    Kurztext& operator=(const Kurztext& o) {
        if (this != &o) *this = o.Text();
        return *this;
    }
    Kurztext(Kurztext&& o) noexcept { Nimm(o); }
    Kurztext& operator=(Kurztext&& o) noexcept {
        if (this != &o) {
            Gib();
            Nimm(o);
        }
        return *this;
    }
    ~Kurztext() { Gib(); }

    // A longer text is refused: the fields kept this way are never longer.
    Kurztext& operator=(std::u16string_view text) {
        if (text.size() > N) throw std::length_error("text longer than its field");
        uint8_t bytes[N];
        bool alsBytes = true;
        for (size_t k = 0; k < text.size() && alsBytes; ++k) {
            const char16_t c = text[k];
            unsigned char b = static_cast<unsigned char>(c);
            // ASCII and Latin-1 from 160 on are their own bytes.
            if (c >= 0x80 && (c < 0xA0 || c > 0xFF))
                alsBytes = plat::UnicodeToCp1252(c, b) && plat::Cp1252ToUnicode(b) == c;
            bytes[k] = b;
        }
        char16_t* einheiten = nullptr;
        if (!alsBytes) {
            einheiten = new char16_t[text.size()];
            text.copy(einheiten, text.size());
        }
        Gib();
        if (einheiten)
            std::memcpy(daten_, &einheiten, sizeof einheiten);
        else
            std::memcpy(daten_, bytes, text.size());
        laenge_ = static_cast<uint8_t>(text.size());
        einheiten_ = einheiten != nullptr;
        return *this;
    }

    bool empty() const { return laenge_ == 0; }
    size_t size() const { return laenge_; }
    std::u16string Text() const {
        if (einheiten_) return std::u16string(Einheiten(), laenge_);
        std::u16string s(laenge_, u'\0');
        for (size_t k = 0; k < laenge_; ++k) {
            const uint8_t b = daten_[k];
            s[k] = b < 0x80 || b >= 0xA0 ? b : static_cast<char16_t>(plat::Cp1252ToUnicode(b));
        }
        return s;
    }
    operator std::u16string() const { return Text(); }

    friend bool operator==(const Kurztext& a, std::u16string_view b) { return a.Text() == b; }
    friend bool operator!=(const Kurztext& a, std::u16string_view b) { return !(a == b); }

private:
    char16_t* Einheiten() const {
        char16_t* p = nullptr;
        std::memcpy(&p, daten_, sizeof p);
        return p;
    }
    void Gib() {
        if (einheiten_) delete[] Einheiten();
        einheiten_ = false;
        laenge_ = 0;
    }
    void Nimm(Kurztext& o) {
        std::memcpy(daten_, o.daten_, N);
        laenge_ = o.laenge_;
        einheiten_ = o.einheiten_;
        o.einheiten_ = false;
        o.laenge_ = 0;
    }

    uint8_t daten_[N] = {};  // the bytes, or the address of the units
    uint8_t laenge_ = 0;
    bool einheiten_ = false;
};

}  // namespace orvalis
