// A text of at most N UTF-16 units kept inside the object that holds it. The
// title of a position is a field of 30 columns, and a file holds one for every
// position: as a string of its own each would cost an allocation, and more
// memory than the text.
//
// The units of nearly every text are characters of the ANSI code page (the
// records of a file in the DOS code page are converted to it): such a text is
// kept as the code page's bytes, one byte a unit. A text with any other unit
// (from a file in UTF-8) keeps its units in an allocation of its own, whose
// address takes the place of the bytes, aligned as a pointer: a leak checker,
// which looks for pointers at aligned places only, finds it there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        // ASCII and Latin-1 from 160 on are their own bytes; the rest of the
        // code page is looked up.
        if (AlsLatin1(text)) return *this;
        uint8_t bytes[N];
        bool alsBytes = true;
        for (size_t k = 0; k < text.size() && alsBytes; ++k) {
            const char16_t c = text[k];
            unsigned char b = static_cast<unsigned char>(c);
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
    // Takes the text as its own bytes where every unit is ASCII or Latin-1
    // from 160 on (eight at a time where the platform allows); false, with
    // nothing changed, where one is not. Not inlined: the compiler would
    // take the sixteen-byte loads of a short text for reads past its end.
    [[gnu::noinline]] bool AlsLatin1(std::u16string_view text) {
        uint8_t bytes[N];
        size_t k = 0;
#if defined(__SSE2__)
        const __m128i hoch = _mm_set1_epi16(static_cast<short>(0xFF00));
        const __m128i c1maske = _mm_set1_epi16(static_cast<short>(0xFFE0)), c1 = _mm_set1_epi16(0x80);
        for (const size_t acht = text.size() / 8 * 8; k < acht; k += 8) {
            __m128i v;
            std::memcpy(&v, text.data() + k, sizeof v);
            // Above 255, or from 128 to 159.
            const __m128i falsch = _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(v, c1maske), c1),
                                                _mm_xor_si128(_mm_cmpeq_epi16(_mm_and_si128(v, hoch), _mm_setzero_si128()),
                                                              _mm_set1_epi16(-1)));
            if (_mm_movemask_epi8(falsch) != 0) return false;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + k), _mm_packus_epi16(v, v));
        }
#endif
        for (; k < text.size(); ++k) {
            const char16_t c = text[k];
            if (!(c < 0x80 || (c >= 0xA0 && c <= 0xFF))) return false;
            bytes[k] = static_cast<uint8_t>(c);
        }
        Gib();
        std::memcpy(daten_, bytes, text.size());
        laenge_ = static_cast<uint8_t>(text.size());
        return true;
    }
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

    // The bytes, or the address of the units: first in the object and
    // aligned as a pointer, so that the address stands aligned wherever the
    // object does (a leak checker reads memory a pointer's width at a time,
    // at aligned places only). The length and the kind fill the last two
    // bytes of the last row.
    alignas(char16_t*) uint8_t daten_[N] = {};
    uint8_t laenge_ = 0;
    bool einheiten_ = false;
};

}  // namespace orvalis
