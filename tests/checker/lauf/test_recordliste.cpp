// The records of a file in one buffer: read back as written, across the
// kept starts, with every kind of line end, converted in place, cut at a NUL,
// and switched to UTF-16 units when a record needs them.
#include <gtest/gtest.h>

#include "checker/basis/OS_API.h"
#include "checker/lauf/Recordliste.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "support/test_files.h"

using namespace orvalis;

namespace {

// The records of the bytes as the reader gives them to the list: each with
// its start and length, separated by CR LF, CR or LF.
Recordliste AusBytes(const std::string& bytes, const std::vector<std::pair<size_t, size_t>>& records) {
    Recordliste l;
    l.NimmBytes(bytes, records.size());
    for (const auto& r : records) l.NimmByterecord(r.first, r.second);
    return l;
}

TEST(Recordliste, DatensaetzeMitAllenZeilenendenUndUeberDieMarkenHinweg) {
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> records;
    std::vector<std::string> soll;
    const char* enden[] = {"\r\n", "\r", "\n"};
    auto text = [](int k) {
        return k % 7 == 3 ? std::string() : "R" + std::to_string(k) + std::string(static_cast<size_t>(k % 5), 'x');
    };
    for (int k = 0; k < 100; ++k) {
        const std::string r = text(k);
        records.emplace_back(bytes.size(), r.size());
        soll.push_back(r);
        bytes += r;
        // A CR right before the LF after an empty record would be one line end.
        const bool crVorLf = k % 3 == 1 && text(k + 1).empty() && (k + 1) % 3 == 2;
        bytes += crVorLf ? "\r\n" : enden[k % 3];
    }
    const Recordliste l = AusBytes(bytes, records);
    ASSERT_EQ(l.size(), soll.size());
    for (size_t k = soll.size(); k-- > 0;) {  // backwards: no help from a walk in order
        EXPECT_EQ(l[k], plat::Cp1252ToUtf16(soll[k])) << k;
        EXPECT_EQ(l.Spalte(k, 1), soll[k].empty() ? u'\0' : u'R') << k;
    }
    EXPECT_EQ(l.Spalte(1, 99), u'\0');
}

TEST(Recordliste, UmwandlungAusDerDosCodepageUndSchnittBeimNul) {
    // Every byte but the line ends, in records of all lengths.
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> records;
    std::vector<std::string> soll;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n') continue;
        const std::string r = "A" + std::string(1, static_cast<char>(b)) + "Z";
        records.emplace_back(bytes.size(), r.size());
        soll.push_back(r);
        bytes += r + "\r\n";
    }
    Recordliste l = AusBytes(bytes, records);
    l.KonvertiereOemNachAnsi();
    for (size_t k = 0; k < soll.size(); ++k)
        EXPECT_EQ(l[k], OemNachAnsi(ZeileAusBytes(soll[k]))) << k;  // cut at the NUL too
    EXPECT_EQ(l[0], u"A");
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(kZeichen[b], plat::Cp1252ToUnicode(static_cast<unsigned char>(b))) << b;
}

TEST(Recordliste, MehrRecordsAlsErwartet) {
    // Room for two records, then a hundred and one more: the list counts the
    // line ends left when its room runs out and keeps every record.
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> records;
    for (int k = 0; k < 103; ++k) {
        const std::string r = "R" + std::to_string(k);
        records.emplace_back(bytes.size(), r.size());
        bytes += r + (k % 2 ? "\n" : "\r\n");
    }
    Recordliste l;
    l.NimmBytes(bytes, 2);
    for (const auto& r : records) l.NimmByterecord(r.first, r.second);
    ASSERT_EQ(l.size(), records.size());
    for (size_t k = 0; k < records.size(); ++k) EXPECT_EQ(l[k], u"R" + plat::Utf8ToUtf16(std::to_string(k))) << k;
}

TEST(Recordliste, UmwandlungOhneNulInEinemZug) {
    // Without a NUL anywhere the buffer is converted as a whole: every byte
    // but the line ends, alone and within long ASCII runs on either side of
    // it, and records between every kind of line end.
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> records;
    std::vector<std::string> soll;
    const char* const enden[] = {"\r\n", "\r", "\n"};
    for (int b = 1; b < 256; ++b) {
        if (b == '\r' || b == '\n') continue;
        const std::string r = std::string(static_cast<size_t>(b % 17), 'x') + std::string(1, static_cast<char>(b)) +
                              std::string(static_cast<size_t>(b % 11), 'y') + "\x84\x94\x81" + std::string(9, 'z');
        records.emplace_back(bytes.size(), r.size());
        soll.push_back(r);
        bytes += r + enden[b % 3];
    }
    Recordliste l = AusBytes(bytes, records);
    l.KonvertiereOemNachAnsi();
    for (size_t k = 0; k < soll.size(); ++k) EXPECT_EQ(l[k], OemNachAnsi(ZeileAusBytes(soll[k]))) << k;
}

TEST(Recordliste, DieBytesEinerGemapptenDateiBleibenUnberuehrt) {
    // The records of a file as the file layer maps it (read-only: a write
    // would end the test): converted, cut at a NUL, put in a new order and
    // added to, while the file's bytes stay as they are.
    testutil::TempFolder t;
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> records;
    std::vector<std::string> soll;
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n') continue;
        const std::string r = "G" + std::string(1, static_cast<char>(b)) + "\x84\x94 Ende";
        records.emplace_back(bytes.size(), r.size());
        soll.push_back(r);
        bytes += r + (b % 2 ? "\r\n" : "\n");
    }
    testutil::WriteBytes(t / "lv.01s", bytes);
    Recordliste l;
    l.NimmDatei(plat::Files().ReadMapped(t / "lv.01s"), 4);
    for (const auto& r : records) l.NimmByterecord(r.first, r.second);
    ASSERT_EQ(l.size(), soll.size());
    EXPECT_NE(l.Sicht(63).Bytes(), nullptr);  // before the conversion: the bytes as read
    l.KonvertiereOemNachAnsi();
    EXPECT_EQ(l.Bytepuffer(), bytes);
    EXPECT_EQ(l.Sicht(63).Bytes(), nullptr);  // they no longer stand for kZeichen
    for (size_t k = 0; k < soll.size(); ++k) EXPECT_EQ(l[k], OemNachAnsi(ZeileAusBytes(soll[k]))) << k;
    EXPECT_EQ(l[0], u"G");
    EXPECT_EQ(l[63], u"GA\u00E4\u00F6 Ende");  // "A", then ä and ö of code page 850

    // Added to: the records converted before keep their characters.
    l.push_back(u"Z neu \u00E4");
    EXPECT_EQ(l[63], u"GA\u00E4\u00F6 Ende");
    EXPECT_EQ(l[l.size() - 1], u"Z neu \u00E4");
    // A new order keeps them too.
    l.Ordne({63, 0});
    EXPECT_EQ(l[0], u"GA\u00E4\u00F6 Ende");
    EXPECT_EQ(l[1], u"G");
    EXPECT_EQ(testutil::ReadBytes(t / "lv.01s"), bytes);
}

TEST(Recordliste, AnhaengenLangeRecordsUndUtf16) {
    Recordliste l;
    l.push_back(u"A kurz");
    const std::u16string lang(70000, u'U');
    l.push_back(lang);
    l.push_back(u"");
    EXPECT_EQ(l[1], lang);
    EXPECT_EQ(l[2], u"");
    // A character that no byte stands for: the list goes over to UTF-16 units.
    l.push_back(u"G \u0141\u20AC");
    EXPECT_EQ(l[0], u"A kurz");
    EXPECT_EQ(l[1].size(), lang.size());
    EXPECT_EQ(l[3], u"G \u0141\u20AC");
    EXPECT_THROW(l.push_back(u"a\nb"), std::invalid_argument);
    // A new order.
    l.Ordne({3, 0, 2, 1});
    EXPECT_EQ(l[0], u"G \u0141\u20AC");
    EXPECT_EQ(l[1], u"A kurz");
    EXPECT_EQ(l[3], lang);
}

TEST(Zeilennummernliste, FortlaufendOhneSpeicherSonstWieGegeben) {
    Zeilennummernliste z;
    z.Fortlaufend(5);
    EXPECT_EQ(z.size(), 5u);
    EXPECT_EQ(z[4], 4);
    z.push_back(5);
    EXPECT_EQ(z.Liste(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    z.push_back(9);
    EXPECT_EQ(z.Liste(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 9}));
    z.Setze({2, 0, 1});
    EXPECT_EQ(z[0], 2);
    z.clear();
    EXPECT_TRUE(z.empty());
}

}  // namespace
