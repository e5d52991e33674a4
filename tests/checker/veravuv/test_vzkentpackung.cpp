// VZKEntpackung.cpp: the expansion of a compressed catalogue chapter, the
// header, the phrase dictionary and the body, as tables of compressed texts
// and what they expand to; every damaged form expands to nothing.
#include <gtest/gtest.h>

#include <chrono>

#include "checker/veravuv/VZKEntpackung.h"
#include "support/vzk_chapters.h"

using namespace orvalis;

namespace {

const std::string kDekl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";

// A header for chapter 241 of 2012 in German; the lengths are not checked.
std::string Kopf(const vzk::Header& k = vzk::Header()) { return vzk::HeaderChars(241, 2012, 1, 0, 0, k); }

struct Fall {
    const char* name;
    std::string roh;
    std::string erwartet;  // empty: not expandable
};

TEST(Entpacken, Tabelle) {
    vzk::Kapitel k;
    k.T = "Béton & Co";
    k.H = {{111, 0, {{100, 0, 0, 0, {{0, "", 1}}}, {101, 100199, 1, 1, {{1, "A", 35}, {2, "A", 0}}}}}};
    const std::vector<Fall> faelle = {
        {"a chapter of the writer", vzk::Compress(k), vzk::Expected(k)},
        {"an empty dictionary: the body as it is", vzk::Raw(Kopf(), "", "<Kapitel/>"), kDekl + "<Kapitel/>"},
        {"code 0 and an undefined code vanish", vzk::Raw(Kopf(), "\x01" "ab\n", std::string("x\x00y\x07z\x01", 6)),
         kDekl + "xyzab"},
        {"a line feed, a carriage return and a tab are phrase references",
         vzk::Raw(Kopf(), "\x0A" "LF\n\x0D" "CR\n", "a\nb\rc\td"), kDekl + "aLFbCRcd"},
        {"a later definition replaces an earlier one", vzk::Raw(Kopf(), "\x05" "alt\n\x05" "neu\n", "\x05"),
         kDekl + "neu"},
        {"phrases are not expanded again", vzk::Raw(Kopf(), "\x01" "<\x02>\n\x02" "X\n", "\x01\x02"),
         kDekl + "<\x02>X"},
        {"a phrase holds a carriage return", vzk::Raw(Kopf(), "\x01" "a\rb\n", "\x01"), kDekl + "a\rb"},
        {"an empty phrase", vzk::Raw(Kopf(), "\x01\n", "a\x01" "b"), kDekl + "ab"},
        {"an empty body", vzk::Raw(Kopf(), "", ""), kDekl},
        {"header fields with blanks and leading zeros",
         vzk::Raw(Kopf({"CF11", " 012", "1", "  1", "        0", "000000000"}), "", "x"), kDekl + "x"},
        {"header fields with a sign", vzk::Raw(Kopf({"CF11", "+012", "1", "+01", "+00000000", "-00000001"}), "", "x"),
         kDekl + "x"},
        {"the expanded length is wrong: nothing changes",
         vzk::Raw(Kopf({"CF11", {}, {}, {}, {}, "000000001"}), "", "<Kapitel/>"), kDekl + "<Kapitel/>"},
        {"characters 128 to 255 stand for themselves", vzk::Raw(Kopf(), "", "\xE9\x80\xFF"),
         kDekl + "\xE9\x80\xFF"},

        {"another signature", vzk::Raw(Kopf({"CF12"}), "", "x"), ""},
        {"the signature in lower case", vzk::Raw(Kopf({"cf11"}), "", "x"), ""},
        {"year not a number", vzk::Raw(Kopf({"CF11", "20x2"}), "", "x"), ""},
        {"language not a number", vzk::Raw(Kopf({"CF11", {}, "d"}), "", "x"), ""},
        {"chapter not a number", vzk::Raw(Kopf({"CF11", {}, {}, "2-1"}), "", "x"), ""},
        {"entry length not a number", vzk::Raw(Kopf({"CF11", {}, {}, {}, "00000012a"}), "", "x"), ""},
        {"expanded length not a number", vzk::Raw(Kopf({"CF11", {}, {}, {}, {}, "         "}), "", "x"), ""},
        {"a language of blanks", vzk::Raw(Kopf({"CF11", {}, " "}), "", "x"), ""},
        {"a fraction in a header field", vzk::Raw(Kopf({"CF11", {}, {}, {}, {}, "0000001.5"}), "", "x"), ""},
        {"dictionary code 0", vzk::Raw(Kopf(), std::string("\x00" "x\n", 3), "a"), ""},
        {"dictionary code 33", vzk::Raw(Kopf(), "!x\n", "a"), ""},
        {"dictionary code 200", vzk::Raw(Kopf(), "\xC8x\n", "a"), ""},
        {"cut inside a phrase", Kopf() + "\x01" "abc", ""},
        {"cut before the blank", Kopf() + "\x01" "abc\n", ""},
        {"cut inside the header", Kopf().substr(0, 25), ""},
        {"only the signature", "CF11", ""},
        {"empty", "", ""},
        {"the writer's chapter cut in its first phrase", vzk::CutInPhrase(k), ""},
    };
    for (const Fall& f : faelle) EXPECT_EQ(EntpackeKapitel(f.roh), f.erwartet) << f.name;
}

TEST(Entpacken, KopfzahlenTabelle) {
    // One reading for every header field, the entry length of a container
    // (where 0 or below ends the container) as much as the fields the
    // expansion only checks: a sign may stand right before the digits.
    const std::vector<std::pair<std::string, int64_t>> gut = {
        {"0", 0},           {"000000123", 123}, {"  12  ", 12},   {"999999999", 999999999},
        {"-00000030", -30}, {"   -30   ", -30}, {"+00000030", 30}, {"+1", 1},
        {"-1", -1},         {"-0", 0}};
    for (const auto& [feld, wert] : gut) {
        int64_t w = -1;
        EXPECT_TRUE(LeseKopfzahl(feld, w)) << feld;
        EXPECT_EQ(w, wert) << feld;
    }
    for (const char* feld : {"", "   ", "1 2", "1e3", "&H10", "12.0", "١٢", "-", "+", "- 30", "--30", "+-30", "3-0",
                             "30-", "-3x", "-1 2"}) {
        int64_t w = 0;
        EXPECT_FALSE(LeseKopfzahl(feld, w)) << feld;
    }
}

TEST(Entpacken, GrenzeDerErweitertenLaenge) {
    // One phrase of 100 characters used 10 times: the declaration and 1000.
    const std::string roh = vzk::Raw(Kopf(), "\x01" + std::string(100, 'x') + "\n", std::string(10, '\x01'));
    const int64_t laenge = static_cast<int64_t>(kDekl.size()) + 1000;
    EXPECT_EQ(EntpackeKapitel(roh, laenge).size(), static_cast<size_t>(laenge));
    EXPECT_EQ(EntpackeKapitel(roh, laenge - 1), "");
}

TEST(Entpacken, BombeWirdVorDemErweiternAbgewiesen) {
    // A few megabytes that would expand past a tebibyte: the length is
    // computed first, so nothing is built (the test would run out of memory
    // otherwise).
    const std::string bombe = vzk::ExpansionBomb(241, 2012, 1);
    EXPECT_LT(bombe.size(), size_t(4) << 20);
    EXPECT_EQ(EntpackeKapitel(bombe), "");
}

TEST(Entpacken, ElementeZaehlenUeberPhrasengrenzen) {
    // An element is a "<" followed by anything but "/": start tags and empty
    // elements, not end tags; a "<" at the end of a piece counts with what
    // the next piece begins with, a phrase that stands for nothing between
    // them included.
    Phrasen p;
    p[1] = "<U/>";
    p[2] = "<";
    p[3] = "/H>";
    p[4] = "V/><";
    p[5] = "";  // defined, empty
    struct Zaehlfall {
        const char* name;
        std::string text;
        int64_t laenge, elemente;
    };
    const std::vector<Zaehlfall> faelle = {
        {"plain text", "<H N=\"1\"><U/></H>", 17, 2},
        {"a phrase of one element, three times", "\x01\x01\x01", 12, 3},
        {"\"<\" from a phrase, \"/\" from the body", "\x02/H>", 4, 0},
        {"\"<\" from a phrase, the name from the body", "\x02H>", 3, 1},
        {"\"<\" then a phrase that begins with \"/\"", "<\x03", 4, 0},
        {"an element split across two phrases", "\x02\x04\x04", 9, 2},
        {"an empty phrase between \"<\" and its name", "\x02\x05\x05U/>", 4, 1},
        {"an undefined code between \"<\" and \"/\"", "<\x07/H>", 4, 0},
        {"a \"<\" at the very end is none", "\x04", 4, 0},
    };
    for (const Zaehlfall& f : faelle) {
        const Ausdehnung a = BerechneAusdehnung(f.text, p);
        EXPECT_EQ(a.laenge, f.laenge) << f.name;
        EXPECT_EQ(a.elemente, f.elemente) << f.name;
        EXPECT_EQ(ErweiterteLaenge(f.text, p), f.laenge) << f.name;
    }
}

TEST(Entpacken, GrenzeDerElemente) {
    // One phrase of 1000 empty elements: a chapter of up to the allowed
    // number is expanded, one of more is not, however short its text.
    const std::string tausend = [] {
        std::string t;
        for (int i = 0; i < 1000; ++i) t += "<U/>";
        return t;
    }();
    ASSERT_EQ(kMaxKapitelelemente % 1000, 0);
    const std::string genug =
        vzk::Raw(Kopf(), "\x01" + tausend + "\n", std::string(static_cast<size_t>(kMaxKapitelelemente / 1000), '\x01'));
    EXPECT_EQ(EntpackeKapitel(genug).size(), kDekl.size() + static_cast<size_t>(kMaxKapitelelemente) * 4);
    EXPECT_EQ(EntpackeKapitel(genug + "<a"), "");  // one element more
    EXPECT_EQ(EntpackeKapitel(genug + "</a>").size(), kDekl.size() + static_cast<size_t>(kMaxKapitelelemente) * 4 + 4);
    // 16 million elements from 21 kB, short of the expanded length's bound.
    const std::string bombe = vzk::TreeBomb(241, 2012, 1, 4000, 4000);
    EXPECT_LT(bombe.size(), size_t(32) << 10);
    size_t pos = kKapitelkopfLaenge;
    Phrasen p;
    ASSERT_TRUE(LesePhrasen(bombe, pos, p));
    const Ausdehnung a = BerechneAusdehnung(std::string_view(bombe).substr(pos), p);
    EXPECT_LT(a.laenge + static_cast<int64_t>(kDekl.size()), kMaxKapitelXmlgroesse);
    EXPECT_GT(a.elemente, 16000000);
    EXPECT_EQ(EntpackeKapitel(bombe), "");
}

TEST(Entpacken, PhrasenLesen) {
    Phrasen p;
    size_t pos = 2;
    EXPECT_TRUE(LesePhrasen(std::string("xx\x03" "abc\n\x1F" "z\n rest"), pos, p));
    EXPECT_EQ(pos, 11u);  // on the body
    EXPECT_EQ(p[3], "abc");
    EXPECT_EQ(p[31], "z");
    EXPECT_EQ(p[1], "");
    // A second reading starts from an empty dictionary.
    pos = 0;
    EXPECT_TRUE(LesePhrasen(" ", pos, p));
    EXPECT_EQ(p[3], "");
    EXPECT_EQ(ErweiterteLaenge(std::string("a\x03\x00", 3), p), 1);
}

}  // namespace
