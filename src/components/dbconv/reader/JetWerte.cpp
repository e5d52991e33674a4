/*
 * Turns the raw bytes of Jet column values into text or db::Variant values: dates from day counts,
 * Jet 4 text (compressed or plain UTF-16), Jet 3 text through a code page, fixed-size numbers,
 * decimals, GUIDs and the stored results of calculated columns. Each converter returns nullopt
 * where the bytes do not fit its type. CalculatedValue cuts the result out with CalculatedResult,
 * then hands it to Jet4Text, DecimalValue or Festwert, and Festwert uses DatumText and GuidText in
 * turn.
 */
#include "components/dbconv/reader/JetWerte.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace dbconv::reader {

namespace {

// Days since 1970-01-01 to the civil date (proleptic Gregorian calendar).
void ZivilesDatum(int64_t z, int64_t& jahr, unsigned& monat, unsigned& tag) {
    // Counts from 0000-03-01 so that a leap day ends its year, works in 400-year eras of 146097
    // days, then month index mp counts from March. Trace for 0 (1970-01-01): z=719468, era=4,
    // doe=135080, yoe=369, doy=306, mp=10, giving day 1, month 1, year 369+1600+1=1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    tag = doy - (153 * mp + 2) / 5 + 1;
    monat = mp < 10 ? mp + 3 : mp - 9;
    jahr = static_cast<int64_t>(yoe) + era * 400 + (monat <= 2 ? 1 : 0);
}

// Jet day 0 is 30 December 1899, so Jet day 25569 is day 0 here.
constexpr int64_t kTageBis1970 = 25569;     // 30 December 1899 to 1 January 1970

}  // namespace

std::optional<std::string> DatumText(double tage) {
    // Far outside the years Jet stores (100 to 9999: -657434 to 2958465).
    if (!std::isfinite(tage) || std::fabs(tage) > 1e7) return std::nullopt;
    // The day part is truncated toward zero and the fraction's absolute value is the time, so
    // -1.25 is day -1 at 06:00:00. Example: 25569.5 gives 1970-01-01 12:00:00.
    const double ganz = std::trunc(tage);
    int64_t tag = static_cast<int64_t>(ganz);
    int64_t sekunden = std::llround(std::fabs(tage - ganz) * 86400.0);
    // Example: a fraction of 0.999999999 rounds to 86400 seconds and becomes 00:00:00 of the
    // following day.
    if (sekunden >= 86400) {   // rounded up to the next midnight
        sekunden -= 86400;
        ++tag;
    }
    int64_t jahr = 0;
    unsigned monat = 0, t = 0;
    ZivilesDatum(tag - kTageBis1970, jahr, monat, t);
    // The check keeps the year within the four digits of %04d.
    if (jahr < 100 || jahr > 9999) return std::nullopt;
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(jahr), monat, t,
                  static_cast<int>(sekunden / 3600), static_cast<int>(sekunden / 60 % 60),
                  static_cast<int>(sekunden % 60));
    return std::string(puffer);
}

// After the FF FE marker the text is compressed: bytes stand for single characters of code points
// 0 to 255 until a 0 byte switches to two-byte little-endian units, and the next 0 switches back.
// FF FE 41 00 3A 04 gives "A" then U+043A. Without the marker the whole value is UTF-16LE, and an
// odd last byte becomes U+FFFD.
std::string Jet4Text(std::string_view b) {
    std::u16string u;
    u.reserve(b.size());
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xFE) {
        bool einByte = true;
        size_t i = 2;
        while (i < b.size()) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c == 0) {
                einByte = !einByte;
                ++i;
            } else if (einByte) {
                u.push_back(char16_t(c));
                ++i;
            } else if (i + 1 < b.size()) {
                u.push_back(char16_t(Le16(reinterpret_cast<const unsigned char*>(b.data()) + i)));
                i += 2;
            } else {
                u.push_back(u'\uFFFD');   // half a character at the end
                ++i;
            }
        }
    } else {
        for (size_t i = 0; i + 1 < b.size(); i += 2)
            u.push_back(char16_t(Le16(reinterpret_cast<const unsigned char*>(b.data()) + i)));
        if (b.size() % 2) u.push_back(u'\uFFFD');
    }
    return plat::Utf16ToUtf8(u);
}

std::optional<std::string> Jet3Text(std::string_view bytes, int codePage) {
    // Code page 0 is read as 1252.
    if (codePage == 1252 || codePage == 0) return plat::Cp1252ToUtf8(bytes);
    if (codePage == 850) return plat::Utf16ToUtf8(plat::Cp850ToUtf16(bytes));
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    // A code page iconv does not know gives nullopt rather than text.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        // E2BIG only means the 256-byte buffer filled; what it holds is appended and the loop goes
        // on. Any other error emits U+FFFD and skips one input byte, so the loop always advances.
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, sizeof buf - oLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";   // a byte the code page does not define
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

// The result's length is a 4-byte little-endian value at offset 16 and its bytes start at 20.
// Example: 26 stored bytes with length 6 give bytes 20 to 25, and a length of 7 gives nullopt.
std::optional<std::string_view> CalculatedResult(std::string_view stored) {
    constexpr size_t kLaengeBei = 16, kDatenBei = 20;
    if (stored.size() < kDatenBei) return std::nullopt;
    const uint32_t n = Le32(reinterpret_cast<const unsigned char*>(stored.data()) + kLaengeBei);
    if (n > stored.size() - kDatenBei) return std::nullopt;
    return stored.substr(kDatenBei, n);
}

// With genau the value must be exactly the type's size, as for a calculated result; otherwise it
// needs at least that size and the bytes beyond it are ignored. A byte becomes an int16 in the
// range 0 to 255.
std::optional<db::Variant> Festwert(int typ, std::string_view b, bool genau) {
    using db::Variant;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    auto passt = [&](size_t groesse) { return genau ? b.size() == groesse : b.size() >= groesse; };
    switch (typ) {
        case kJetByte:
            if (!passt(1)) return std::nullopt;
            return Variant(static_cast<int16_t>(p[0]));
        case kJetInteger:
            if (!passt(2)) return std::nullopt;
            return Variant(static_cast<int16_t>(Le16(p)));
        case kJetLong:
            if (!passt(4)) return std::nullopt;
            return Variant(static_cast<int32_t>(Le32(p)));
        case kJetWaehrung:
            if (!passt(8)) return std::nullopt;
            // Ten-thousandths of the unit: the quotient is the double nearest the decimal.
            return Variant(static_cast<double>(static_cast<int64_t>(Le64(p))) / 10000.0);
        case kJetSingle: {
            if (!passt(4)) return std::nullopt;
            const uint32_t bits = Le32(p);
            float v;
            std::memcpy(&v, &bits, 4);
            return Variant(v);
        }
        case kJetDouble:
        case kJetDatum: {
            if (!passt(8)) return std::nullopt;
            const uint64_t bits = Le64(p);
            double v;
            std::memcpy(&v, &bits, 8);
            if (typ == kJetDouble) return Variant(v);
            const std::optional<std::string> text = DatumText(v);
            if (!text) return std::nullopt;
            return Variant(*text);
        }
        case kJetGuid:
            if (!passt(16)) return std::nullopt;
            return Variant(GuidText(p));
        default: return std::nullopt;
    }
}

std::optional<double> DecimalValue(std::string_view b) {
    // The type word (2 bytes), the scale, the sign, then the 96-bit magnitude:
    // its high 32 bits, then its low 64 bits, each little-endian.
    constexpr size_t kGroesse = 16;
    constexpr unsigned kGroessteSkala = 28;
    if (b.size() != kGroesse) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const unsigned skala = p[2], vorzeichen = p[3];
    if (skala > kGroessteSkala || (vorzeichen != 0 && vorzeichen != 0x80)) return std::nullopt;
    // The high 32 bits at offset 4 are shifted above the low 64 bits at offset 8.
    unsigned __int128 betrag = (static_cast<unsigned __int128>(Le32(p + 4)) << 64) | Le64(p + 8);
    // Its decimal digits, the point set by the scale: the double nearest the decimal.
    std::string ziffern;
    do {
        ziffern.insert(ziffern.begin(), static_cast<char>('0' + static_cast<int>(betrag % 10)));
        betrag /= 10;
    } while (betrag != 0);
    // Zeros are padded so one digit stands before the point: magnitude 5 at scale 3 gives "0005",
    // then "0.005".
    if (ziffern.size() <= skala) ziffern.insert(0, skala + 1 - ziffern.size(), '0');
    if (skala > 0) ziffern.insert(ziffern.size() - skala, 1, '.');
    double v = 0;
    // A text from_chars cannot parse gives nullopt.
    if (std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), v).ec != std::errc()) return std::nullopt;
    return vorzeichen ? -v : v;
}

std::optional<db::Variant> CalculatedValue(int ergebnistyp, std::string_view stored) {
    const std::optional<std::string_view> ergebnis = CalculatedResult(stored);
    if (!ergebnis) return std::nullopt;
    switch (ergebnistyp) {
        case kJetBoolean:
            // An empty result has no byte to test and gives nullopt; any nonzero first byte is
            // true.
            if (ergebnis->empty()) return std::nullopt;
            return db::Variant((*ergebnis)[0] != 0);
        case kJetText:
        case kJetMemo: return db::Variant(Jet4Text(*ergebnis));
        case kJetDezimal: {
            const std::optional<double> d = DecimalValue(*ergebnis);
            if (!d) return std::nullopt;
            return db::Variant(*d);
        }
        default: return Festwert(ergebnistyp, *ergebnis, true);
    }
}

// The first three groups are stored little-endian and printed byte-reversed; the last eight bytes
// are printed in stored order, in uppercase hex within braces.
std::string GuidText(const unsigned char* b) {
    char s[40];
    std::snprintf(s, sizeof s, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return s;
}

}  // namespace dbconv::reader
