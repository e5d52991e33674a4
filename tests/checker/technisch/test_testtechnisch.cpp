// TestTechnisch.cpp: the technical test of the exchange file, its header and
// end records, the uniqueness and the order of the records by their sort
// keys; run on small files built by code, checked through the run state and
// the error list.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "checker/technisch/techtest.h"

namespace {

using namespace techtest;
using sia451::Record;

TEST_F(TechTest, EinzigerKopfrecordGibt2012) {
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
    std::vector<std::string> r = {sia451::Kopfrecord(), sia451::G1(241, "Kanal"), sia451::Schlussrecord(3)};
    EXPECT_TRUE(Teste(r));
    r[2] = Record('Z').Set(1, r[2]).Set(46, "            3");
    EXPECT_TRUE(Teste(r));
    r[2] = sia451::Schlussrecord(2);
    EXPECT_FALSE(Teste(r));
    EXPECT_EQ(Befunde().back(), (Befund{2015, 0, 0}));
}

TEST_F(TechTest, Sortierschluessel) {
    const std::u16string rec = ZeileAusBytes(sia451::G2(241, 111100, "Text").Text());
    const std::u16string k = Sortierschluessel(rec);
    ASSERT_EQ(k.size(), 56u);
    EXPECT_EQ(k.substr(0, 10), u"G241111100");
    EXPECT_EQ(k[45], u'2');
    EXPECT_EQ(Sortierschluessel(u"G"), u"G" + std::u16string(55, u' '));
    EXPECT_TRUE(IstURecord(u"U xyz"));
    EXPECT_FALSE(IstURecord(u"u xyz"));
}

TEST_F(TechTest, DoppelteRecordsGeben2021BeimSpaeteren) {
    std::vector<std::string> r = {sia451::Kopfrecord()};
    r.push_back(sia451::G1(241, "K"));
    for (int p = 1; p <= 9; ++p) r.push_back(sia451::G2(241, p * 10, "T"));
    r[9] = r[5];  // lines 5 and 9 the same
    r.push_back(sia451::Schlussrecord(static_cast<long long>(r.size()) + 1));
    EXPECT_FALSE(Teste(r));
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
    const std::string zeichen = std::string(" 0A") + "\x80\xFF\xE4";
    const int32_t schluesselspalten[] = {2, 3, 4, 8, 9, 13, 14, 16, 17, 18, 24, 30, 33, 82, 87, 123, 129, 134};
    for (int fall = 0; fall < 200; ++fall) {
        const bool version0 = fall % 2 == 0;
        std::vector<std::string> g;
        for (int k = 0; k < 12; ++k) {
            Record r = Record('G').Set(42, "2").PadTo(140);
            for (int32_t spalte : schluesselspalten)
                if (zufall() % 3 == 0) r.Set(spalte, std::string(1, zeichen[zufall() % zeichen.size()]));
            if (zufall() % 4 == 0) r.CutTo(static_cast<int32_t>(20 + zufall() % 120));
            g.push_back(r);
        }
        // The key by which the order is checked: whole or short.
        auto schluessel = [&](const std::string& rec) {
            const std::u16string s = Sortierschluessel(ZeileAusBytes(rec));
            return version0 ? s : s.substr(0, 10) + s.substr(45, 5);
        };
        // In order, then one pair of neighbours swapped in every other case.
        std::sort(g.begin(), g.end(), [&](const std::string& x, const std::string& y) { return schluessel(x) < schluessel(y); });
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
            EXPECT_EQ(nummern, std::vector<int32_t>{2021}) << "case " << fall;
        } else if (kleiner >= 0) {
            EXPECT_EQ(Befunde(), (std::vector<Befund>{{2022, kleiner, 0}})) << "case " << fall;
        } else {
            EXPECT_TRUE(ok) << "case " << fall;
            EXPECT_TRUE(nummern.empty()) << "case " << fall;
        }
    }
}

TEST_F(TechTest, URecordsNachGVorZUntereinanderNachZeile) {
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
    EXPECT_TRUE(Teste(r));
    // The G7 record's own bad character is not checked: it has no layout.
    EXPECT_EQ(Befunde(), (std::vector<Befund>{{2041, -1, 0}}));
    EXPECT_EQ(lauf.AktuellesKapitel, 0);
}

TEST_F(TechTest, RecordsNachDemTestInAnsi) {
    std::vector<std::string> r = Minimal(4);
    ASSERT_TRUE(Teste(r));
    EXPECT_NE(lauf.Zeilen[2].find(u"f\u00FCr Sch\u00E4chte, \u00F6rtlich"), std::u16string::npos);
    EXPECT_EQ(lauf.AktuelleZeile, 3);
    EXPECT_EQ(lauf.AktuellerRecord.substr(0, 1), u"Z");
}

}  // namespace
