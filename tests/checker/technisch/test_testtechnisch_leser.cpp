// TestTechnisch_Leser.cpp: the exchange-file reader, its records from every
// kind of line end, the first record checked and its header values kept, the
// file mapped or read, the progress while it reads; run on small files built
// by code, through the technical test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checker/technisch/TestTechnisch_Leser.h"
#include "checker/technisch/techtest.h"
#include "support/recording_files.h"

namespace {

using namespace techtest;
using sia451::Record;

// Each case lists the records TeileInRecords reports and, per record, the flag it passes: true
// where the record starts right after a CR or CR LF, false for the first record and for a record
// that follows an LF. A trailing CR or CR LF adds no record, but a trailing LF adds an empty one,
// so "a\r" gives one record and "a\n" gives two.
TEST(Zeilenteilung, CrLfCrUndLfEndenRecords) {
    struct Fall {
        std::string bytes;
        std::vector<std::string> records;
        std::vector<bool> zeilenanfang;
    };
    const std::vector<Fall> faelle = {
        {"", {}, {}},
        {"a", {"a"}, {false}},
        {"a\r\n", {"a"}, {false}},
        {"a\r", {"a"}, {false}},
        {"a\n", {"a", ""}, {false, false}},  // after an LF always a record
        {"a\r\nb", {"a", "b"}, {false, true}},
        {"a\r\rb", {"a", "", "b"}, {false, true, true}},
        {"a\n\r\nb\n", {"a", "", "b", ""}, {false, false, true, false}},
        {"\r\n", {""}, {false}},
        {"a\r\n\r\n", {"a", ""}, {false, true}},
        {"a\n\rb", {"a", "", "b"}, {false, false, true}},
    };
    for (const Fall& f : faelle) {
        std::vector<std::string> ist;
        std::vector<bool> anfang;
        // The callback gets a start offset and a length into the bytes, so the records are cut out
        // here with substr.
        TeileInRecords(f.bytes, [&](size_t a, size_t n, bool z) {
            ist.push_back(f.bytes.substr(a, n));
            anfang.push_back(z);
        });
        EXPECT_EQ(ist, f.records) << "bytes of length " << f.bytes.size();
        EXPECT_EQ(anfang, f.zeilenanfang) << "bytes of length " << f.bytes.size();
    }
}

// The records are compared with those from a plain reference model: split at CR or CR LF into
// lines, then split each line at its LFs.
TEST(Zeilenteilung, LangeZeilenWieZeilenUndDannLfGeteilt) {
    // Long lines and runs of line ends in random mixes: the records are those
    // of the file's lines (ended by CR LF or CR) each cut at its LFs.
    std::mt19937 zufall(2032);
    for (int fall = 0; fall < 500; ++fall) {
        std::string bytes;
        const size_t stuecke = zufall() % 12;
        for (size_t k = 0; k < stuecke; ++k) {
            // Pieces are mostly up to 299 bytes long, but a third of the time only 0 to 3, so runs
            // of line ends end up next to each other.
            bytes += std::string(zufall() % 3 == 0 ? zufall() % 4 : zufall() % 300, static_cast<char>('a' + k));
            static const char* const enden[] = {"\r\n", "\r", "\n", "\n\r", "\r\r", ""};
            bytes += enden[zufall() % 6];
        }
        std::vector<std::string> zeilen;
        std::string zeile;
        bool offen = false;
        // A CR closes the line and swallows one LF right after it; any other byte, LF included,
        // stays in the line.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                zeilen.push_back(zeile);
                zeile.clear();
                offen = false;
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            } else {
                zeile += bytes[i];
                offen = true;
            }
        }
        // A last line exists only if bytes follow the last CR, which matches a trailing CR adding
        // no record.
        if (offen) zeilen.push_back(zeile);
        std::vector<std::string> soll;
        std::vector<bool> sollAnfang;
        for (size_t z = 0; z < zeilen.size(); ++z) {
            size_t von = 0;
            for (;;) {
                const size_t lf = zeilen[z].find('\n', von);
                soll.push_back(zeilen[z].substr(von, lf == std::string::npos ? std::string::npos : lf - von));
                // Only the first piece of every line after the first is flagged; pieces after an
                // LF are not.
                sollAnfang.push_back(z > 0 && von == 0);
                if (lf == std::string::npos) break;
                von = lf + 1;
            }
        }
        std::vector<std::string> ist;
        std::vector<bool> anfang;
        TeileInRecords(bytes, [&](size_t a, size_t n, bool z) {
            ist.push_back(bytes.substr(a, n));
            anfang.push_back(z);
        });
        ASSERT_EQ(ist, soll) << "case " << fall;
        ASSERT_EQ(anfang, sollAnfang) << "case " << fall;
    }
}

// Empty content and a path with no file behind it both give 2001 and keep no lines.
TEST_F(TechTest, LeereOderFehlendeDateiGibt2001) {
    EXPECT_FALSE(Teste(std::string()));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2001, 0, 0}}));
    EXPECT_TRUE(lauf.Zeilen.empty());

    lauf.Fehlereintraege.clear();
    lauf.Austauschdateipfad = tmp / "fehlt.01s";
    EXPECT_FALSE(TechnischerTest(lauf));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2001, 0, 0}}));
}

// Before the cutoff a UTF-8 mark is refused with 2002, although the run still records that the
// file was UTF-8.
TEST_F(TechTest, Utf8KennungVor2099Gibt2002) {
    EXPECT_FALSE(Teste("\xEF\xBB\xBF" + sia451::JoinRecords(Minimal())));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2002, 0, 0}}));
    EXPECT_TRUE(lauf.Utf8Datei);
    EXPECT_TRUE(lauf.Zeilen.empty());
}

// The first record is rebuilt from the minimal one with one column changed: a changed interface
// tag at column 8 gives 2002, and a language at column 42 other than 1, 2 or 3 gives 2003. Both
// stop the run before any line is kept.
TEST_F(TechTest, ErsterRecordSchnittstelleUndSprache) {
    struct Fall {
        int spalte;
        std::string wert;
        int32_t nummer;  // 0: passes
    };
    const std::vector<Fall> faelle = {
        {8, "451-93", 2002}, {8, "451 92", 2002}, {42, "4", 2003}, {42, " ", 2003},
        {42, "1", 0},        {42, "2", 0},        {42, "3", 0},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        std::vector<std::string> r = Minimal();
        r[0] = Record('A').Set(1, r[0]).Set(f.spalte, f.wert);
        const bool ok = Teste(r);
        EXPECT_EQ(ok, f.nummer == 0) << f.wert;
        if (f.nummer != 0) {
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{f.nummer, 0, 0}})) << f.wert;
            EXPECT_TRUE(lauf.Zeilen.empty());
        }
    }
}

// Only "11" and "99" are taken as numbers; every other value shown, "10" and "00" among them,
// leaves 0. The -5 set first shows the field is written even when it ends up 0.
TEST_F(TechTest, Formatversion) {
    const std::vector<std::pair<std::string, int32_t>> faelle = {
        {"05", 0}, {"10", 0}, {"  ", 0}, {"1x", 0}, {"11", 11}, {"99", 99}, {" 1", 0}, {"00", 0}};
    for (const auto& [wert, version] : faelle) {
        sia451::HeaderValues k;
        k.formatversion = wert;
        lauf.Formatversion = -5;
        Teste({sia451::Kopfrecord(k), sia451::Schlussrecord(2)});
        EXPECT_EQ(lauf.Formatversion, version) << "\"" << wert << "\"";
    }
}

// Header fields keep their trailing blanks, and the code page 850 byte becomes U+00FC: the 11
// characters of the name plus 19 blanks fill its 30 columns.
TEST_F(TechTest, KopfwerteUngekuerztUndNachAnsi) {
    sia451::HeaderValues k;
    k.projectName = "Gem\x81sehalle";  // code page 850 u with two dots
    ASSERT_TRUE(Teste({sia451::Kopfrecord(k), sia451::Schlussrecord(2)}));
    EXPECT_EQ(lauf.ProjektID, u"P-4711     ");
    EXPECT_EQ(lauf.Projektname, u"Gem\u00FCsehalle" + std::u16string(30 - 11, u' '));
    EXPECT_EQ(lauf.DokumentID, u"LV-2026-01     ");
    EXPECT_EQ(lauf.Softwarehersteller.size(), 20u);
    EXPECT_EQ(lauf.Softwarename.substr(0, 10), u"Devis 2000");
}

// The values set to "alt" beforehand show that fields past the record's end are cleared, not left
// as they were.
TEST_F(TechTest, KopfwerteJenseitsDesRecordsSindLeer) {
    // The header stops at column 90: ProjektID is cut, everything after is empty.
    Record a('A');
    a.Set(8, "451-92").Set(14, "11").Set(42, "1").Number(63, 12, 1).Set(82, "P-4711");
    lauf.ProjektID = u"alt";
    lauf.Dokumentname = u"alt";
    Teste({a, sia451::Schlussrecord(2)});
    EXPECT_EQ(lauf.ProjektID, u"P-4711");
    EXPECT_EQ(lauf.Dokumentname, u"");
}

// With LF as the line end, the LF after the end record adds an empty record, so the last record is
// no end record and the run gives 2012.
TEST_F(TechTest, ZeilenendenUndLetzterRecord) {
    const std::vector<std::string> r = Minimal();
    // A lone LF after the last record makes an empty last record.
    EXPECT_FALSE(Teste(r, "\n"));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2012, 0, 0}}));
    lauf.Fehlereintraege.clear();
    EXPECT_TRUE(Teste(r, "\r\n"));
    EXPECT_TRUE(Teste(r, "\r"));
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    EXPECT_EQ(lauf.Zeilenanzahl, 2);
    // Without a line end after the last record.
    EXPECT_TRUE(Teste(r[0] + "\r\n" + r[1]));
}

// The records are already in key order, so the line numbers after the sort are 0 to 5 unchanged.
TEST_F(TechTest, GemischteZeilenenden) {
    std::vector<std::string> r = Minimal(6);
    const std::string bytes = r[0] + "\r\n" + r[1] + "\r" + r[2] + "\n" + r[3] + "\r\n" + r[4] + "\n" + r[5] + "\r\n";
    ASSERT_TRUE(Teste(bytes));
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    EXPECT_EQ(lauf.Zeilenanzahl, 6);
    EXPECT_EQ(lauf.Zeilennummern.Liste(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

// With the fake clock past the cutoff, a file with the UTF-8 mark passes. Three of the text's
// characters take two or three bytes each, yet each is one UTF-16 unit, so the text starts at
// index 92 and is 14 units long.
TEST_F(TechTest, Utf8DateiNachDemStichtag) {
    uhr.now = {2099, 6, 15, 12, 0, 0};
    std::vector<std::string> r = Minimal(3);
    r[1] = sia451::G1(101, "Gr\xC3\xBCnfl\xC3\xA4" "che \xE2\x82\xAC 5");  // ü ä € in UTF-8
    // The columns count UTF-16 units: the end record's columns stay in place.
    ASSERT_TRUE(Teste("\xEF\xBB\xBF" + sia451::JoinRecords(r)));
    EXPECT_TRUE(lauf.Utf8Datei);
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    EXPECT_EQ(lauf.Zeilen[1].substr(92, 14), u"Gr\u00FCnfl\u00E4che \u20AC 5");

    // At the later clock time the same records without the mark are refused with 2002.
    uhr.now = {2099, 12, 1, 0, 0, 0};
    lauf.Fehlereintraege.clear();
    EXPECT_FALSE(Teste(r));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2002, 0, 0}}));
}

// The recording file layer shows the regular file taken by one ReadMapped and no ReadAll.
TEST_F(TechTest, DateiGemapptRohrGelesen) {
    // The file is taken as the file layer maps it; a pipe, which cannot be
    // mapped, is read, and gives the same records.
    const std::vector<std::string> r = Minimal(5);
    const std::string pfad = tmp / "datei.01s";
    orvalis_test::WriteBytes(pfad, sia451::JoinRecords(r));
    testutil::RecordingFiles dateien;
    plat::SetFiles(&dateien);
    lauf.Austauschdateipfad = pfad;
    const bool ok = TechnischerTest(lauf);
    // The fake is removed before the ASSERT, so a failure does not leave it in place for later
    // tests.
    plat::SetFiles(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dateien.Of("ReadMapped"), std::vector<std::string>{"ReadMapped " + pfad});
    EXPECT_TRUE(dateien.Of("ReadAll").empty());
    std::vector<std::u16string> gemappt;
    // The lines are copied because Zuruecksetzen clears the run state before the second read.
    for (size_t k = 0; k < lauf.Zeilen.size(); ++k) gemappt.push_back(lauf.Zeilen[k]);
    ASSERT_EQ(gemappt.size(), r.size());

    lauf.Zuruecksetzen();
    const std::string rohr = tmp / "rohr.01s";
    ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
    // Opening a FIFO for writing waits for a reader, so the writer runs on its own thread and is
    // joined after the test has read the pipe.
    std::thread schreiber([&] { orvalis_test::WriteBytes(rohr, sia451::JoinRecords(r)); });
    lauf.Austauschdateipfad = rohr;
    EXPECT_TRUE(TechnischerTest(lauf));
    schreiber.join();
    std::vector<std::u16string> gelesen;
    for (size_t k = 0; k < lauf.Zeilen.size(); ++k) gelesen.push_back(lauf.Zeilen[k]);
    EXPECT_EQ(gelesen, gemappt);
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
}

// The scripted window logs each call as text; 400 records make enough lines for the bar to move
// many times.
TEST_F(TechTest, FortschrittBeimLesen) {
    auto protokoll = std::make_shared<orvalis_test::SkriptFenster::Protokoll>();
    lauf.Fortschrittsfenster = std::make_unique<orvalis_test::SkriptFenster>(protokoll);
    const std::vector<std::string> r = Minimal(400);
    std::string bytes = sia451::JoinRecords(r);
    const std::string pfad = tmp / "datei.01s";
    orvalis_test::WriteBytes(pfad, bytes);
    lauf.Austauschdateipfad = pfad;
    ASSERT_TRUE(TechnischerTest(lauf));
    ASSERT_FALSE(protokoll->aufrufe.empty());
    EXPECT_EQ(protokoll->aufrufe.front(), "Text:Fortschritt:Liest Austauschdatei ein");
    // The bar moves about 50 times while the file is read, and ends full.
    const auto balken = std::count_if(protokoll->aufrufe.begin(), protokoll->aufrufe.end(),
                                      [](const std::string& a) { return a.rfind("Balken:", 0) == 0; });
    // The count of bar updates is checked within a range around 50, not at one exact number.
    EXPECT_GE(balken, 48);
    EXPECT_LE(balken, 54);
    // The last call sets the bar to 1000, the full value.
    EXPECT_EQ(protokoll->aufrufe.back(), "Balken:1000");
    lauf.Fortschrittsfenster.reset();
}

}  // namespace
