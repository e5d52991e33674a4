// Spezialfunktionen.cpp, veravuv/VZKKapitelliste.cpp: the special mode, the
// list of catalogue chapters ("*1") from a folder or a container, and the list
// of all error numbers ("*9") in each language, run through the start
// procedure and compared with golden files; the lines of the chapter list;
// codes that write nothing.
#include "checker/start/Main_Start.h"
#include "checker/start/Spezialfunktionen.h"
#include "checker/veravuv/VZKKapitelliste.h"
#include "checker/orvalis_test.h"
#include "platform/unicode.h"
#include "support/vzk_chapters.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

vzk::Kapitel K(int32_t nummer, int32_t jahr, int32_t sprache, const std::string& T, const std::string& Z) {
    vzk::Kapitel k;
    k.number = nummer;
    k.year = jahr;
    k.language = sprache;
    k.T = T;
    k.Z = Z;
    k.H = {{111, 0, {{100, 0, 0, 0, {{0, "", 1}}}}}};
    return k;
}

// A dictionary longer than the 1000 characters the listing reads: the root's
// start tag lies beyond them.
std::vector<vzk::Phrase> LangesWoerterbuch() {
    std::vector<vzk::Phrase> p = vzk::StandardPhrases();
    p.push_back({20, std::string(1200, 'w')});
    return p;
}

// The chapters of the catalogue: German ones with a title that needs
// escaping and a control character, one without a second title line, one of
// 1989 whose start tag is beyond the first 1000 characters; a French one.
struct Katalog {
    std::vector<std::pair<std::string, std::string>> dateien;  // file name, compressed chapter
};
Katalog Beispielkatalog() {
    Katalog k;
    auto dazu = [&](const vzk::Kapitel& kap, const std::vector<vzk::Phrase>& p = vzk::StandardPhrases()) {
        k.dateien.emplace_back(vzk::FileName(kap), vzk::Compress(kap, p));
    };
    dazu(K(242, 2012, 1, "Mauerwerk", ""));
    dazu(K(241, 2012, 1, "Béton & Mörtel <Fertig 'lose'\x07", "Ausgabe 2012 > 2011"));
    dazu(K(211, 1989, 1, "Baugrube", "1989"), LangesWoerterbuch());
    dazu(K(241, 2012, 2, "Béton", "Édition 2012"));
    dazu(K(241, 2012, 3, "Calcestruzzo", "Edizione 2012"));
    return k;
}

class Spezialmodus : public Lauf {
protected:
    void SetUp() override {
        Lauf::SetUp();
        kat = tmp / "kat";
        fs::create_directories(kat);
        aus = tmp / "liste.xml";
    }
    void Ordner(const Katalog& k) {
        for (const auto& [name, roh] : k.dateien) WriteBytes(kat + "/" + name, roh);
    }
    // The container holds the chapters in the order given.
    std::string Sammeldatei(const Katalog& k) {
        std::vector<std::string> eintraege;
        for (const auto& d : k.dateien) eintraege.push_back(d.second);
        const std::string pfad = tmp / "katalog.dat";
        WriteBytes(pfad, vzk::Container(eintraege));
        return pfad;
    }
    // Runs the start procedure with the file value and answers its status.
    int Starte(const std::string& datei, const std::string& dialog, const std::string& katalog) {
        lauf.Befehlszeile = "file=" + datei + " dialog=" + dialog + " errorfile=" + aus + " catalog=" + katalog;
        return Main(lauf);
    }
    std::string kat, aus;
};

TEST_F(Spezialmodus, KapitellisteAusDemOrdner) {
    Ordner(Beispielkatalog());
    EXPECT_EQ(Starte("*1", "de", kat), ExitOk);
    EXPECT_FALSE(lauf.Fortschrittsfenster);
    EXPECT_TRUE(ui->boxes.empty());
    VergleicheMitGolden(GoldenOrdner("spezial") / "kapitelliste_ordner.xml", ReadBytes(aus));
}

TEST_F(Spezialmodus, KapitellisteAusDerSammeldatei) {
    EXPECT_EQ(Starte("*1", "de-", Sammeldatei(Beispielkatalog())), ExitOk);
    VergleicheMitGolden(GoldenOrdner("spezial") / "kapitelliste_sammeldatei.xml", ReadBytes(aus));
}

TEST_F(Spezialmodus, KapitellisteInDerDialogsprache) {
    Ordner(Beispielkatalog());
    EXPECT_EQ(Starte("*1", "fr", kat), ExitOk);
    EXPECT_EQ(ReadBytes(aus),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><ORVALIS><Worksections>"
              "<Worksection N=\"241\" V=\"2012\" A=\"3\" T=\"B\xE9ton\" Z=\"\xC9" "dition 2012\"/>"
              "</Worksections></ORVALIS>");
}

TEST_F(Spezialmodus, LeererKatalog) {
    EXPECT_EQ(Starte("*1", "it", kat), ExitOk);
    EXPECT_EQ(ReadBytes(aus), "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><ORVALIS><Worksections>"
                              "</Worksections></ORVALIS>");
}

TEST_F(Spezialmodus, FehlerlisteInJederSprache) {
    for (const char* sprache : {"de", "fr", "it"}) {
        fs::remove(aus);
        lauf.Zuruecksetzen();
        EXPECT_EQ(Starte("*9", sprache, kat), ExitOk) << sprache;
        const std::string liste = ReadBytes(aus);
        VergleicheMitGolden(GoldenOrdner("spezial") / (std::string("fehlerliste_") + sprache + ".xml"), liste);
        // Every number of the table, 1001 to 9999; none for 1000.
        size_t anzahl = 0;
        for (size_t p = liste.find("<Error "); p != std::string::npos; p = liste.find("<Error ", p + 1)) ++anzahl;
        EXPECT_EQ(anzahl, 204u) << sprache;
        EXPECT_EQ(liste.find("N=\"1000\""), std::string::npos);
        EXPECT_NE(liste.find("<Error N=\"1001\" W=\"\" F=\"\" T=\""), std::string::npos);
        EXPECT_NE(liste.find("<Error N=\"3101\" W=\"A\" F=\"A:13\""), std::string::npos);
        EXPECT_EQ(liste.rfind("<Error "), liste.find("<Error N=\"9999\""));
    }
}

TEST_F(Spezialmodus, AndereCodesSchreibenNichts) {
    Ordner(Beispielkatalog());
    for (const char* datei : {"*2", "*01", "*19", "*", "\"*1 \"", "\"*9 \""}) {
        lauf.Zuruecksetzen();
        EXPECT_EQ(Starte(datei, "de", kat), ExitNichtGeschrieben) << datei;
        EXPECT_FALSE(fs::exists(aus)) << datei;
        EXPECT_TRUE(ui->boxes.empty()) << datei;
    }
}

TEST_F(Spezialmodus, DieParameterWieBeimTest) {
    // The error file must not exist yet, and the catalogue must be there, for
    // the error list too.
    WriteBytes(aus, "alt");
    EXPECT_EQ(Starte("*9", "de-", kat), ExitParameter);
    EXPECT_EQ(ReadBytes(aus), "alt");
    fs::remove(aus);
    lauf.Zuruecksetzen();
    EXPECT_EQ(Starte("*9", "de-", tmp / "fehlt"), ExitParameter);
    EXPECT_FALSE(fs::exists(aus));
}

// ---- The lines of the chapter list ---------------------------------------------------

struct Zeilenfall {
    const char* name;
    std::string text;  // the first up to 1000 characters of a chapter
    std::string zeile;
};

TEST(Kapitelliste, EineZeile) {
    vzk::Kapitel k = K(241, 2012, 1, "Ortbetonbau", "Ausgabe 2012");
    k.A = "7";
    const std::string roh = vzk::Compress(k);
    const std::vector<Zeilenfall> faelle = {
        {"the root's attributes as written", roh, "241\t2012\t7\tOrtbetonbau\tAusgabe 2012"},
        {"only the start tag is expanded, so a cut chapter lists", roh.substr(0, roh.find("><") + 2),
         "241\t2012\t7\tOrtbetonbau\tAusgabe 2012"},
        {"no start tag in the first 1000 characters", vzk::Compress(k, LangesWoerterbuch()).substr(0, 1000),
         "999\t1999\t\t\t"},
        {"a start tag without a following element", roh.substr(0, roh.find("><") + 1), "999\t1999\t\t\t"},
        {"a dictionary code outside 1 to 31: chapter and year",
         vzk::HeaderChars(241, 2012, 1, 0, 0) + "(x\n <Kapitel N=\"241\"><H/>", "999\t1999\t\t\t"},
        {"a dictionary without its end: chapter and year",
         vzk::HeaderChars(241, 2012, 1, 0, 0) + "\x01<Kapitel N=\"1\"><H/>", "999\t1999\t\t\t"},
        {"a chapter shorter than its header", "<Kapitel N=\"1\"><", "999\t1999\t\t\t"},
        {"no header check: values as the start tag holds them",
         vzk::HeaderChars(241, 2012, 1, 0, 0, {"XXXX"}) + " <Kapitel N=\"x\" V=\"\"><H/>", "x\t\t\t\t"},
    };
    for (const Zeilenfall& f : faelle) {
        std::u16string zeilen;
        KapitelKopfZurListe(zeilen, 999, 1999, f.text);
        EXPECT_EQ(plat::Utf16ToUtf8(zeilen), f.zeile) << f.name;
    }
    std::u16string zeilen = u"erste";
    KapitelKopfZurListe(zeilen, 241, 2012, "");
    EXPECT_EQ(zeilen, u"erste\n241\t2012\t\t\t");
}

TEST_F(Spezialmodus, NamenUndKoepfeDieKeineZahlSindLeerenDieListe) {
    Ordner(Beispielkatalog());
    lauf.Veravuvpfad = kat;
    lauf.Veravuvmodus = 1;
    EXPECT_NE(ListeVeravuvKapitel(lauf, 1), u"");
    WriteBytes(kat + "/N1x1241.nvk", "");  // matches the pattern, its year is no number
    EXPECT_EQ(ListeVeravuvKapitel(lauf, 1), u"");
    EXPECT_NE(ListeVeravuvKapitel(lauf, 2), u"");  // another pattern

    Katalog k = Beispielkatalog();
    k.dateien.push_back({"kurz", "CF112012124"});  // a header cut short
    lauf.Veravuvpfad = Sammeldatei(k);
    lauf.Veravuvmodus = 2;
    EXPECT_EQ(ListeVeravuvKapitel(lauf, 1), u"");
    k.dateien.pop_back();
    k.dateien.push_back({"", vzk::Compress(K(2, 2012, 1, "", ""))});  // chapter "002": a number
    k.dateien.push_back({"", vzk::Compress(K(241, 2012, 1, "", ""), vzk::StandardPhrases(),
                                              {"CF11", {}, {}, "24x"})});
    lauf.Veravuvpfad = Sammeldatei(k);
    EXPECT_EQ(ListeVeravuvKapitel(lauf, 1), u"");
    EXPECT_NE(ListeVeravuvKapitel(lauf, 2), u"");  // only the entries of the language are read
    lauf.Veravuvmodus = 0;
    EXPECT_EQ(ListeVeravuvKapitel(lauf, 1), u"");
}

struct Randfall {
    const char* name;
    std::vector<std::string> eintraege;  // the container, piece by piece
    std::string liste;
};

TEST_F(Spezialmodus, RaenderDerSammeldatei) {
    const std::string a = vzk::Compress(K(241, 2012, 1, "Beton", ""));
    const std::string b = vzk::Compress(K(242, 2012, 1, "Mauerwerk", ""));
    const std::string c = vzk::Compress(K(243, 2012, 1, "Naturstein", ""));
    const std::string la = "241\t2012\t3\tBeton\t", lb = "242\t2012\t3\tMauerwerk\t";
    const std::vector<Randfall> faelle = {
        {"the entries as they are", {a, b, c}, la + "\n" + lb + "\n243\t2012\t3\tNaturstein\t"},
        // An entry of length 0 can never load: it ends the container, as
        // loading treats it, and is not listed itself.
        {"an entry of length 0 ends the list", {a, vzk::WithLengthField(b, "000000000"), c}, la},
        {"a length of blanks and 0", {a, vzk::WithLengthField(b, "    0    "), c}, la},
        {"an entry of length 0 first", {vzk::WithLengthField(a, "000000000"), b}, ""},
        // A negative length would step back: it ends the container like 0,
        // and the entries before it are listed.
        {"a negative entry length ends the list", {a, vzk::WithLengthField(b, "-00000030"), c}, la},
        {"a negative length of blanks and digits", {a, vzk::WithLengthField(b, "   -30   "), c}, la},
        {"a plus sign before the length", {a, vzk::WithLengthField(b, "+" + b.substr(13, 8)), c},
         la + "\n" + lb + "\n243\t2012\t3\tNaturstein\t"},
        {"a sign alone is no number", {a, vzk::WithLengthField(b, "        -"), c}, ""},
        // The language of every entry is read as a number, that of an entry of
        // another language too: one that is none fails the whole list.
        {"a language that is no digit", {a, vzk::Compress(K(242, 2012, 1, "Mauerwerk", ""), vzk::StandardPhrases(),
                                                             {"CF11", {}, "x"}), c},
         ""},
        {"a language of a blank", {a, vzk::Compress(K(242, 2012, 1, "Mauerwerk", ""), vzk::StandardPhrases(),
                                                       {"CF11", {}, " "}), c},
         ""},
        {"a language with a sign", {a, vzk::Compress(K(242, 2012, 1, "Mauerwerk", ""), vzk::StandardPhrases(),
                                                        {"CF11", {}, "+"}), c},
         ""},
        {"another language that is a digit", {a, vzk::Compress(K(242, 2012, 2, "Maçonnerie", "")), c},
         la + "\n243\t2012\t3\tNaturstein\t"},
        // The walk goes on while the position, counted from 1, is less than
        // the file's length: a single byte after the last entry is never read.
        {"one byte after the last entry", {a, b, "C"}, la + "\n" + lb},
        {"one zero byte after the last entry", {a, b, std::string(1, '\0')}, la + "\n" + lb},
        {"two bytes: a header that runs past the end", {a, b, "CF"}, ""},
        {"29 bytes: a header that runs past the end", {a, b, vzk::HeaderChars(243, 2012, 1, 0, 0).substr(0, 29)},
         ""},
    };
    lauf.Veravuvmodus = 2;
    lauf.Veravuvpfad = tmp / "katalog.dat";
    for (const Randfall& f : faelle) {
        WriteBytes(lauf.Veravuvpfad, vzk::Container(f.eintraege));
        EXPECT_EQ(plat::Utf16ToUtf8(ListeVeravuvKapitel(lauf, 1)), f.liste) << f.name;
    }
}

}  // namespace
