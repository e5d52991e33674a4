// VZKVeravuv.cpp, VZKKapitel.cpp: loading a catalogue chapter, where it is
// found (a folder of chapter files, a container), the checks its text must
// pass to be read as a chapter, the end-node list, the progress steps, and the
// sizes beyond which nothing is read.
#include <functional>

#include "checker/basis/mpXML.h"
#include "checker/veravuv/VZKEntpackung.h"
#include "checker/veravuv/VZKKapiteldatei.h"
#include "checker/veravuv/VZKVeravuv.h"
#include "checker/orvalis_test.h"
#include "platform/unicode.h"
#include "support/vzk_chapters.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

// Two main positions: 111 with sub-positions 100 and 101, and 112 with X 1 and a single
// sub-position 0. An end node is main * 1000 + sub, and 100 is continued by 101, so
// BaumDesKapitels expects 111 * 1000 + 101 = 111101 and 112000.
vzk::Kapitel Beispielkapitel() {
    vzk::Kapitel k;  // chapter 241, 2012, German
    k.Z = "Ausgabe 2012";
    k.H = {{111, 0, {{100, 0, 0, 0, {{0, "", 1}}}, {101, 100199, 1, 1, {{1, "G", 35}, {2, "G", 0}}}}},
           {112, 1, {{0, 0, 0, 0, {}}}}};
    return k;
}

// Each test gets a fresh folder "kat" as the catalogue path, in mode 1. Ordnermodus shows that
// mode 0 loads nothing even when the file exists, and the container tests switch to mode 2.
class Laden : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        kat = tmp / "kat";
        fs::create_directories(kat);
        lauf.Veravuvpfad = kat;
        lauf.Veravuvmodus = 1;
    }
    // Writes the compressed chapter under the file name of 241, 2012, German
    // and loads that chapter.
    bool LadeRoh(const std::string& roh) {
        // The name is the one Kapiteldateiname gives for 241, 2012, German. Each call overwrites
        // it, so a table of cases can reload the same chapter in turn into the one catalogue.
        WriteBytes(kat + "/N121241.nvk", roh);
        return katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1);
    }
    // LadeXml compresses hand-made XML so that the checks on the text itself can be reached. Lade
    // goes through the writer's chapter model instead.
    bool LadeXml(const std::string& xml) { return LadeRoh(vzk::Compress(xml, 241, 2012, 1)); }
    bool Lade(const vzk::Kapitel& k) { return LadeRoh(vzk::Compress(k)); }

    std::string kat;
    // This catalogue lives for the whole test, so state left by one load is visible to the next.
    // FortschrittsschritteUndEndknotenlisteBleibt relies on a failed load keeping the earlier
    // end-node list.
    Veravuvkatalog katalog;
};

// The XML of the sample chapter with one piece of text replaced.
std::string Ersetzt(const std::string& alt, const std::string& neu) {
    // Only the first occurrence is replaced. A piece that is not found throws, so a mistyped case
    // cannot silently load the unchanged sample and pass.
    std::string xml = vzk::Xml(Beispielkapitel());
    const size_t p = xml.find(alt);
    if (p == std::string::npos) throw std::logic_error("not in the chapter: " + alt);
    return xml.replace(p, alt.size(), neu);
}

struct Ladefall {
    const char* name;
    std::string xml;
    bool geladen;
};

TEST_F(Laden, PruefungenBeimLaden) {
    // The root's attributes are read strictly: A must be a whole number within signed 16 bits
    // (-32768 loads, 32768 does not), and N is rounded half to even (241.4 gives 241, 241.5 gives
    // 242). Inner attributes such as H's X, U's N and V's E load with trailing text or none at
    // all, but fail when the number read is out of range.
    const std::vector<Ladefall> faelle = {
        {"the sample chapter", vzk::Xml(Beispielkapitel()), true},
        {"root in lower case", Ersetzt("<Kapitel ", "<kapitel "), false},
        {"root with a longer name", Ersetzt("<Kapitel ", "<Kapitel2 "), false},
        {"another chapter", Ersetzt("N=\"241\"", "N=\"242\""), false},
        {"another year", Ersetzt("V=\"2012\"", "V=\"2011\""), false},
        {"another language", Ersetzt("S=\"1\"", "S=\"2\""), false},
        {"N a fraction that rounds to the chapter", Ersetzt("N=\"241\"", "N=\" 241.4 \""), true},
        {"N a half that rounds to the even neighbour", Ersetzt("N=\"241\"", "N=\"241.5\""), false},
        {"A empty", Ersetzt("A=\"3\"", "A=\"\""), false},
        {"A missing", Ersetzt(" A=\"3\"", ""), false},
        {"A not a number", Ersetzt("A=\"3\"", "A=\"3a\""), false},
        {"A beyond 16 bits", Ersetzt("A=\"3\"", "A=\"32768\""), false},
        {"A at the edge of 16 bits", Ersetzt("A=\"3\"", "A=\"-32768\""), true},
        {"V missing", Ersetzt(" V=\"2012\"", ""), false},
        {"H: X 256", Ersetzt("<H N=\"111\" X=\"0\"", "<H N=\"111\" X=\"256\""), false},
        {"H: X negative", Ersetzt("<H N=\"111\" X=\"0\"", "<H N=\"111\" X=\"-1\""), false},
        {"H: X 1 and a letter", Ersetzt("<H N=\"111\" X=\"0\"", "<H N=\"111\" X=\"1b\""), true},
        {"H: X missing", Ersetzt("<H N=\"111\" X=\"0\"", "<H N=\"111\""), true},
        {"H: N beyond 16 bits", Ersetzt("<H N=\"111\"", "<H N=\"-32769\""), false},
        {"U: W beyond 32 bits", Ersetzt("W=\"100199\"", "W=\"2147483648\""), false},
        {"U: Y 256", Ersetzt("W=\"100199\" X=\"1\" Y=\"1\"", "W=\"100199\" X=\"1\" Y=\"256\""), false},
        {"U: N text", Ersetzt("<U N=\"101\"", "<U N=\"eins\""), true},
        {"V: E beyond 16 bits", Ersetzt("E=\"35\"", "E=\"32768\""), false},
        {"V: E a number and text", Ersetzt("E=\"35\"", "E=\"35 Zeichen\""), true},
    };
    // Every case rewrites N121241.nvk and reloads it into the same catalogue.
    for (const Ladefall& f : faelle) EXPECT_EQ(LadeXml(f.xml), f.geladen) << f.name;
}

TEST_F(Laden, BaumDesKapitels) {
    vzk::Kapitel k = Beispielkapitel();
    k.T = "Béton";
    // The title goes through the ISO-8859-1 text and comes back as UTF-16, so the é checks the
    // character conversion.
    ASSERT_TRUE(Lade(k));
    EXPECT_EQ(katalog.Veravuvkopf.N, 241);
    EXPECT_EQ(katalog.Veravuvkopf.V, 2012);
    EXPECT_EQ(katalog.Veravuvkopf.S, 1);
    // A is not set by the test; the 3 comes from the writer's default, which the Ersetzt cases for
    // "A=\"3\"" also rely on.
    EXPECT_EQ(katalog.Veravuvkopf.A, 3);
    EXPECT_EQ(katalog.Veravuvkopf.T, u"Béton");
    EXPECT_EQ(katalog.Veravuvkopf.Z, u"Ausgabe 2012");
    ASSERT_EQ(katalog.VeravuvKapitelbaum.size(), 2u);
    const VeravuvHauptposition& h = katalog.VeravuvKapitelbaum[0];
    EXPECT_EQ(h.N, 111);
    ASSERT_EQ(h.Unterpositionen.size(), 2u);
    const VeravuvUnterposition& u = h.Unterpositionen[1];
    EXPECT_EQ(u.N, 101);
    EXPECT_EQ(u.W, 100199);
    EXPECT_EQ(u.X, 1);
    EXPECT_EQ(u.Y, 1);
    ASSERT_EQ(u.Variablen.size(), 2u);
    EXPECT_EQ(u.Variablen[0].N, 1);
    EXPECT_EQ(u.Variablen[0].A, u"G");
    EXPECT_EQ(u.Variablen[0].E, 35);
    EXPECT_EQ(katalog.VeravuvKapitelbaum[1].X, 1);
    EXPECT_EQ(katalog.Endknotenliste, (std::vector<int32_t>{111101, 112000}));
}

// Loading the sample first shows that a later load replaces the tree rather than appending to it.
// Main positions without sub-positions leave the end-node list empty.
TEST_F(Laden, KapitelOhneHauptpositionenUndOhneUnterpositionen) {
    ASSERT_TRUE(Lade(Beispielkapitel()));
    vzk::Kapitel ohneH;
    EXPECT_TRUE(Lade(ohneH));
    EXPECT_TRUE(katalog.VeravuvKapitelbaum.empty());
    vzk::Kapitel ohneU;
    ohneU.H = {{111, 0, {}}, {112, 0, {}}};
    EXPECT_TRUE(Lade(ohneU));
    EXPECT_EQ(katalog.VeravuvKapitelbaum.size(), 2u);
    EXPECT_TRUE(katalog.Endknotenliste.empty());
}

TEST_F(Laden, ListenMitHoechstens32767Elementen) {
    const std::string h = "<H N=\"1\" X=\"0\"/>";
    std::string viele;
    for (int i = 0; i < 32767; ++i) viele += h;
    // This keeps the empty chapter's XML up to and including its first '>', so the generated H
    // elements can follow it and a closing tag can be added.
    const std::string wurzel = vzk::Xml(vzk::Kapitel()).substr(0, vzk::Xml(vzk::Kapitel()).find('>') + 1);
    // 32767 main positions load; the next line adds a 32768th and the load fails.
    EXPECT_TRUE(LadeXml(wurzel + viele + "</Kapitel>"));
    EXPECT_EQ(katalog.VeravuvKapitelbaum.size(), 32767u);
    EXPECT_FALSE(LadeXml(wurzel + viele + h + "</Kapitel>"));
}

TEST_F(Laden, HoechstensEineViertelmillionElemente) {
    // Empty sub-positions, a thousand to a phrase reference, in main
    // positions of 32000 each: every list within its bound, the chapter as a
    // whole not always.
    EXPECT_TRUE(LadeRoh(vzk::TreeBomb(241, 2012, 1, 249, 1000)));
    EXPECT_EQ(katalog.VeravuvKapitelbaum.size(), 8u);
    EXPECT_EQ(katalog.VeravuvKapitelbaum[7].Unterpositionen.size(), 25000u);
    EXPECT_FALSE(LadeRoh(vzk::TreeBomb(241, 2012, 1, 251, 1000)));
}

TEST_F(Laden, SucheHaeltVorTextUndEinzug) {
    // The scan keeps what it found before the end tag of a text element.
    vzk::Kapitel hinten = Beispielkapitel();
    hinten.texts = "Allgemeine Bestimmungen";
    // With the text after the positions, the whole tree is kept.
    ASSERT_TRUE(Lade(hinten));
    EXPECT_EQ(katalog.VeravuvKapitelbaum.size(), 2u);
    vzk::Kapitel vorne = hinten;
    vorne.textsFirst = true;
    // The load still reports success with texts first or with indented XML; only the tree is
    // empty. A test that checks just the return value would not notice this.
    ASSERT_TRUE(Lade(vorne));
    EXPECT_TRUE(katalog.VeravuvKapitelbaum.empty());
    vzk::Kapitel eingerueckt = Beispielkapitel();
    eingerueckt.indented = true;
    ASSERT_TRUE(Lade(eingerueckt));
    EXPECT_TRUE(katalog.VeravuvKapitelbaum.empty());
}

TEST_F(Laden, VerschachtelungUeberDieTiefeDerSuche) {
    // Nesting of 100 levels loads. Depths beyond mpXML::kMaxTiefe, including 100000, are refused
    // rather than read.
    EXPECT_TRUE(LadeRoh(vzk::Nested(241, 2012, 1, 100)));
    EXPECT_FALSE(LadeRoh(vzk::Nested(241, 2012, 1, mpXML::kMaxTiefe + 10)));
    EXPECT_FALSE(LadeRoh(vzk::Nested(241, 2012, 1, 100000)));
}

TEST_F(Laden, Ordnermodus) {
    const vzk::Kapitel k = Beispielkapitel();
    // The file name differs from the expected one only in letter case.
    WriteBytes(kat + "/n121241.NVK", vzk::Compress(k));  // names are found regardless of case
    // A path with no separator, a trailing slash or a trailing backslash all find the same file.
    for (const std::string& pfad : {kat, kat + "/", kat + "\\"}) {
        lauf.Veravuvpfad = pfad;
        EXPECT_TRUE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1)) << pfad;
    }
    lauf.Veravuvpfad = kat;
    // Another language or year is not found, even though a chapter file stands in the folder.
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 2));
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2011, 1));
    lauf.Veravuvmodus = 0;
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
}

TEST_F(Laden, KatalogpfadWoertlich) {
    // "*" and "?" in the catalogue path are ordinary characters.
    fs::create_directories(tmp / "k*t");
    // Only the folder literally named "k*t" holds the chapter. "k?t" and "k*" would match it as
    // patterns, and both must fail.
    vzk::WriteFolder(tmp / "k*t", {Beispielkapitel()});
    lauf.Veravuvpfad = tmp / "k?t";
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    lauf.Veravuvpfad = tmp / "k*";
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    lauf.Veravuvpfad = tmp / "k*t";
    EXPECT_TRUE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    // In container mode too.
    WriteBytes(tmp / "kat.nvc", vzk::Container({Beispielkapitel()}));
    lauf.Veravuvmodus = 2;
    // "kat.nv?" would match kat.nvc as a pattern, and it must not.
    lauf.Veravuvpfad = tmp / "kat.nv?";
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    lauf.Veravuvpfad = tmp / "kat.nvc";
    EXPECT_TRUE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
}

TEST_F(Laden, KapiteldateiNichtGroesserAlsDieGrenze) {
    // The bytes after the chapter are zeros: phrase references that stand for
    // nothing, so the chapter loads as long as its size is allowed.
    const std::string roh = vzk::Compress(Beispielkapitel());
    // A file of exactly kMaxKapitelRohgroesse bytes loads, and one byte more is refused.
    vzk::WriteSparseFile(kat + "/N121241.nvk", roh, kMaxKapitelRohgroesse);
    EXPECT_TRUE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    vzk::WriteSparseFile(kat + "/N121241.nvk", roh, kMaxKapitelRohgroesse + 1);
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
    // A folder under the chapter's name is no chapter file.
    fs::remove(kat + "/N121241.nvk");
    // A folder with the chapter's file name must be refused rather than read.
    fs::create_directories(kat + "/N121241.nvk");
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
}

// A chapter with only number, year, language and title set. The title tells the container cases
// which entry was found.
vzk::Kapitel K(int32_t nummer, int32_t jahr, int32_t sprache, const std::string& titel) {
    vzk::Kapitel k;
    k.number = nummer;
    k.year = jahr;
    k.language = sprache;
    k.T = titel;
    return k;
}

struct Sammelfall {
    const char* name;
    std::function<std::string()> container;
    std::string titel;  // of the chapter 241, 2012, German found; empty: none
};

TEST_F(Laden, Sammeldatei) {
    const std::string gesucht = vzk::Compress(K(241, 2012, 1, "gesucht"));
    const std::string anderer = vzk::Compress(K(242, 2012, 1, "anderer"));
    const std::vector<Sammelfall> faelle = {
        {"by key; other years and languages skipped",
         [&] {
             return vzk::Container({K(241, 2012, 2, "fr"), K(241, 2011, 1, "2011"), K(242, 2012, 1, "242"),
                                    K(241, 2012, 1, "erste"), K(241, 2012, 1, "zweite")});
         },
         "erste"},
        {"the key only: characters 5 to 12", [&] { return vzk::Container({K(241, 2012, 1, "x")}); }, "x"},
        {"no entry with the key", [&] { return vzk::Container({anderer}); }, ""},
        {"the entry runs past the end", [&] { return vzk::Container({anderer, gesucht.substr(0, gesucht.size() - 1)}); },
         ""},
        {"the entry's length beyond the end",
         [&] { return vzk::Container({anderer, vzk::WithLengthField(gesucht, "999999999")}); }, ""},
        {"an entry of length 0 ends the container",
         [&] { return vzk::Container({vzk::WithLengthField(anderer, "000000000"), gesucht}); }, ""},
        {"a negative entry length ends the container",
         [&] { return vzk::Container({vzk::WithLengthField(anderer, "-00000030"), gesucht}); }, ""},
        {"the entries before a negative length stay found",
         [&] { return vzk::Container({gesucht, vzk::WithLengthField(anderer, "-00000030"), anderer}); }, "gesucht"},
        {"a plus sign before the lengths",
         [&] {
             // From the Kopf field sizes (signature 4, year 4, language 1, chapter 3), the
             // 9-character entry length starts at index 12. substr(13, 8) keeps its last eight
             // characters, so "+" plus them is again nine characters with the same value, as long
             // as the dropped character was 0.
             return vzk::Container({vzk::WithLengthField(anderer, "+" + anderer.substr(13, 8)),
                                    vzk::WithLengthField(gesucht, "+" + gesucht.substr(13, 8))});
         },
         "gesucht"},
        {"a sign without digits is no number",
         [&] { return vzk::Container({vzk::WithLengthField(anderer, "-        "), gesucht}); }, ""},
        {"a length that is not a number", [&] { return vzk::Container({vzk::WithLengthField(anderer, "00000x100"), gesucht}); },
         ""},
        {"a header cut short after the entries", [&] { return vzk::Container({anderer, "CF112012"}); }, ""},
        {"a header cut short after the entry found", [&] { return vzk::Container({gesucht, "CF112012"}); },
         "gesucht"},
        {"an entry before it too long for the file", [&] { return vzk::Container({vzk::WithLengthField(anderer, "000100000"), gesucht}); },
         ""},
        {"an empty container", [] { return std::string(); }, ""},
    };
    lauf.Veravuvmodus = 2;
    lauf.Veravuvpfad = tmp / "katalog.dat";
    for (const Sammelfall& f : faelle) {
        WriteBytes(lauf.Veravuvpfad, f.container());
        // Resetting the header stops a title left from an earlier case from satisfying the title
        // check.
        katalog.Veravuvkopf = VeravuvKopf();
        EXPECT_EQ(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1), !f.titel.empty()) << f.name;
        if (!f.titel.empty()) {
            EXPECT_EQ(plat::Utf16ToUtf8(katalog.Veravuvkopf.T), f.titel) << f.name;
        }
    }
    // With the container file gone, loading fails.
    fs::remove(lauf.Veravuvpfad);
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 241, 2012, 1));
}

TEST_F(Laden, FortschrittsschritteUndEndknotenlisteBleibt) {
    auto protokoll = std::make_shared<SkriptFenster::Protokoll>();
    protokoll->spurbreite = 206;  // 200 twips inside: with the maximum 200 the bar is the value
    lauf.Fortschrittsfenster = std::make_unique<SkriptFenster>(protokoll);
    lauf.Fortschrittsmaximum = 200;
    ASSERT_TRUE(Lade(Beispielkapitel()));
    // A successful load reports four steps: 45, 165, 185 and 200.
    EXPECT_EQ(protokoll->aufrufe, (std::vector<std::string>{"Balken:45", "Balken:165", "Balken:185", "Balken:200"}));
    const std::vector<int32_t> liste = katalog.Endknotenliste;

    protokoll->aufrufe.clear();
    // A chapter that is not found reports only step 165.
    EXPECT_FALSE(katalog.LadeVeravuvKapitel(lauf, 243, 2012, 1));  // missing
    EXPECT_EQ(protokoll->aufrufe, std::vector<std::string>{"Balken:165"});

    protokoll->aufrufe.clear();
    EXPECT_FALSE(LadeXml(Ersetzt("N=\"241\"", "N=\"242\"")));  // read, but another chapter
    // A chapter that is read but turns out to be another one reports 45 and 165. The end-node list
    // from the earlier successful load stays as it was.
    EXPECT_EQ(protokoll->aufrufe, (std::vector<std::string>{"Balken:45", "Balken:165"}));
    EXPECT_EQ(katalog.Endknotenliste, liste);
}

struct Endknotenfall {
    const char* name;
    std::vector<vzk::Hauptposition> H;
    std::vector<int32_t> liste;
};

// A main position with X 0 whose sub-positions have all other fields 0 and no variables.
vzk::Hauptposition HU(int32_t n, std::vector<int32_t> unter) {
    vzk::Hauptposition h{n, 0, {}};
    for (int32_t u : unter) h.U.push_back({u, 0, 0, 0, {}});
    return h;
}

// The first n sub-position numbers whose last digit is not 0 (none of them a
// title of another), as numbers of the main position.
std::vector<int32_t> OhneTitel(int32_t n, int32_t haupt = 0) {
    std::vector<int32_t> v;
    // Multiples of 10 are skipped. OhneTitel(3, 100) gives 100001, 100002, 100003, and 730 numbers
    // run up to i = 811, since 81 blocks of ten give 729.
    for (int32_t i = 1; static_cast<int32_t>(v.size()) < n; ++i)
        if (i % 10 != 0) v.push_back(haupt * 1000 + i);
    return v;
}

TEST_F(Laden, Endknotenliste) {
    // A title is dropped when the next sub-position continues it: 100 by 110, 110 by 111, and 0 by
    // anything. The order of the chapter is kept, not sorted. The room for end nodes grows with
    // the number of main positions, so adding an empty main 101 lets 731 fit.
    const std::vector<Endknotenfall> faelle = {
        {"titles replaced by what continues them", {HU(100, {0, 100, 110, 111, 112, 120})},
         {100111, 100112, 100120}},
        {"two titles side by side", {HU(100, {100, 200})}, {100100, 100200}},
        {"main positions one after the other", {HU(100, {0, 100}), HU(200, {0}), HU(300, {})}, {100100, 200000}},
        {"a catalogue in descending order", {HU(300, {0, 100}), HU(100, {0, 110})}, {300100, 100110}},
        {"730 end nodes fit the room of one main position", {HU(100, OhneTitel(730))}, OhneTitel(730, 100)},
        {"731 do not: the list is emptied", {HU(100, OhneTitel(731))}, {}},
        {"the room is that of all main positions", {HU(100, OhneTitel(731)), HU(101, {})}, OhneTitel(731, 100)},
    };
    for (const Endknotenfall& f : faelle) {
        vzk::Kapitel k;
        k.H = f.H;
        // ASSERT stops the loop at the first case that fails to load, since later cases would
        // compare a stale list.
        ASSERT_TRUE(Lade(k)) << f.name;
        EXPECT_EQ(katalog.Endknotenliste, f.liste) << f.name;
    }
}

}  // namespace
