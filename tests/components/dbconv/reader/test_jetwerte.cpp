// The values of a Jet or ACE file read from their stored bytes: dates from
// days since 30 December 1899 over the whole range Jet keeps, text of Jet 4
// and ACE in its compressed and plain UTF-16, text of Jet 3 in the file's
// code page, replication IDs, values of a fixed size, and the results that
// calculated columns keep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "components/dbconv/reader/JetWerte.h"

namespace {

using dbconv::reader::DatumText;

TEST(JetWerte, DatesFromTheStoredDays) {
    struct Fall {
        double tage;
        const char* text;
    } const faelle[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.0, "1899-12-31 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {44532.0, "2021-12-02 00:00:00"},
        {44532.75, "2021-12-02 18:00:00"},
        {2958465.0, "9999-12-31 00:00:00"},
        {2958465.0 + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
        {-657434.0, "0100-01-01 00:00:00"},
        {-463126.0, "0632-01-01 00:00:00"},
        // Before 30 December 1899 the whole part counts back, the fraction still forward.
        {-1.25, "1899-12-29 06:00:00"},
        {-0.5, "1899-12-30 12:00:00"},
        {-728.0, "1898-01-01 00:00:00"},
        // Seconds are rounded; a time that rounds to midnight is the next day's.
        {1.0 + 0.4 / 86400.0, "1899-12-31 00:00:00"},
        {1.0 + 1.6 / 86400.0, "1899-12-31 00:00:02"},
        {1.0 + 86399.6 / 86400.0, "1900-01-01 00:00:00"},
        {-1.0 - 86399.6 / 86400.0, "1899-12-30 00:00:00"},
        // Leap days, of a century year that is a leap year and of one that is not.
        {36585.0, "2000-02-29 00:00:00"},
        {-36522.0, "1800-01-01 00:00:00"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.tage);
        ASSERT_TRUE(DatumText(f.tage));
        EXPECT_EQ(*DatumText(f.tage), f.text);
    }
    EXPECT_EQ(*DatumText(-36463.0), "1800-03-01 00:00:00");   // 1800 has no 29 February
    for (double falsch : {2958466.0, -657435.0, 1e300, -1e300, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(DatumText(falsch)) << falsch;
}

TEST(JetWerte, TextOfJet4AndAce) {
    using dbconv::reader::Jet4Text;
    // Plain UTF-16LE.
    EXPECT_EQ(Jet4Text(std::string("U\0m\0s\0\xE4\0t\0z\0e\0", 14)), "Umsätze");
    // Compressed: one byte a character, 00 switching to two bytes a character and back.
    EXPECT_EQ(Jet4Text(std::string("\xFF\xFEHello", 7)), "Hello");
    EXPECT_EQ(Jet4Text(std::string("\xFF\xFE" "ab\0\xAC\x20\0cd", 11)), "ab€cd");
    EXPECT_EQ(Jet4Text(std::string("\xFF\xFE", 2)), "");
    EXPECT_EQ(Jet4Text(""), "");
    // A surrogate pair, and malformed input.
    EXPECT_EQ(Jet4Text(std::string("\x3D\xD8\x00\xDE", 4)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Jet4Text(std::string("a\0b", 3)), "a\xEF\xBF\xBD");
    EXPECT_EQ(Jet4Text(std::string("\xFF\xFE" "a\0b", 5)), "a\xEF\xBF\xBD");
    EXPECT_EQ(Jet4Text(std::string("\x00\xD8", 2)), "\xEF\xBF\xBD");
}

TEST(JetWerte, TextOfJet3InTheFilesCodePage) {
    using dbconv::reader::Jet3Text;
    EXPECT_EQ(*Jet3Text("Ums\xE4tze \x80", 1252), "Umsätze €");
    EXPECT_EQ(*Jet3Text("\x81", 1252), "\xC2\x81");   // undefined in 1252, kept as Windows does
    EXPECT_EQ(*Jet3Text("Ums\x84tze", 850), "Umsätze");
    EXPECT_EQ(*Jet3Text("\xE8\x9A", 1250), "čš");     // others through the system's converter
    EXPECT_EQ(*Jet3Text("a\x98z", 1253), "a\xEF\xBF\xBDz");   // a byte 1253 does not define
    EXPECT_FALSE(Jet3Text("x", 4711));
}

TEST(JetWerte, ReplicationIds) {
    const unsigned char b[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(dbconv::reader::GuidText(b), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

// A calculated column's stored value: 16 bytes of the engine's own, the
// result's length, the result as its type stores it, then 3 bytes more.
std::string Berechnet(const std::string& ergebnis) {
    std::string b(16, '\x5a');
    const auto n = static_cast<uint32_t>(ergebnis.size());
    b += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return b + ergebnis + std::string(3, '\0');
}

std::string Le64Bytes(int64_t v) {
    std::string b;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>(static_cast<uint64_t>(v) >> (8 * i)));
    return b;
}

// A decimal as a calculated column keeps it: the type word 14, the scale,
// the sign, the high 32 and the low 64 bits of the magnitude.
std::string Dezimal(unsigned skala, bool negativ, uint32_t hoch, uint64_t tief, uint16_t typ = 14) {
    std::string b{char(typ), char(typ >> 8), char(skala), char(negativ ? 0x80 : 0)};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(hoch >> (8 * i)));
    return b + Le64Bytes(static_cast<int64_t>(tief));
}

TEST(JetWerte, ACalculatedDecimalIsTheDoubleNearestIt) {
    using dbconv::reader::DecimalValue;
    struct Fall {
        std::string bytes;
        std::optional<double> wert;
    } const faelle[] = {
        // [Hours] * [Rate]: 40 * 12.5 and the like.
        {Dezimal(2, false, 0, 50000), 500.0},
        {Dezimal(0, false, 0, 0), 0.0},
        {Dezimal(4, true, 0, 19955), -1.9955},
        {Dezimal(28, false, 0, 1), 1e-28},
        {Dezimal(3, false, 0, 7), 0.007},
        // All 96 bits: 79228162514264337593543950335.
        {Dezimal(0, false, 0xFFFFFFFFu, UINT64_MAX), 79228162514264337593543950335.0},
        {Dezimal(10, true, 1, 0), -18446744073709551616e-10},
        // Another type word is taken as it stands.
        {Dezimal(1, false, 0, 25, 0), 2.5},
        // Not a decimal: a scale beyond 28, a sign of another kind, another size.
        {Dezimal(29, false, 0, 1), std::nullopt},
        {Dezimal(2, false, 0, 1).replace(3, 1, 1, '\x01'), std::nullopt},
        {Dezimal(2, false, 0, 1).substr(0, 12), std::nullopt},
        {Dezimal(2, false, 0, 1) + std::string(4, '\0'), std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::PrintToString(f.wert));
        EXPECT_EQ(DecimalValue(f.bytes), f.wert);
    }
}

TEST(JetWerte, TheResultACalculatedColumnKeepsInItsResultsType) {
    using db::Variant;
    using dbconv::reader::CalculatedValue;
    namespace r = dbconv::reader;
    double zweiEinhalb = 2.5;
    std::string d(8, '\0');
    std::memcpy(d.data(), &zweiEinhalb, 8);
    struct Fall {
        int typ;
        std::string gespeichert;
        std::optional<Variant> wert;
    } const faelle[] = {
        // [Name] & ", " & [Vorname], plain and compressed UTF-16.
        {r::kJetText, Berechnet(std::string("W\0a\0y\0n\0e\0,\0 \0B\0r\0u\0c\0e\0", 24)), Variant("Wayne, Bruce")},
        {r::kJetMemo, Berechnet("\xFF\xFEWayne, Bruce"), Variant("Wayne, Bruce")},
        {r::kJetText, Berechnet(""), Variant("")},
        {r::kJetBoolean, Berechnet("\xFF"), Variant(true)},
        {r::kJetBoolean, Berechnet(std::string(1, '\0')), Variant(false)},
        {r::kJetWaehrung, Berechnet(Le64Bytes(19955000)), Variant(1995.5)},
        {r::kJetWaehrung, Berechnet(Le64Bytes(INT64_MAX)), Variant(922337203685477.5807)},
        {r::kJetLong, Berechnet(std::string("\xFE\xFF\xFF\xFF", 4)), Variant(int32_t(-2))},
        {r::kJetInteger, Berechnet(std::string("\x07\x00", 2)), Variant(int16_t(7))},
        {r::kJetByte, Berechnet("\xC8"), Variant(int16_t(200))},
        {r::kJetDouble, Berechnet(d), Variant(2.5)},
        {r::kJetDatum, Berechnet(d), Variant("1900-01-01 12:00:00")},
        {r::kJetGuid, Berechnet(std::string(16, '\x11')), Variant("{11111111-1111-1111-1111-111111111111}")},
        {r::kJetDezimal, Berechnet(Dezimal(2, true, 0, 123456)), Variant(-1234.56)},
        // Not a result of its type: the wrong size, a length beyond the value,
        // a value too short for its head, a type without a counterpart.
        {r::kJetWaehrung, Berechnet(std::string(4, '\0')), std::nullopt},
        {r::kJetLong, Berechnet(std::string(8, '\0')), std::nullopt},
        {r::kJetBoolean, Berechnet(""), std::nullopt},
        {r::kJetText, Berechnet("abc").substr(0, 21), std::nullopt},
        {r::kJetText, std::string(19, '\0'), std::nullopt},
        {r::kJetText, "Wayne, Bruce", std::nullopt},
        {r::kJetDezimal, Berechnet(std::string(20, '\0')), std::nullopt},
        {r::kJetOle, Berechnet("x"), std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.typ) + " " + std::to_string(f.gespeichert.size()));
        EXPECT_EQ(CalculatedValue(f.typ, f.gespeichert), f.wert);
    }
}

TEST(JetWerte, ValuesOfAFixedSize) {
    using db::Variant;
    namespace r = dbconv::reader;
    EXPECT_EQ(r::Festwert(r::kJetWaehrung, Le64Bytes(-98000), false), Variant(-9.8));
    EXPECT_EQ(r::Festwert(r::kJetInteger, std::string("\x00\x80\x01", 3), false), Variant(int16_t(-32768)));
    EXPECT_FALSE(r::Festwert(r::kJetInteger, std::string("\x00\x80\x01", 3), true));
    EXPECT_FALSE(r::Festwert(r::kJetLong, std::string(3, '\0'), false));
    EXPECT_FALSE(r::Festwert(r::kJetText, "abc", false));
    double weit = 1e9;
    std::string d(8, '\0');
    std::memcpy(d.data(), &weit, 8);
    EXPECT_FALSE(r::Festwert(r::kJetDatum, d, false));   // beyond the year 9999
}

}  // namespace
