/*
 * Keeps all records in one buffer, one line end after another, so that a file of many short
 * records costs little more than its own size. In byte mode the buffer is the mapped file or an
 * owned string, and each byte is read through a 256-entry table; in text mode it is UTF-16 text. A
 * record is found by its start offset, which is stored only for every kMarke-th record plus the
 * last one seen, and by its length, which is stored in 16 bits with larger lengths kept aside.
 * Recordsicht is a view into the buffer, and KopiereNach turns it into text. A conversion may cut
 * records shorter, and those cuts are kept apart from the stored lengths.
 */
#include "checker/lauf/Recordliste.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <stdexcept>

#include "checker/basis/OS_API.h"
#include "platform/codepage.h"

namespace orvalis {

// push_back keeps a character as a byte only when the code page gives it a byte and this table
// maps that byte back to the same character.
const char16_t kZeichen[256] = {
#define Z(b) static_cast<char16_t>(b)
    // The ANSI code page: ASCII, then the characters of 128 to 159 (the five
    // bytes without one stand for themselves), then Latin-1.
    Z(0),   Z(1),   Z(2),   Z(3),   Z(4),   Z(5),   Z(6),   Z(7),   Z(8),   Z(9),   Z(10),  Z(11),  Z(12),
    Z(13),  Z(14),  Z(15),  Z(16),  Z(17),  Z(18),  Z(19),  Z(20),  Z(21),  Z(22),  Z(23),  Z(24),  Z(25),
    Z(26),  Z(27),  Z(28),  Z(29),  Z(30),  Z(31),  Z(32),  Z(33),  Z(34),  Z(35),  Z(36),  Z(37),  Z(38),
    Z(39),  Z(40),  Z(41),  Z(42),  Z(43),  Z(44),  Z(45),  Z(46),  Z(47),  Z(48),  Z(49),  Z(50),  Z(51),
    Z(52),  Z(53),  Z(54),  Z(55),  Z(56),  Z(57),  Z(58),  Z(59),  Z(60),  Z(61),  Z(62),  Z(63),  Z(64),
    Z(65),  Z(66),  Z(67),  Z(68),  Z(69),  Z(70),  Z(71),  Z(72),  Z(73),  Z(74),  Z(75),  Z(76),  Z(77),
    Z(78),  Z(79),  Z(80),  Z(81),  Z(82),  Z(83),  Z(84),  Z(85),  Z(86),  Z(87),  Z(88),  Z(89),  Z(90),
    Z(91),  Z(92),  Z(93),  Z(94),  Z(95),  Z(96),  Z(97),  Z(98),  Z(99),  Z(100), Z(101), Z(102), Z(103),
    Z(104), Z(105), Z(106), Z(107), Z(108), Z(109), Z(110), Z(111), Z(112), Z(113), Z(114), Z(115), Z(116),
    Z(117), Z(118), Z(119), Z(120), Z(121), Z(122), Z(123), Z(124), Z(125), Z(126), Z(127),
    Z(0x20AC), Z(0x0081), Z(0x201A), Z(0x0192), Z(0x201E), Z(0x2026), Z(0x2020), Z(0x2021),
    Z(0x02C6), Z(0x2030), Z(0x0160), Z(0x2039), Z(0x0152), Z(0x008D), Z(0x017D), Z(0x008F),
    Z(0x0090), Z(0x2018), Z(0x2019), Z(0x201C), Z(0x201D), Z(0x2022), Z(0x2013), Z(0x2014),
    Z(0x02DC), Z(0x2122), Z(0x0161), Z(0x203A), Z(0x0153), Z(0x009D), Z(0x017E), Z(0x0178),
    Z(160), Z(161), Z(162), Z(163), Z(164), Z(165), Z(166), Z(167), Z(168), Z(169), Z(170), Z(171),
    Z(172), Z(173), Z(174), Z(175), Z(176), Z(177), Z(178), Z(179), Z(180), Z(181), Z(182), Z(183),
    Z(184), Z(185), Z(186), Z(187), Z(188), Z(189), Z(190), Z(191), Z(192), Z(193), Z(194), Z(195),
    Z(196), Z(197), Z(198), Z(199), Z(200), Z(201), Z(202), Z(203), Z(204), Z(205), Z(206), Z(207),
    Z(208), Z(209), Z(210), Z(211), Z(212), Z(213), Z(214), Z(215), Z(216), Z(217), Z(218), Z(219),
    Z(220), Z(221), Z(222), Z(223), Z(224), Z(225), Z(226), Z(227), Z(228), Z(229), Z(230), Z(231),
    Z(232), Z(233), Z(234), Z(235), Z(236), Z(237), Z(238), Z(239), Z(240), Z(241), Z(242), Z(243),
    Z(244), Z(245), Z(246), Z(247), Z(248), Z(249), Z(250), Z(251), Z(252), Z(253), Z(254), Z(255),
#undef Z
};

void Recordsicht::KopiereNach(std::u16string& ziel) const {
    ziel.resize(laenge_);
    if (bytes_) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes_);
        char16_t* z = ziel.data();
        size_t k = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time: an ASCII byte stands for itself (in every
        // table of the list) and is widened as it is.
        const __m128i null = _mm_setzero_si128();
        // Unpacking with a zero register widens each of the 16 bytes to one 16-bit unit. movemask
        // then sets one bit for each byte of 0x80 or above, and only those bytes are looked up
        // again in the table.
        for (; k + 16 <= laenge_; k += 16) {
            const __m128i sechzehn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(z + k), _mm_unpacklo_epi8(sechzehn, null));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(z + k + 8), _mm_unpackhi_epi8(sechzehn, null));
            // The few others by the table.
            for (int andere = _mm_movemask_epi8(sechzehn); andere != 0; andere &= andere - 1) {
                // ctz gives the index of the lowest set bit, and andere &= andere - 1 clears that
                // bit. A mask of 0b101 fixes bytes k and k + 2.
                const size_t j = k + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(andere)));
                z[j] = tabelle_[b[j]];
            }
        }
#endif
        // This loop takes the remainder below 16 bytes, or every byte without SSE2.
        for (; k < laenge_; ++k) z[k] = tabelle_[b[k]];
    } else {
        ziel.assign(text_, laenge_);
    }
}

std::u16string Recordsicht::Text() const {
    std::u16string s;
    KopiereNach(s);
    return s;
}

void Recordliste::clear() {
    // SIZE_MAX makes the test gesehen_ <= i fail for every real index, so the next Sicht starts
    // from a mark.
    gesehen_ = SIZE_MAX;
    bytemodus_ = true;
    bytes_.clear();
    bytes_.shrink_to_fit();
    datei_.reset();
    dateiBytes_ = {};
    tabelle_.clear();
    tabelle_.shrink_to_fit();
    text_.clear();
    text_.shrink_to_fit();
    laengen_.clear();
    laengen_.shrink_to_fit();
    marken_.clear();
    marken_.shrink_to_fit();
    lang_.clear();
    gekuerzt_.clear();
    ende_ = 0;
}

size_t Recordliste::Laenge(size_t i) const {
    // kLang in laengen_ means the true length is in lang_; at() throws if it is missing there.
    return laengen_[i] == kLang ? lang_.at(i) : laengen_[i];
}

size_t Recordliste::Trenner(size_t pos) const {
    if (bytemodus_) {
        const std::string_view b = Puffer();
        // CR followed by LF counts as one separator of 2; a lone CR or LF counts as 1.
        return b[pos] == '\r' && pos + 1 < b.size() && b[pos + 1] == '\n' ? 2 : 1;
    }
    return text_[pos] == u'\r' && pos + 1 < text_.size() && text_[pos + 1] == u'\n' ? 2 : 1;
}

Recordsicht Recordliste::Sicht(size_t i) const {
    if (i >= size()) throw std::out_of_range("record");
    size_t pos, von;
    // A record at most kMarke - 1 after the last one seen is reached from there, so reading in
    // order takes one step per record. Otherwise the walk starts at the mark of record i - i %
    // kMarke.
    if (gesehen_ <= i && i - gesehen_ < kMarke) {
        pos = gesehenAnfang_;
        von = gesehen_;
    } else {
        pos = marken_[i / kMarke];
        von = i - i % kMarke;
    }
    for (size_t k = von; k < i; ++k) {
        pos += Laenge(k);
        pos += Trenner(pos);
    }
    gesehen_ = i;
    gesehenAnfang_ = pos;
    Recordsicht s;
    // Testing for an empty map first skips the hash lookup when nothing has been cut.
    auto gekuerzt = gekuerzt_.empty() ? gekuerzt_.end() : gekuerzt_.find(i);
    s.laenge_ = gekuerzt != gekuerzt_.end() ? gekuerzt->second : Laenge(i);
    if (bytemodus_) {
        // The view holds a pointer into the buffer, not a copy, so it must not be used after the
        // list changes.
        s.bytes_ = Puffer().data() + pos;
        s.tabelle_ = Tabelle();
    } else {
        s.text_ = text_.data() + pos;
    }
    return s;
}

void Recordliste::Neu(size_t anfang, size_t laenge) {
    const size_t i = laengen_.size();
    // The record that opens each block of kMarke stores its start, and Sicht walks from there.
    if (i % kMarke == 0) marken_.push_back(anfang);
    if (laenge >= kLang) {
        laengen_.push_back(kLang);
        lang_[i] = laenge;
    } else {
        laengen_.push_back(static_cast<uint16_t>(laenge));
    }
    // ende_ is where the last record stops; push_back cuts the buffer back to it before adding a
    // line end.
    ende_ = anfang + laenge;
}

void Recordliste::NimmDatei(std::unique_ptr<plat::FileBytes> datei, size_t records) {
    clear();
    // The view of the bytes is taken before the mapping is moved in; datei_ keeps that mapping
    // alive.
    if (datei) dateiBytes_ = datei->Bytes();
    datei_ = std::move(datei);
    laengen_.reserve(records);
    marken_.reserve(records / kMarke + 1);
}

void Recordliste::NimmBytes(std::string bytes, size_t records) {
    clear();
    bytes_ = std::move(bytes);
    laengen_.reserve(records);
    marken_.reserve(records / kMarke + 1);
}

void Recordliste::Eigene() {
    // Copies the mapped bytes into an owned string before any change, so appends never touch the
    // mapped file.
    if (!datei_) return;
    bytes_.assign(dateiBytes_.data(), dateiBytes_.size());
    datei_.reset();
    dateiBytes_ = {};
}

void Recordliste::NimmByterecord(size_t anfang, size_t laenge) {
    // Once the reserved room is used up, room is reserved for all the records the rest of the
    // buffer can hold, instead of growing one record at a time.
    if (laengen_.size() == laengen_.capacity()) PlatzFuerRest(anfang);
    Neu(anfang, laenge);
}

void Recordliste::PlatzFuerRest(size_t anfang) {
    // At most one record more than there are line ends from here on.
    size_t rest = 1;
    const std::string_view b = Puffer();
    const char* const ende = b.data() + b.size();
    for (char c : {'\n', '\r'})
        for (const char* p = b.data() + std::min(anfang, b.size());; ++p, ++rest) {
            p = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(ende - p)));
            if (!p) break;
        }
    laengen_.reserve(laengen_.size() + rest);
    marken_.reserve((laengen_.size() + rest) / kMarke + 1);
}

void Recordliste::NimmText(size_t records, size_t einheiten) {
    clear();
    bytemodus_ = false;
    laengen_.reserve(records);
    marken_.reserve(records / kMarke + 1);
    text_.reserve(einheiten);
}

void Recordliste::WirdText() {
    if (!bytemodus_) return;
    const std::string_view b = Puffer();
    const char16_t* const t = Tabelle();
    text_.resize(b.size());
    // Each byte becomes exactly one unit, line ends included, so the marks, lengths and cuts stay
    // valid unchanged.
    for (size_t k = 0; k < b.size(); ++k) text_[k] = t[static_cast<unsigned char>(b[k])];
    bytes_.clear();
    bytes_.shrink_to_fit();
    datei_.reset();
    dateiBytes_ = {};
    tabelle_.clear();
    bytemodus_ = false;
}

void Recordliste::push_back(std::u16string_view record) {
    for (char16_t c : record)
        if (c == u'\r' || c == u'\n') throw std::invalid_argument("a record holds no line end");
    // Bytes of records converted already would stand for other characters.
    bool alsBytes = bytemodus_ && tabelle_.empty();
    std::string b;
    if (alsBytes) {
        b.reserve(record.size());
        for (char16_t c : record) {
            unsigned char x = 0;
            // One character without a byte, or with a byte that does not map back to it, turns the
            // whole list into text.
            if (!plat::UnicodeToCp1252(c, x) || kZeichen[x] != c) {
                alsBytes = false;
                break;
            }
            b.push_back(static_cast<char>(x));
        }
    }
    if (!alsBytes) WirdText();
    Eigene();
    // After the last record, a line end; the new record after it.
    if (!empty()) {
        if (bytemodus_) {
            // Whatever the buffer holds after the last record, such as a final line end, is
            // dropped, and exactly one LF is put before the new record.
            bytes_.resize(ende_);
            bytes_ += '\n';
        } else {
            text_.resize(ende_);
            text_ += u'\n';
        }
    }
    const size_t anfang = bytemodus_ ? bytes_.size() : text_.size();
    if (bytemodus_)
        bytes_ += b;
    else
        text_ += record;
    Neu(anfang, record.size());
}

void Recordliste::KonvertiereOemNachAnsi() {
    if (bytemodus_) {
        // What each byte stands for after the conversion, taken from
        // OemNachAnsi once for each of the 256; ende: the record ends there.
        const char16_t* const alt = Tabelle();
        std::vector<char16_t> neu(256);
        bool ende[256];
        bool nurNul = true;
        for (int b = 0; b < 256; ++b) {
            // An empty conversion means the record ends at this byte.
            const std::u16string z = OemNachAnsi(std::u16string(1, alt[b]));
            ende[b] = z.empty();
            neu[static_cast<size_t>(b)] = z.empty() ? u'\0' : z[0];
            if (ende[b] && b != 0) nurNul = false;
            // What the list takes for granted: ASCII stays (KopiereNach widens it).
            if (b > 0 && b < 0x80 && neu[static_cast<size_t>(b)] != b) throw std::logic_error("code page tables");
        }
        // The records cut where a byte ends them; without such a byte in the
        // whole buffer there is nothing to look for.
        const std::string_view puffer = Puffer();
        // The scan is skipped only when byte 0 alone ends records and the buffer holds no 0 byte.
        if (!nurNul || !ende[0] || std::memchr(puffer.data(), 0, puffer.size()) != nullptr) {
            size_t pos = 0;
            for (size_t i = 0; i < size(); ++i) {
                if (i % kMarke == 0) pos = marken_[i / kMarke];
                const size_t n = Laenge(i);
                const auto g = gekuerzt_.find(i);
                // A record already cut is searched only up to its cut, so an earlier cut stays or
                // moves forward.
                const size_t sichtbar = g != gekuerzt_.end() ? g->second : n;
                for (size_t k = 0; k < sichtbar; ++k)
                    if (ende[static_cast<unsigned char>(puffer[pos + k])]) {
                        gekuerzt_[i] = k;
                        break;
                    }
                pos += n;
                // Past the last record there may be no line end in the buffer, so no separator is
                // read there.
                if (i + 1 < size()) pos += Trenner(pos);
            }
        }
        // The bytes stay as they are; only the table changes, so the conversion costs 256 calls
        // plus one scan.
        tabelle_ = std::move(neu);
        return;
    }
    // Units: the conversion of each of the 65536, taken once; 0 where the
    // record ends.
    std::vector<char16_t> tabelle(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        const std::u16string z = OemNachAnsi(std::u16string(1, static_cast<char16_t>(c)));
        // A unit whose conversion is not exactly one unit, or converts to 0, ends its record
        // there.
        tabelle[c] = z.size() == 1 ? z[0] : 0;
    }
    size_t pos = 0;
    for (size_t i = 0; i < size(); ++i) {
        if (i % kMarke == 0) pos = marken_[i / kMarke];
        const size_t n = Laenge(i);
        for (size_t k = 0; k < n; ++k) {
            const char16_t c = tabelle[text_[pos + k]];
            if (c == 0) {
                gekuerzt_[i] = k;
                break;
            }
            // Units are rewritten in place; the stored length stays, and only gekuerzt_ shortens
            // what is visible.
            text_[pos + k] = c;
        }
        pos += n;
        if (i + 1 < size()) pos += Trenner(pos);
    }
}

// folge lists old indexes in their new order; an index may repeat, and an out-of-range index
// throws from Sicht. Each record is copied at its visible length and followed by an LF, so the new
// list holds no cuts. For example, {2, 0} gives record 2, then record 0.
void Recordliste::Ordne(const std::vector<int32_t>& folge) {
    Recordliste neu;
    neu.bytemodus_ = bytemodus_;
    neu.tabelle_ = tabelle_;
    neu.laengen_.reserve(folge.size());
    neu.marken_.reserve(folge.size() / kMarke + 1);
    if (bytemodus_)
        neu.bytes_.reserve(Puffer().size() + 1);
    else
        neu.text_.reserve(text_.size() + 1);
    for (int32_t alt : folge) {
        const Recordsicht s = Sicht(static_cast<size_t>(alt));
        const size_t anfang = bytemodus_ ? neu.bytes_.size() : neu.text_.size();
        if (bytemodus_)
            neu.bytes_.append(s.bytes_, s.laenge_);
        else
            neu.text_.append(s.text_, s.laenge_);
        neu.Neu(anfang, s.laenge_);
        if (bytemodus_)
            neu.bytes_ += '\n';
        else
            neu.text_ += u'\n';
    }
    *this = std::move(neu);
}

void Zeilennummernliste::push_back(int32_t zeile) {
    // While the lines arrive as 0, 1, 2 and so on, only their count is kept. For example, pushing
    // 0, 1, 2 leaves anzahl_ at 3, and then pushing 5 gives the stored list {0, 1, 2, 5}.
    if (fortlaufend_ && zeile == static_cast<int32_t>(anzahl_)) {
        ++anzahl_;
        return;
    }
    if (fortlaufend_) {
        // Liste() is called while fortlaufend_ is still true, so it yields 0 to anzahl_ - 1 as the
        // start of the stored list.
        liste_ = Liste();
        fortlaufend_ = false;
    }
    liste_.push_back(zeile);
}

void Zeilennummernliste::Setze(std::vector<int32_t> zeilen) {
    clear();
    fortlaufend_ = false;
    liste_ = std::move(zeilen);
}

std::vector<int32_t> Zeilennummernliste::Liste() const {
    if (!fortlaufend_) return liste_;
    // In the counting form the list is rebuilt on every call, which takes time linear in its
    // length.
    std::vector<int32_t> l(anzahl_);
    for (size_t i = 0; i < anzahl_; ++i) l[i] = static_cast<int32_t>(i);
    return l;
}

}  // namespace orvalis
