// The exchange-file reader, the technical test and the record checks: run on
// small files built by code, checked through the run state and the error list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checker/basis/OS_API.h"
#include "checker/technisch/TestTechnisch.h"
#include "checker/technisch/TestTechnisch_Leser.h"
#include "checker/technisch/TestTechnisch_Record.h"
#include "checker/orvalis_test.h"
#include "platform/progenv.h"
#include "platform/unicode.h"
#include "support/recording_files.h"
#include "support/fixed_clock.h"

namespace {

using namespace orvalis;
using sia451::Record;

// A finding reduced to what the tests compare: number, line and column, taken from an error entry;
// its message text plays no part in equality.
struct Befund {
    int32_t nummer, zeile, spalte;
    bool operator==(const Befund& o) const { return nummer == o.nummer && zeile == o.zeile && spalte == o.spalte; }
};
// Lets gtest print a finding readably when two lists of findings differ.
std::ostream& operator<<(std::ostream& os, const Befund& b) {
    return os << "{" << b.nummer << ", line " << b.zeile << ", col " << b.spalte << "}";
}

// The tests below use index 0 as the first record and the last index as the end record.
std::vector<std::string> Minimal(long long anzahl = 2) { return sia451::SampleRecords(anzahl); }

class TechTest : public orvalis_test::Lauf {
protected:
    // The clock is fixed because the reader's answer to a UTF-8 mark depends on the date;
    // Utf8DateiNachDemStichtag moves uhr.now later to reach the other answer.
    void SetUp() override {
        Lauf::SetUp();
        uhr.now = {2026, 12, 14, 10, 30, 0};
        // The platform layer reads the time through uhr, a fixture member, so the pointer stays
        // valid for the whole test.
        plat::SetClock(&uhr);
    }
    // Findings come out in the order the run entered them, so tests also check that order.
    std::vector<Befund> Befunde() const {
        std::vector<Befund> v;
        for (const FehlerEintrag& e : lauf.Fehlereintraege) v.push_back({e.Nummer, e.Zeile, e.Spalte});
        return v;
    }
    // A fresh run on the bytes: run state and error list from their start.
    bool Teste(const std::string& bytes) {
        lauf.Zuruecksetzen();
        // Every call writes to the same path, so each call replaces the bytes of the one before.
        const std::string pfad = tmp / "datei.01s";
        orvalis_test::WriteBytes(pfad, bytes);
        lauf.Austauschdateipfad = pfad;
        // True when the technical test passes, false when it stopped on a finding.
        return TechnischerTest(lauf);
    }
    // JoinRecords puts ende after each record, so "\n" leaves a lone LF after the last record,
    // which ZeilenendenUndLetzterRecord relies on.
    bool Teste(const std::vector<std::string>& records, const char* ende = "\r\n") {
        return Teste(sia451::JoinRecords(records, ende));
    }
    // Checks one record by itself, as the technical test does.
    std::vector<Befund> PruefeEinzeln(const std::string& bytes, bool utf8 = false, int32_t fv = 11) {
        lauf.Zuruecksetzen();
        lauf.Formatversion = fv;
        lauf.Utf8Datei = utf8;
        // The check is built only after Formatversion and Utf8Datei are set, since its character
        // set is taken from the run when it is constructed (ZeichensatzGroesse: 182 for version 0,
        // 184 for 11).
        pruefung = std::make_unique<Recordpruefung>(lauf);
        // UTF-8 bytes are decoded to UTF-16, so columns count UTF-16 units; otherwise the bytes go
        // through ZeileAusBytes.
        lauf.AktuellerRecord = utf8 ? plat::Utf8ToUtf16(bytes) : ZeileAusBytes(bytes);
        lauf.AktuelleZeile = 7;
        // Without an argument the check reads lauf.AktuellerRecord and lauf.AktuelleZeile.
        pruefung->PruefeRecord();
        return Befunde();
    }
    // Checks records where they stand in a list of the file's bytes, as the
    // technical test does, each on the line of its index after the first line.
    std::vector<Befund> PruefeInDerListe(const std::vector<std::string>& records, int32_t fv = 11, int32_t erste = 0) {
        lauf.Zuruecksetzen();
        lauf.Formatversion = fv;
        std::string bytes;
        std::vector<std::pair<size_t, size_t>> lage;
        for (const std::string& r : records) {
            // Offset and length of each record, taken before it is appended; for "ab" and "c" this
            // gives (0,2) and (4,1) in "ab\r\nc\r\n".
            lage.emplace_back(bytes.size(), r.size());
            bytes += r + "\r\n";
        }
        Recordliste liste;
        // The list takes the whole buffer and the record count first, then each record as a span
        // of it.
        liste.NimmBytes(bytes, lage.size());
        for (const auto& l : lage) liste.NimmByterecord(l.first, l.second);
        pruefung = std::make_unique<Recordpruefung>(lauf);
        for (size_t k = 0; k < liste.size(); ++k) {
            lauf.AktuelleZeile = erste + static_cast<int32_t>(k);
            pruefung->PruefeRecord(liste.Sicht(k));
        }
        return Befunde();
    }
    testutil::FixedClock uhr;
    std::unique_ptr<Recordpruefung> pruefung;  // that of the last PruefeEinzeln
};

// ---- Line splitting -----------------------------------------------------------

TEST(Zeilenteilung, CrLfCrUndLfEndenRecords) {
    // zeilenanfang is true for a record that starts a file line after the first, and false for the
    // first line and for pieces that follow an LF.
    struct Fall {
        std::string bytes;
        std::vector<std::string> records;
        std::vector<bool> zeilenanfang;
    };
    // Trace of "a\n\r\nb\n": CR LF splits it into lines "a\n" and "b\n", and each LF cuts again,
    // giving "a", "" (false, false) and "b", "" (true, false).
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
        // The callback gets start offset, length and the line-start flag; substr rebuilds the
        // record's text.
        TeileInRecords(f.bytes, [&](size_t a, size_t n, bool z) {
            ist.push_back(f.bytes.substr(a, n));
            anfang.push_back(z);
        });
        // Only the length is printed, since the bytes hold CR and LF.
        EXPECT_EQ(ist, f.records) << "bytes of length " << f.bytes.size();
        EXPECT_EQ(anfang, f.zeilenanfang) << "bytes of length " << f.bytes.size();
    }
}

TEST(Zeilenteilung, LangeZeilenWieZeilenUndDannLfGeteilt) {
    // Long lines and runs of line ends in random mixes: the records are those
    // of the file's lines (ended by CR LF or CR) each cut at its LFs.
    std::mt19937 zufall(2032);
    // A fixed seed makes the 500 random cases the same on every run.
    for (int fall = 0; fall < 500; ++fall) {
        std::string bytes;
        const size_t stuecke = zufall() % 12;
        for (size_t k = 0; k < stuecke; ++k) {
            // One piece in three is 0 to 3 bytes long, the rest 0 to 299; the letter 'a'+k tells
            // the pieces apart.
            bytes += std::string(zufall() % 3 == 0 ? zufall() % 4 : zufall() % 300, static_cast<char>('a' + k));
            // The empty ending joins a piece to the next one's line; "\n\r" and "\r\r" make an LF
            // piece and an empty line.
            static const char* const enden[] = {"\r\n", "\r", "\n", "\n\r", "\r\r", ""};
            bytes += enden[zufall() % 6];
        }
        std::vector<std::string> zeilen;
        std::string zeile;
        bool offen = false;
        // Reference split into file lines: CR ends a line, and CR LF counts as one end; an LF
        // stays inside its line.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                zeilen.push_back(zeile);
                zeile.clear();
                offen = false;
                // The LF right after a CR belongs to that line end and is skipped.
                if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            } else {
                zeile += bytes[i];
                offen = true;
            }
        }
        // A line is added at the end only if bytes follow the last CR, so "a\r" gives one line and
        // an empty file none.
        if (offen) zeilen.push_back(zeile);
        std::vector<std::string> soll;
        std::vector<bool> sollAnfang;
        for (size_t z = 0; z < zeilen.size(); ++z) {
            size_t von = 0;
            // Every LF starts a new piece, even at a line's end, so "a\n" gives "a" and "".
            for (;;) {
                const size_t lf = zeilen[z].find('\n', von);
                soll.push_back(zeilen[z].substr(von, lf == std::string::npos ? std::string::npos : lf - von));
                // Only the first piece of each line after the first is flagged as a line start.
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
        // ASSERT stops at the first failing case, which the message names.
        ASSERT_EQ(ist, soll) << "case " << fall;
        ASSERT_EQ(anfang, sollAnfang) << "case " << fall;
    }
}

// ---- Reader ---------------------------------------------------------------------

TEST_F(TechTest, LeereOderFehlendeDateiGibt2001) {
    EXPECT_FALSE(Teste(std::string()));
    // Line and column 0: the finding belongs to the file as a whole.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2001, 0, 0}}));
    // No records were kept, since the reader stopped first.
    EXPECT_TRUE(lauf.Zeilen.empty());

    // The error list is cleared by hand, because the next call goes to TechnischerTest directly
    // rather than through Teste.
    lauf.Fehlereintraege.clear();
    lauf.Austauschdateipfad = tmp / "fehlt.01s";
    EXPECT_FALSE(TechnischerTest(lauf));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2001, 0, 0}}));
}

TEST_F(TechTest, Utf8KennungVor2099Gibt2002) {
    EXPECT_FALSE(Teste("\xEF\xBB\xBF" + sia451::JoinRecords(Minimal())));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2002, 0, 0}}));
    // The mark is recognised and recorded before the file is rejected under the fixed 2026 clock.
    EXPECT_TRUE(lauf.Utf8Datei);
    EXPECT_TRUE(lauf.Zeilen.empty());
}

TEST_F(TechTest, ErsterRecordSchnittstelleUndSprache) {
    struct Fall {
        int spalte;
        std::string wert;
        int32_t nummer;  // 0: passes
    };
    // Column 8 takes the values of the first record's field there; column 42 passes with 1 to 3
    // and gives 2003 for 4 or a blank.
    const std::vector<Fall> faelle = {
        {8, "451-93", 2002}, {8, "451 92", 2002}, {42, "4", 2003}, {42, " ", 2003},
        {42, "1", 0},        {42, "2", 0},        {42, "3", 0},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        std::vector<std::string> r = Minimal();
        // Copies the sample first record from column 1 and overwrites the case's value at its
        // column.
        r[0] = Record('A').Set(1, r[0]).Set(f.spalte, f.wert);
        const bool ok = Teste(r);
        EXPECT_EQ(ok, f.nummer == 0) << f.wert;
        if (f.nummer != 0) {
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{f.nummer, 0, 0}})) << f.wert;
            // A failed first record stops the reader before any record is kept.
            EXPECT_TRUE(lauf.Zeilen.empty());
        }
    }
}

TEST_F(TechTest, Formatversion) {
    // Only "11" and "99" are kept as numbers; every other value here, whether below 11, blank or
    // not two digits, gives 0.
    const std::vector<std::pair<std::string, int32_t>> faelle = {
        {"05", 0}, {"10", 0}, {"  ", 0}, {"1x", 0}, {"11", 11}, {"99", 99}, {" 1", 0}, {"00", 0}};
    for (const auto& [wert, version] : faelle) {
        sia451::HeaderValues k;
        k.formatversion = wert;
        // The -5 proves the value was written by the reader, not left from before.
        lauf.Formatversion = -5;
        Teste({sia451::Kopfrecord(k), sia451::Schlussrecord(2)});
        EXPECT_EQ(lauf.Formatversion, version) << "\"" << wert << "\"";
    }
}

TEST_F(TechTest, KopfwerteUngekuerztUndNachAnsi) {
    sia451::HeaderValues k;
    k.projectName = "Gem\x81sehalle";  // code page 850 u with two dots
    ASSERT_TRUE(Teste({sia451::Kopfrecord(k), sia451::Schlussrecord(2)}));
    EXPECT_EQ(lauf.ProjektID, u"P-4711     ");
    // The name field is 30 wide: "Gemüsehalle" has 11 characters, so 19 blanks follow.
    EXPECT_EQ(lauf.Projektname, u"Gem\u00FCsehalle" + std::u16string(30 - 11, u' '));
    EXPECT_EQ(lauf.DokumentID, u"LV-2026-01     ");
    EXPECT_EQ(lauf.Softwarehersteller.size(), 20u);
    EXPECT_EQ(lauf.Softwarename.substr(0, 10), u"Devis 2000");
}

TEST_F(TechTest, KopfwerteJenseitsDesRecordsSindLeer) {
    // The header stops at column 90: ProjektID is cut, everything after is empty.
    Record a('A');
    // ProjektID starts at column 82, so this record ends at column 87, inside the field.
    a.Set(8, "451-92").Set(14, "11").Set(42, "1").Number(63, 12, 1).Set(82, "P-4711");
    // The old values show the reader overwrites every header value, setting those beyond the
    // record to empty.
    lauf.ProjektID = u"alt";
    lauf.Dokumentname = u"alt";
    Teste({a, sia451::Schlussrecord(2)});
    EXPECT_EQ(lauf.ProjektID, u"P-4711");
    EXPECT_EQ(lauf.Dokumentname, u"");
}

TEST_F(TechTest, ZeilenendenUndLetzterRecord) {
    const std::vector<std::string> r = Minimal();
    // A lone LF after the last record makes an empty last record.
    EXPECT_FALSE(Teste(r, "\n"));
    // The empty record after the LF is the last one, and it is not a Z record.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2012, 0, 0}}));
    lauf.Fehlereintraege.clear();
    EXPECT_TRUE(Teste(r, "\r\n"));
    EXPECT_TRUE(Teste(r, "\r"));
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    // The count holds the file's records: here two.
    EXPECT_EQ(lauf.Zeilenanzahl, 2);
    // Without a line end after the last record.
    EXPECT_TRUE(Teste(r[0] + "\r\n" + r[1]));
}

TEST_F(TechTest, GemischteZeilenenden) {
    std::vector<std::string> r = Minimal(6);
    // CR LF, CR and LF each end one record here, since each LF follows a CR or text, never a lone
    // CR.
    const std::string bytes = r[0] + "\r\n" + r[1] + "\r" + r[2] + "\n" + r[3] + "\r\n" + r[4] + "\n" + r[5] + "\r\n";
    ASSERT_TRUE(Teste(bytes));
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    EXPECT_EQ(lauf.Zeilenanzahl, 6);
    // After a run without findings each record maps to its own file line, 0 to 5.
    EXPECT_EQ(lauf.Zeilennummern.Liste(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(TechTest, EinzigerKopfrecordGibt2012) {
    // With one record, the header is also the last record, which is not Z.
    EXPECT_FALSE(Teste(std::vector<std::string>{sia451::Kopfrecord()}));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2012, 0, 0}}));
}

TEST_F(TechTest, StrukturDesKopfUndSchlussrecords) {
    struct Fall {
        const char* was;
        int record;  // 0 first, 1 last
        int spalte;
        std::string wert;
        int32_t nummer;
    };
    const std::vector<Fall> faelle = {
        {"first not A", 0, 1, "a", 2011},
        {"last not Z", 1, 1, "G", 2012},
        {"partial file", 1, 62, "1", 2013},
        {"volume first", 0, 63, "000000000002", 2014},
        {"volume last", 1, 63, "            ", 2014},
        {"count", 1, 46, "0000000000003", 2015},
        {"count blanks", 1, 46, "            2", 0},
        {"count lenient", 1, 46, " 0 0 0 0 0 02", 0},
        {"volume blanks", 0, 63, "           1", 0},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        std::vector<std::string> r = Minimal();
        // The 'x' is overwritten by the copy at column 1; only the case's column changes.
        r[static_cast<size_t>(f.record)] = Record('x').Set(1, r[static_cast<size_t>(f.record)]).Set(f.spalte, f.wert);
        const bool ok = Teste(r);
        EXPECT_EQ(ok, f.nummer == 0) << f.was;
        if (f.nummer != 0) {
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{f.nummer, 0, 0}})) << f.was;
            // Stopped before the sort: no record has a line number yet.
            EXPECT_TRUE(lauf.Zeilennummern.empty()) << f.was;
        }
    }
}

TEST_F(TechTest, AnzahlMitKopfUndSchluss) {
    // The count in the end record includes header and end record: three records, count 3.
    std::vector<std::string> r = {sia451::Kopfrecord(), sia451::G1(241, "Kanal"), sia451::Schlussrecord(3)};
    EXPECT_TRUE(Teste(r));
    // Blanks before the count are accepted.
    r[2] = Record('Z').Set(1, r[2]).Set(46, "            3");
    EXPECT_TRUE(Teste(r));
    r[2] = sia451::Schlussrecord(2);
    EXPECT_FALSE(Teste(r));
    // Only the last finding is compared; the wrong count is reported there.
    EXPECT_EQ(Befunde().back(), (Befund{2015, 0, 0}));
}

// ---- Keys, duplicates, order ---------------------------------------------------------

TEST_F(TechTest, Sortierschluessel) {
    const std::u16string rec = ZeileAusBytes(sia451::G2(241, 111100, "Text").Text());
    const std::u16string k = Sortierschluessel(rec);
    // The key is assembled from chosen columns, not copied: here its first ten characters join the
    // letter, 241 and 111100, and index 45 holds the '2' from column 42.
    ASSERT_EQ(k.size(), 56u);
    EXPECT_EQ(k.substr(0, 10), u"G241111100");
    EXPECT_EQ(k[45], u'2');
    // A record shorter than the key columns gets blanks in the key, still 56 characters long.
    EXPECT_EQ(Sortierschluessel(u"G"), u"G" + std::u16string(55, u' '));
    // Only an upper-case U counts as a U record.
    EXPECT_TRUE(IstURecord(u"U xyz"));
    EXPECT_FALSE(IstURecord(u"u xyz"));
}

TEST_F(TechTest, DoppelteRecordsGeben2021BeimSpaeteren) {
    std::vector<std::string> r = {sia451::Kopfrecord()};
    r.push_back(sia451::G1(241, "K"));
    for (int p = 1; p <= 9; ++p) r.push_back(sia451::G2(241, p * 10, "T"));
    r[9] = r[5];  // lines 5 and 9 the same
    // The count adds one for the end record itself.
    r.push_back(sia451::Schlussrecord(static_cast<long long>(r.size()) + 1));
    EXPECT_FALSE(Teste(r));
    // The duplicate is reported at the later line, 9.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2021, 9, 0}}));
    // The records were sorted: the line numbers lead back to the file lines.
    ASSERT_EQ(lauf.Zeilennummern.size(), r.size());
    for (size_t k = 0; k < lauf.Zeilen.size(); ++k)
        EXPECT_EQ(BytesAusZeile(lauf.Zeilen[k]), r[static_cast<size_t>(lauf.Zeilennummern[k])]);
}

TEST_F(TechTest, ZweiPaareVersion0KleinererSchluessel) {
    sia451::HeaderValues kw;
    kw.formatversion = "00";
    // File order: pair of chapter 300 first, then pair of chapter 200.
    std::vector<std::string> r = {sia451::Kopfrecord(kw), sia451::G1(300, "A"), sia451::G1(300, "B"),
                                  sia451::G1(200, "C"), sia451::G1(200, "D"), sia451::Schlussrecord(6)};
    EXPECT_FALSE(Teste(r));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2021, 4, 0}}));
}

TEST_F(TechTest, ZweiPaareVersion11ErsteWiederholungInDateifolge) {
    std::vector<std::string> r = {sia451::Kopfrecord(), sia451::G1(300, "A"), sia451::G1(300, "B"),
                                  sia451::G1(200, "C"), sia451::G1(200, "D"), sia451::Schlussrecord(6)};
    EXPECT_FALSE(Teste(r));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2021, 2, 0}}));
}

TEST_F(TechTest, Reihenfolge2022) {
    auto U = [](const char* text) { return Record('U').Set(2, text).Text(); };
    auto C1 = [] { return Record('C').Number(2, 3, 241).Set(42, "1").Text(); };
    struct Fall {
        const char* was;
        std::vector<std::string> mitte;
        int32_t zeile;
    };
    const std::vector<Fall> faelle = {
        {"chapter 200 after 300", {sia451::G1(300, "x"), sia451::G1(200, "y")}, 2},
        {"G after U", {U("Notiz"), sia451::G1(200, "y")}, 2},
        {"C after G", {sia451::G1(200, "y"), C1()}, 2},
    };
    for (const Fall& f : faelle) {
        lauf.Fehlereintraege.clear();
        std::vector<std::string> r = {sia451::Kopfrecord()};
        r.insert(r.end(), f.mitte.begin(), f.mitte.end());
        r.push_back(sia451::Schlussrecord(static_cast<long long>(r.size()) + 1));
        EXPECT_FALSE(Teste(r)) << f.was;
        EXPECT_EQ(Befunde(), (std::vector<Befund>{{2022, f.zeile, 0}})) << f.was;
    }
}

TEST_F(TechTest, ReihenfolgeNachDenZeichenDerSchluessel) {
    // Key columns of bytes whose characters sort otherwise than the bytes
    // (byte 128 stands for the euro sign, which sorts after byte 255, y with
    // diaeresis), records that end inside their key, and keys that are equal:
    // the order check answers as the keys compared character by character.
    std::mt19937 zufall(451);
    // Blank, digit, letter and three high bytes, whose characters sort otherwise than the byte
    // values.
    const std::string zeichen = std::string(" 0A") + "\x80\xFF\xE4";
    const int32_t schluesselspalten[] = {2, 3, 4, 8, 9, 13, 14, 16, 17, 18, 24, 30, 33, 82, 87, 123, 129, 134};
    for (int fall = 0; fall < 200; ++fall) {
        // Even cases run as version 0, odd ones as version 11.
        const bool version0 = fall % 2 == 0;
        std::vector<std::string> g;
        for (int k = 0; k < 12; ++k) {
            // Padding to 140 gives every key column a place before columns are overwritten.
            Record r = Record('G').Set(42, "2").PadTo(140);
            for (int32_t spalte : schluesselspalten)
                if (zufall() % 3 == 0) r.Set(spalte, std::string(1, zeichen[zufall() % zeichen.size()]));
            // One record in four is cut to 20 to 139 columns, which may end inside the key.
            if (zufall() % 4 == 0) r.CutTo(static_cast<int32_t>(20 + zufall() % 120));
            g.push_back(r);
        }
        // The key by which the order is checked: whole or short.
        auto schluessel = [&](const std::string& rec) {
            const std::u16string s = Sortierschluessel(ZeileAusBytes(rec));
            // Version 11 orders by the first ten key characters plus the five from index 45;
            // version 0 by the whole key.
            return version0 ? s : s.substr(0, 10) + s.substr(45, 5);
        };
        // In order, then one pair of neighbours swapped in every other case.
        std::sort(g.begin(), g.end(), [&](const std::string& x, const std::string& y) { return schluessel(x) < schluessel(y); });
        // Cases 0 and 1 of every four swap records 5 and 6, so both versions get swapped and
        // unswapped files; equal keys make a swap harmless.
        if (fall % 4 < 2) std::swap(g[5], g[6]);
        std::vector<std::string> r = {Record::Raw(sia451::Kopfrecord()).Set(14, version0 ? "00" : "11")};
        r.insert(r.end(), g.begin(), g.end());
        r.push_back(sia451::Schlussrecord(static_cast<int64_t>(g.size()) + 2));
        // The first line whose key is smaller than the one before; whether
        // two records have equal keys (duplicates are always whole keys).
        int32_t kleiner = -1;
        bool doppelt = false;
        for (size_t k = 0; k < g.size(); ++k) {
            if (k > 0 && kleiner < 0 && schluessel(g[k]) < schluessel(g[k - 1])) kleiner = static_cast<int32_t>(k) + 1;
            for (size_t j = 0; j < k; ++j)
                doppelt = doppelt || Sortierschluessel(ZeileAusBytes(g[k])) == Sortierschluessel(ZeileAusBytes(g[j]));
        }
        const bool ok = Teste(r);
        std::vector<int32_t> nummern;
        for (const Befund& b : Befunde())
            if (b.nummer == 2021 || b.nummer == 2022) nummern.push_back(b.nummer);
        if (doppelt) {
            EXPECT_FALSE(ok) << "case " << fall;
            // A duplicate outranks disorder: exactly one 2021 and no 2022.
            EXPECT_EQ(nummern, std::vector<int32_t>{2021}) << "case " << fall;
        } else if (kleiner >= 0) {
            // Disorder without duplicates gives exactly one finding, at the first line whose key
            // is smaller.
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{2022, kleiner, 0}})) << "case " << fall;
        } else {
            EXPECT_TRUE(ok) << "case " << fall;
            EXPECT_TRUE(nummern.empty()) << "case " << fall;
        }
    }
}

TEST_F(TechTest, URecordsNachGVorZUntereinanderNachZeile) {
    // The U records stand in file order, "zwei" before "eins", and pass: among themselves they
    // keep their line order, not their text order.
    std::vector<std::string> r = {sia451::Kopfrecord(), sia451::G1(200, "y"), Record('U').Set(2, "zwei"),
                                  Record('U').Set(2, "eins"), sia451::Schlussrecord(5)};
    EXPECT_TRUE(Teste(r));
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
}

TEST_F(TechTest, StrukturfeldReihenfolgeNachVersion) {
    auto G4 = [](const char* feld6) {
        return Record('G').Number(2, 3, 241).Number(8, 6, 111100).Set(18, feld6).Set(42, "4").Text();
    };
    for (const char* fv : {"11", "00"}) {
        lauf.Fehlereintraege.clear();
        sia451::HeaderValues kw;
        kw.formatversion = fv;
        // The field at column 18 is 000200 then 000100, descending.
        std::vector<std::string> r = {sia451::Kopfrecord(kw), G4("000200"), G4("000100"), sia451::Schlussrecord(4)};
        const bool ok = Teste(r);
        if (std::string(fv) == "11") {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(lauf.Fehlereintraege.empty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{2022, 2, 0}}));
        }
    }
}

TEST_F(TechTest, UndefinierterRecordtypEinmalOhneZeile) {
    // B9 has no layout from format version 11 on, G7 never; key order A, B, G, Z.
    std::vector<std::string> r = {sia451::Kopfrecord(),
                                  Record('B').Set(42, "9"),
                                  sia451::G1(200, "y"),
                                  Record('G').Number(2, 3, 200).Number(8, 6, 10).Set(42, "7"),
                                  Record('G').Number(2, 3, 200).Number(8, 6, 20).Set(42, "7").Set(93, "\xB0"),
                                  sia451::Schlussrecord(6)};
    // Undefined record types give a finding but do not fail the test.
    EXPECT_TRUE(Teste(r));
    // The G7 record's own bad character is not checked: it has no layout.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2041, -1, 0}}));
    EXPECT_EQ(lauf.AktuellesKapitel, 0);
}

TEST_F(TechTest, RecordsNachDemTestInAnsi) {
    std::vector<std::string> r = Minimal(4);
    ASSERT_TRUE(Teste(r));
    // After the test, records are held as UTF-16, with the sample's umlauts as their characters.
    EXPECT_NE(lauf.Zeilen[2].find(u"f\u00FCr Sch\u00E4chte, \u00F6rtlich"), std::u16string::npos);
    EXPECT_EQ(lauf.AktuelleZeile, 3);
    EXPECT_EQ(lauf.AktuellerRecord.substr(0, 1), u"Z");
}

TEST_F(TechTest, Utf8DateiNachDemStichtag) {
    uhr.now = {2099, 6, 15, 12, 0, 0};
    std::vector<std::string> r = Minimal(3);
    // Three characters here are more than one byte in UTF-8 but one UTF-16 unit each.
    r[1] = sia451::G1(101, "Gr\xC3\xBCnfl\xC3\xA4" "che \xE2\x82\xAC 5");  // ü ä € in UTF-8
    // The columns count UTF-16 units: the end record's columns stay in place.
    ASSERT_TRUE(Teste("\xEF\xBB\xBF" + sia451::JoinRecords(r)));
    EXPECT_TRUE(lauf.Utf8Datei);
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
    // Column 93 is index 92; "Grünfläche € 5" is 14 units.
    EXPECT_EQ(lauf.Zeilen[1].substr(92, 14), u"Gr\u00FCnfl\u00E4che \u20AC 5");

    uhr.now = {2099, 12, 1, 0, 0, 0};
    lauf.Fehlereintraege.clear();
    // At the later date the file without a mark, holding those UTF-8 bytes, gives 2002.
    EXPECT_FALSE(Teste(r));
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2002, 0, 0}}));
}

TEST_F(TechTest, DateiGemapptRohrGelesen) {
    // The file is taken as the file layer maps it; a pipe, which cannot be
    // mapped, is read, and gives the same records.
    const std::vector<std::string> r = Minimal(5);
    const std::string pfad = tmp / "datei.01s";
    orvalis_test::WriteBytes(pfad, sia451::JoinRecords(r));
    // Records each file-layer call, so the test can see how the file was read.
    testutil::RecordingFiles dateien;
    plat::SetFiles(&dateien);
    lauf.Austauschdateipfad = pfad;
    const bool ok = TechnischerTest(lauf);
    // Reset before any ASSERT can leave the test.
    plat::SetFiles(nullptr);
    ASSERT_TRUE(ok);
    // The regular file is read by one mapping, never by ReadAll.
    EXPECT_EQ(dateien.Of("ReadMapped"), std::vector<std::string>{"ReadMapped " + pfad});
    EXPECT_TRUE(dateien.Of("ReadAll").empty());
    std::vector<std::u16string> gemappt;
    for (size_t k = 0; k < lauf.Zeilen.size(); ++k) gemappt.push_back(lauf.Zeilen[k]);
    ASSERT_EQ(gemappt.size(), r.size());

    lauf.Zuruecksetzen();
    const std::string rohr = tmp / "rohr.01s";
    ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread while the test reads.
    std::thread schreiber([&] { orvalis_test::WriteBytes(rohr, sia451::JoinRecords(r)); });
    lauf.Austauschdateipfad = rohr;
    EXPECT_TRUE(TechnischerTest(lauf));
    schreiber.join();
    std::vector<std::u16string> gelesen;
    for (size_t k = 0; k < lauf.Zeilen.size(); ++k) gelesen.push_back(lauf.Zeilen[k]);
    // Reading the pipe gives the same records as the mapped file.
    EXPECT_EQ(gelesen, gemappt);
    EXPECT_TRUE(lauf.Fehlereintraege.empty());
}

TEST_F(TechTest, FortschrittBeimLesen) {
    auto protokoll = std::make_shared<orvalis_test::SkriptFenster::Protokoll>();
    lauf.Fortschrittsfenster = std::make_unique<orvalis_test::SkriptFenster>(protokoll);
    // 400 records give the bar enough steps to count.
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
    // The bar updates 48 to 54 times while the file is read.
    EXPECT_GE(balken, 48);
    EXPECT_LE(balken, 54);
    // The last call sets the bar to 1000, full.
    EXPECT_EQ(protokoll->aufrufe.back(), "Balken:1000");
    // The window is dropped before the test ends.
    lauf.Fortschrittsfenster.reset();
}

// ---- Record checks --------------------------------------------------------------------

TEST_F(TechTest, ZeichensatzGroesse) {
    lauf.Formatversion = 0;
    EXPECT_EQ(Recordpruefung(lauf).Zeichensatz.size(), 182u);
    lauf.Formatversion = 11;
    EXPECT_EQ(Recordpruefung(lauf).Zeichensatz.size(), 184u);
}

TEST_F(TechTest, RecordpruefungFaelle) {
    auto g1 = [] { return Record('G').Number(2, 3, 241).Set(42, "1"); };
    auto g2 = [] { return Record('G').Number(2, 3, 241).Number(8, 6, 10).Set(42, "2"); };
    struct Fall {
        const char* was;
        std::string bytes;
        int32_t fv;
        std::vector<Befund> befunde;
    };
    const std::vector<Fall> faelle = {
        {"257 characters", g1().Set(257, "").PadTo(257), 11, {{2032, 7, 257}}},
        {"257 with a text after the last field", g1().Set(200, "x").PadTo(257), 11, {{2032, 7, 257}, {2032, 7, 200}}},
        {"column 5 of G1", g1().Set(5, "x"), 11, {{2032, 7, 5}}},
        {"tab in column 43 of G2", g2().Set(43, "\t"), 11, {{2032, 7, 43}}},
        {"two in one run", g2().Set(50, "ab"), 11, {{2032, 7, 50}}},
        {"A of 256 characters", sia451::Kopfrecord(), 11, {}},
        {"G1 ending after column 50", g1().PadTo(50), 11, {}},
        // Ending after column 4 it has no column 42: no key of a layout, and
        // nothing reported for the columns it lacks.
        {"G1 ending after column 4", Record('G').Number(2, 3, 241).PadTo(4), 11, {}},
        {"byte 176 in a field", g2().Set(93, "ab\xB0"), 11, {{2031, 7, 95}}},
        {"byte 252 version 0", g2().Set(93, "\xFC"), 0, {{2031, 7, 93}}},
        {"byte 252 version 11", g2().Set(93, "\xFC"), 11, {}},
        {"byte 21 in a field", g2().Set(93, "\x15"), 11, {{2031, 7, 93}}},
        {"byte 245 in a field", g2().Set(93, "\xF5"), 11, {}},
        {"gap before field", g2().Set(20, "\xB0").Set(93, "\xB0"), 11, {{2032, 7, 20}, {2031, 7, 93}}},
        {"tab in a U record", Record('U').Set(2, "a\tb\x01"), 11, {{2031, 7, 3}, {2031, 7, 5}}},
        {"U record with byte 176", Record('U').Set(2, "\xB0"), 11, {}},
        {"long U record", Record('U').PadTo(300), 11, {{2032, 7, 257}}},
        {"Z gaps", Record('Z').Set(43, "x").Set(60, "y").PadTo(256), 11, {{2032, 7, 43}, {2032, 7, 60}}},
        {"lower-case u", Record('u').Set(42, "1").Set(5, "x"), 11, {}},
        {"empty record", std::string(), 11, {}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(PruefeEinzeln(f.bytes, false, f.fv), f.befunde) << f.was;
        EXPECT_EQ(PruefeInDerListe({f.bytes}, f.fv, 7), f.befunde) << f.was;
    }
    // All of them one after the other, and each twice, where they stand in
    // the list: the findings of each as by itself, on its own line.
    for (int32_t fv : {0, 11}) {
        std::vector<std::string> records;
        std::vector<Befund> soll;
        for (int mal = 0; mal < 2; ++mal)
            for (const Fall& f : faelle) {
                // Cases that give findings only under the other version are left out; cases
                // without findings count for both.
                if (f.fv != fv && !f.befunde.empty()) continue;
                // Each case's findings by itself, moved to its index in the list, which is its
                // line with erste = 0.
                for (Befund b : PruefeEinzeln(f.bytes, false, fv)) {
                    b.zeile = static_cast<int32_t>(records.size());
                    soll.push_back(b);
                }
                records.push_back(f.bytes);
            }
        // The list of all cases twice must give exactly the concatenated findings of each case.
        EXPECT_EQ(PruefeInDerListe(records, fv), soll) << "version " << fv;
    }
}

TEST_F(TechTest, UndefinierteRecordtypen) {
    // A lone G, a G7, an empty record, a lower-case u and a G ending at column 4 all have no
    // layout.
    for (std::string rec : {std::string("G"), std::string(Record('G').Set(42, "7")), std::string(),
                            std::string(Record('u').Set(42, "1")),
                            std::string(Record('G').Number(2, 3, 241).PadTo(4))}) {
        PruefeEinzeln(rec);
        EXPECT_TRUE(pruefung->UndefinierterRecordtyp) << rec;
    }
    // B9 has no layout in version 11 but has one in version 0.
    PruefeEinzeln(Record('B').Set(42, "9"), false, 11);
    EXPECT_TRUE(pruefung->UndefinierterRecordtyp);
    PruefeEinzeln(Record('B').Set(42, "9"), false, 0);
    EXPECT_FALSE(pruefung->UndefinierterRecordtyp);
}

TEST_F(TechTest, Utf8Zeichenpruefung) {
    auto g2 = [](const std::string& text) {
        return std::string(Record('G').Number(2, 3, 241).Number(8, 6, 10).Set(42, "2").Set(93, text));
    };
    // € allowed; U+0080 and U+2028 not; control characters of a field first.
    EXPECT_EQ(PruefeEinzeln(g2("\xE2\x82\xAC"), true), std::vector<Befund>{});
    // "a" is at column 93, so U+0080 is at 94.
    EXPECT_EQ(PruefeEinzeln(g2("a\xC2\x80"), true), (std::vector<Befund>{{2031, 7, 94}}));
    // U+2028 is at 93, "x" at 94 and byte 1 at 95: the finding at 95 is listed before the one at
    // 93.
    EXPECT_EQ(PruefeEinzeln(g2("\xE2\x80\xA8x\x01"), true), (std::vector<Befund>{{2031, 7, 95}, {2031, 7, 93}}));
    // A character outside the BMP is two units: two columns, two findings.
    EXPECT_EQ(PruefeEinzeln(g2("\xF0\x9F\x98\x80"), true), (std::vector<Befund>{{2031, 7, 93}, {2031, 7, 94}}));
    // A malformed sequence becomes U+FFFD.
    EXPECT_EQ(PruefeEinzeln(g2("\xC3"), true), (std::vector<Befund>{{2031, 7, 93}}));
    // U records are not checked in a UTF-8 file.
    EXPECT_EQ(PruefeEinzeln(Record('U').Set(2, "\x01\t"), true), std::vector<Befund>{});
}

}  // namespace
