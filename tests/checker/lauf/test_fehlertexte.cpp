// The error-text table: its data, its packed form and the lookups by number
// and language.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "checker/basis/mpXML.h"
#include "checker/lauf/FehlerERL.h"
#include "checker/lauf/FehlerERLTexte.h"
#include "platform/unicode.h"

namespace orvalis {
namespace {

// One packed row in its field order: number, kind, field, then the German, French and Italian
// texts.
struct Zeile {
    std::string nummer, art, feld, de, fr, it;
};

// Splits at every separator and keeps empty pieces, so n separators give n + 1 pieces. "a||b"
// gives "a", "" and "b", and an empty text gives one empty piece.
std::vector<std::string> Teile(std::string_view text, char trenner) {
    std::vector<std::string> teile;
    std::size_t anfang = 0;
    for (;;) {
        std::size_t p = text.find(trenner, anfang);
        // At the last piece, the count npos makes substr take the rest of the text.
        teile.emplace_back(text.substr(anfang, p == std::string_view::npos ? p : p - anfang));
        if (p == std::string_view::npos) return teile;
        anfang = p + 1;
    }
}

// The rows as the packed table holds them (between the characters 29).
std::vector<Zeile> GepackteZeilen(const std::string& tabelle) {
    std::vector<Zeile> zeilen;
    // The packed text starts and ends with a 29, so the first and last pieces are empty and the
    // loop skips them. "\x1D r1 \x1D r2 \x1D" splits into "", r1, r2, "" and yields rows 1 and 2;
    // an empty table yields no rows.
    std::vector<std::string> roh = Teile(tabelle, FehlerZeilenTrenner);
    for (std::size_t i = 1; i + 1 < roh.size(); ++i) {
        std::vector<std::string> f = Teile(roh[i], FehlerFeldTrenner);
        // A row with the wrong field count is reported, then padded or cut to six so the checks
        // that read it can still run.
        EXPECT_EQ(f.size(), 6u) << "row " << i;
        f.resize(6);
        zeilen.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return zeilen;
}

// True when every character of the UTF-8 text has a place in Windows-1252,
// the code page the error file is written in.
bool InCp1252(const std::string& utf8) {
    // The 27 characters that Windows-1252 places in its range 0x80 to 0x9F, given as Unicode code
    // points.
    static const std::set<char32_t> extra = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x017D, 0x2018,
                                             0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
                                             0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (char32_t cp : plat::Utf8ToUtf32(utf8)) {   // a malformed unit is U+FFFD, which it lacks
        // Printable ASCII and 0xA0 to 0xFF map to themselves. Control characters, tab included,
        // and anything else fail, as "ł" (U+0142) does.
        bool ok = (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF) || extra.count(cp);
        if (!ok) return false;
    }
    return true;
}

// The table of one run, from the compiled rows unless a case gives its own.
class Fehlertexte_ : public ::testing::Test {
protected:
    // Each test gets a fresh fixture, so the table starts unloaded until its first lookup.
    FehlerERL tabelle;
};

// ---- the data -------------------------------------------------------------

TEST_F(Fehlertexte_, TableIntegrity) {
    // Counts and orders the compiled rows. There must be 204 of them, each with a four-digit
    // number rising strictly from 1001 and ending on 9999, so no number appears twice.
    std::vector<Zeile> zeilen = GepackteZeilen(Fehlertexte());
    ASSERT_EQ(zeilen.size(), 204u);

    int artA = 0, artB = 0, ohneArt = 0, ohneFeld = 0;
    long vorige = 0;
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.nummer);
        // Asserted so that every number compared below has four digits.
        ASSERT_EQ(z.nummer.size(), 4u);
        long n = std::stol(z.nummer);
        EXPECT_GT(n, vorige) << "ascending, each number once";
        EXPECT_GE(n, 1001);
        vorige = n;
        // Any kind other than A, B or empty is a failure of its own.
        if (z.art == "A") ++artA;
        else if (z.art == "B") ++artB;
        else if (z.art.empty()) ++ohneArt;
        else ADD_FAILURE() << "kind " << z.art;
        if (z.feld.empty()) ++ohneFeld;

        // At least four characters, the length below which FehlerText shows German instead of a
        // translation.
        EXPECT_GE(plat::Utf8Length(z.de), 4u);
        for (const std::string* t : {&z.fr, &z.it}) {
            EXPECT_GE(plat::Utf8Length(*t), 4u);
            EXPECT_NE(*t, z.de);
            // VZK may appear in German only; the next check requires VZF and VZI in its place.
            EXPECT_EQ(t->find("VZK"), std::string::npos) << *t;
        }
        if (z.de.find("VZK") != std::string::npos) {
            EXPECT_NE(z.fr.find("VZF"), std::string::npos) << z.fr;
            EXPECT_NE(z.it.find("VZI"), std::string::npos) << z.it;
        }
        for (const std::string* t : {&z.de, &z.fr, &z.it}) {
            // Each text must fit Windows-1252 and hold none of '|', tab or carriage return. '|'
            // splits the keys of NeuerFehlertext, and tab splits the columns of FehlertexteDaten.
            EXPECT_TRUE(InCp1252(*t)) << *t;
            EXPECT_EQ(t->find('|'), std::string::npos);
            EXPECT_EQ(t->find('\t'), std::string::npos);
            EXPECT_EQ(t->find('\r'), std::string::npos);
        }
    }
    // 178 + 20 + 6 = 204 rows by kind; 42 of them have no field.
    EXPECT_EQ(artA, 178);
    EXPECT_EQ(artB, 20);
    EXPECT_EQ(ohneArt, 6);
    EXPECT_EQ(ohneFeld, 42);
    EXPECT_EQ(vorige, 9999);
}

TEST_F(Fehlertexte_, NoTextLosesACharacterToTheXmlEscaping) {
    // The error file and the error list pass every text through the XML
    // escaping, which drops the control characters and most of the codes 128
    // to 159 of the ANSI code page ("oe" as one letter among them): such a
    // character would vanish from the word it stands in.
    for (const Zeile& z : GepackteZeilen(Fehlertexte())) {
        for (const std::string* t : {&z.de, &z.fr, &z.it}) {
            // Each UTF-16 unit goes through the escaping alone; an empty result would mean that
            // character is dropped.
            for (char16_t c : plat::Utf8ToUtf16(*t)) {
                EXPECT_FALSE(mpXML::ConvertStringToXMLString(std::u16string(1, c)).empty())
                    << z.nummer << ": U+" << std::hex << static_cast<int>(c) << " in " << *t;
            }
        }
    }
    // Spelled with separate o and e, so these French texts keep every letter through the escaping.
    EXPECT_NE(tabelle.FehlerText(4731, 2).find("noeuds terminaux"), std::string::npos);
    EXPECT_NE(tabelle.FehlerText(6401, 2).find("dans un noeud terminal"), std::string::npos);
}

// Whether a row has a kind and a field follows from its number. Only 1001 to 1006 lack a kind, and
// the fieldless rows are exactly the listed ranges plus 9999.
TEST_F(Fehlertexte_, KindAndFieldByGroup) {
    for (const Zeile& z : GepackteZeilen(Fehlertexte())) {
        SCOPED_TRACE(z.nummer);
        int n = std::stoi(z.nummer);
        bool parameter = n >= 1001 && n <= 1006;
        EXPECT_EQ(z.art.empty(), parameter);
        bool ohneFeld = parameter || (n >= 2001 && n <= 2041) || (n >= 3001 && n <= 3003) ||
                        (n >= 4711 && n <= 4741) || (n >= 6101 && n <= 6902) || n == 9999;
        EXPECT_EQ(z.feld.empty(), ohneFeld);
    }
    // Fields take several forms, bare ("G6") or with a colon followed by one position or a range,
    // and come back unchanged.
    EXPECT_EQ(tabelle.FehlerFeld(4603), "G6");
    EXPECT_EQ(tabelle.FehlerFeld(4691), "G6");
    EXPECT_EQ(tabelle.FehlerFeld(3104), "Z:21-22");
    EXPECT_EQ(tabelle.FehlerFeld(5103), "C0:15-16");
    EXPECT_EQ(tabelle.FehlerFeld(3291), "B5:24c-d");
    EXPECT_EQ(tabelle.FehlerFeld(3101), "A:13");
    // 2032 and 2031 sit next to each other yet differ in kind, B and A.
    EXPECT_EQ(tabelle.FehlerArt(2032), "B");
    EXPECT_EQ(tabelle.FehlerArt(2031), "A");
}

TEST_F(Fehlertexte_, GermanTextsKeepTheirBlanksAndQuotes) {
    // Compared byte for byte: trailing blanks (5232, 5243), a double blank (4414), straight quotes
    // and typographic apostrophes stay exactly as written.
    const std::map<int32_t, std::string> erwartet = {
        {5232, "Bezugsbetrag zwingend wenn Vorzeichen Bezugsbetrag vorhanden "},
        {5243, "Vorzeichen für den Prozentwert zwingend, wenn Prozentwert vorhanden "},
        {4414, "Bei Angabe PSL (Positionslage) darf  OGL (Objektgliederung) kein Jokerzeichen besitzen"},
        {2002, "Die Schnittstellenversion ist nicht \"451-92\""},
        {2003, "Unbekannter Sprachcode (1=’de’, 2=’fr’, 3=’it’)"},
        {3284, "Das Vorzeichen für den Preis ist angegeben, aber nicht \"+\" oder \"-\""},
        {4461, "Angabe nicht zulässig (\"*\" oder keine Angabe)"},
        {4681, "Prüfziffer bei Laufnummer nicht gemäss IfA’92 (Information für Anwender ’92 ), Ziffer 8.4"},
        {5223, "Code für das Feld \"Berücksichtigt\" ist unzulässig"},
        {6221, "Leistungspositionen in reinem Textpositions-Ast nicht erlaubt."},
        {9999, "Unbekannter Fehler, z.B. Programmfehler"},
    };
    for (const auto& [n, text] : erwartet) EXPECT_EQ(tabelle.FehlerText(n, 1), text) << n;
    // The blanks that editors like to eat: only one trailing blank, not two.
    EXPECT_NE(tabelle.FehlerText(5232, 1).substr(tabelle.FehlerText(5232, 1).size() - 2), "  ");
    EXPECT_NE(tabelle.FehlerText(5243, 1).substr(tabelle.FehlerText(5243, 1).size() - 2), "  ");
}

TEST_F(Fehlertexte_, GivenTranslationsExact) {
    // The rows whose translations are easy to get wrong: typographic and plain
    // apostrophes side by side, quotes inside a text, the catalogue's name in
    // each language, the start-up text shown in all three, a misspelling kept.
    struct Fall {
        int32_t n;
        const char* de;
        const char* fr;
        const char* it;
    };
    // In 4504 the Italian text uses plain apostrophes in "l'IfA'92" and typographic ones in
    // "l’utenza ’92". 6101 names the catalogue VZK, VZF and VZI in turn.
    const Fall faelle[] = {
        {1001, "Allgemeines Problem bei den Aufrufparametern",
         "Problème général de paramétrage au démarrage",
         "Problema generale con i parametri a richiesta"},
        {1005, "Ungültige Fehlerdatei oder die Fehlerdatei existiert bereits",
         "Fichier d’erreur non valable ou déjà existant",
         "Protocollo degli errori non valido oppure già esistente"},
        {2002, "Die Schnittstellenversion ist nicht \"451-92\"",
         "La version de l’interface n’est pas \"451-92\"",
         "La versione di interfaccia non è \"451-92\""},
        {2003, "Unbekannter Sprachcode (1=’de’, 2=’fr’, 3=’it’)",
         "Code de langue inconnu (1=’de’, 2=’fr’, 3=’it’)",
         "Codice della lingua sconosciuto (1=’de’, 2=’fr’, 3=’it’)"},
        {2041, "Undefinierter Recordtyp in der Datei (z.B. D0, G7 oder Leerzeile)",
         "Type d’enregistrement non défini dans le fichier (p. ex. D0, G7 ou ligne vide)",
         "Inserimente non definiti in questo file (p.es. D0, G7 oppure riga vuota)"},
        {4504, "Mengeneinheit ist nicht zulässig gemäss IfA’92 (Information für Anwender ’92 )",
         "L’unité de métré n’est pas conforme à l’IfA 92 (Informations pour les utilisateurs ’92)",
         "Unità di misura non permessa secondo l'IfA'92 (Informazioni per l’utenza ’92)"},
        {6101, "Kapitel/Kapitelversion im VZK nicht vorhanden oder nicht installiert",
         "Le chapitre et la version indiquée ne figurent pas dans le VZF ou n’ont pas été installés",
         "Capitolo e relativa versione nel VZI mancanti o non installati"},
    };
    // All three languages are checked for each case; a German fallback would fail the French or
    // Italian comparison.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.n);
        EXPECT_EQ(tabelle.FehlerText(f.n, 1), f.de);
        EXPECT_EQ(tabelle.FehlerText(f.n, 2), f.fr);
        EXPECT_EQ(tabelle.FehlerText(f.n, 3), f.it);
    }
}

// The start-up rows have no kind or field. Their texts are checked for four bytes with size(), not
// for four characters.
TEST_F(Fehlertexte_, StartUpTextsPresent) {
    for (int32_t n = 1001; n <= 1006; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(tabelle.FehlerExistiert(n));
        EXPECT_EQ(tabelle.FehlerArt(n), "");
        EXPECT_EQ(tabelle.FehlerFeld(n), "");
        for (int32_t sprache = 1; sprache <= 3; ++sprache)
            EXPECT_GE(tabelle.FehlerText(n, sprache).size(), 4u);
    }
}

// ---- the packed form --------------------------------------------------------

TEST_F(Fehlertexte_, PackedForm) {
    // Rows are joined by 29 and fields by 28. 204 rows need 205 row separators, counting the
    // opening one, and 204 × 5 = 1020 field separators.
    const std::string gepackt = Fehlertexte();
    ASSERT_FALSE(gepackt.empty());
    EXPECT_EQ(gepackt.front(), '\x1D');
    EXPECT_EQ(gepackt.back(), '\x1D');
    std::size_t gruppen = 0, felder = 0;
    for (char c : gepackt) {
        gruppen += c == '\x1D';
        felder += c == '\x1C';
    }
    EXPECT_EQ(gruppen, 205u);       // one before each row and one after the last
    EXPECT_EQ(felder, 204u * 5u);   // five between the six fields of each row
    // Every row starts with its number, right after a 29 and right before a 28.
    EXPECT_NE(gepackt.find("\x1D" "1001" "\x1C" "\x1C" "\x1C" "Allgemeines Problem"), std::string::npos);
    // Row 3101 carries kind A and field "A:13" as its second and third fields.
    EXPECT_NE(gepackt.find("\x1D" "3101" "\x1C" "A" "\x1C" "A:13" "\x1C"), std::string::npos);
    // The complete last row, 9999 with kind A and no field, followed by the closing 29.
    const std::string letzte = "\x1D" "9999" "\x1C" "A" "\x1C" "\x1C" "Unbekannter Fehler, z.B. Programmfehler"
                               "\x1C" "Erreur inconnue, par ex. erreur de logiciel"
                               "\x1C" "Errore sconosciuto, p.es. errore dell'applicativo" "\x1D";
    // Asserted so that the substr below cannot start before the beginning of the text.
    ASSERT_GE(gepackt.size(), letzte.size());
    EXPECT_EQ(gepackt.substr(gepackt.size() - letzte.size()), letzte);

    // Loading keeps exactly this text.
    EXPECT_TRUE(tabelle.FehlerExistiert(1001));
    // The lookup just before loaded the table; what it holds must equal the packed text byte for
    // byte.
    EXPECT_EQ(tabelle.Fehlertabelle(), gepackt);
}

// Each key "number|kind|field" splits at its two '|' into the first three fields, and empty parts
// become empty fields. Rows keep the order they were added in.
TEST_F(Fehlertexte_, KeysSplitIntoThreeParts) {
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        NeuerFehlertext(zeilen, "3101|A|A:13", "de", "fr", "it");
        NeuerFehlertext(zeilen, "2032|B|", "deutsch", "francais", "italiano");
        NeuerFehlertext(zeilen, "1001||", "eins", "un", "uno");
    };
    EXPECT_EQ(Fehlertexte(+fueller),
              "\x1D" "3101\x1C" "A\x1C" "A:13\x1C" "de\x1C" "fr\x1C" "it"
              "\x1D" "2032\x1C" "B\x1C\x1C" "deutsch\x1C" "francais\x1C" "italiano"
              "\x1D" "1001\x1C\x1C\x1C" "eins\x1C" "un\x1C" "uno\x1D");
}

TEST_F(Fehlertexte_, BadKeyEndsTheProgram) {
    // threadsafe starts a fresh copy of the test program for each death statement instead of
    // forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fehlertextzeilen zeilen;
    // A key with two parts and a key with four parts both end the process, and its message must
    // mention the error-text table.
    EXPECT_DEATH(NeuerFehlertext(zeilen, "3101|A", "de", "fr", "it"), "error-text table");
    EXPECT_DEATH(NeuerFehlertext(zeilen, "3101|A|A:13|x", "de", "fr", "it"), "error-text table");
}

// ---- the lookups --------------------------------------------------------------

TEST_F(Fehlertexte_, MissingNumbersGiveNothing) {
    // Missing numbers of every sort: just below the first row, gaps between rows, prefixes and
    // extensions of real numbers (100, 10010, 99990), zero, negatives and the int32_t limits.
    for (int32_t n : {1000, 2004, 9998, 0, -1, -1001, 100, 10010, 99990, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(n);
        // The outputs start as "x" to show that a failed SucheFehler clears them rather than
        // leaving them alone.
        std::string text = "x", art = "x", feld = "x";
        EXPECT_FALSE(tabelle.SucheFehler(n, 1, text, art, feld));
        EXPECT_EQ(text, "");
        EXPECT_EQ(art, "");
        EXPECT_EQ(feld, "");
        EXPECT_EQ(tabelle.FehlerText(n, 1), "");
        // The German fallback has nothing to give for a missing number, so language 2 is empty as
        // well.
        EXPECT_EQ(tabelle.FehlerText(n, 2), "");
        EXPECT_EQ(tabelle.FehlerArt(n), "");
        EXPECT_EQ(tabelle.FehlerFeld(n), "");
        EXPECT_FALSE(tabelle.FehlerExistiert(n));
    }
}

TEST_F(Fehlertexte_, EveryRowFoundByNumber) {
    std::vector<Zeile> zeilen = GepackteZeilen(Fehlertexte());
    int gefunden = 0;
    // Every four-digit number from 1000 to 9999 is tried, and exactly the 204 packed rows may be
    // found.
    for (int32_t n = 1000; n <= 9999; ++n) gefunden += tabelle.FehlerExistiert(n);
    EXPECT_EQ(gefunden, 204);
    for (const Zeile& z : zeilen) {
        int32_t n = std::stoi(z.nummer);
        for (int32_t sprache = 1; sprache <= 3; ++sprache) {
            std::string text, art, feld;
            // ASSERT ends the test on the first missing row instead of piling up failures for it.
            ASSERT_TRUE(tabelle.SucheFehler(n, sprache, text, art, feld)) << n;
            EXPECT_EQ(text, sprache == 1 ? z.de : sprache == 2 ? z.fr : z.it);
            EXPECT_EQ(art, z.art) << "kind does not depend on the language";
            EXPECT_EQ(feld, z.feld) << "field does not depend on the language";
        }
    }
}

// Languages 1 to 3 give three different texts; any other code makes FehlerText fall back to
// German.
TEST_F(Fehlertexte_, LanguagesAndFallback) {
    const std::string de = tabelle.FehlerText(2001, 1);
    EXPECT_EQ(de, "Die Austauschdatei kann nicht eingelesen werden");
    EXPECT_NE(tabelle.FehlerText(2001, 2), de);
    EXPECT_NE(tabelle.FehlerText(2001, 3), de);
    EXPECT_NE(tabelle.FehlerText(2001, 2), tabelle.FehlerText(2001, 3));
    for (int32_t sprache : {0, 4, -1, 99}) {
        SCOPED_TRACE(sprache);
        EXPECT_EQ(tabelle.FehlerText(2001, sprache), de);
        // The lookup itself finds the row but has no text for such a language.
        std::string text = "x", art, feld;
        // Row 2001 still has kind A and no field, whatever the language.
        EXPECT_TRUE(tabelle.SucheFehler(2001, sprache, text, art, feld));
        EXPECT_EQ(text, "");
        EXPECT_EQ(art, "A");
        EXPECT_EQ(feld, "");
    }
}

// Translations shorter than four characters fall back to German, measured in characters. "äöü"
// falls back despite its six bytes, "abcd" and "äöüé" stay, and empty texts fall back.
TEST_F(Fehlertexte_, ShortTextsFallBackToGermanCountingCharacters) {
    // Static and captureless, so the unary plus below yields a plain function pointer for
    // FehlerERL and Fehlertexte.
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        NeuerFehlertext(zeilen, "2001|A|", "Deutsch", "abc", "abcd");
        NeuerFehlertext(zeilen, "2002|A|", "Deutsch", "äöü", "äöüé");  // 6 and 8 bytes, 3 and 4 characters
        NeuerFehlertext(zeilen, "2003|A|", "Deutsch", "", "");
    };
    // Replaces the fixture's table with one built from this filler; its rows are only read at the
    // first lookup.
    tabelle = FehlerERL(+fueller);
    EXPECT_EQ(tabelle.FehlerText(2001, 2), "Deutsch");
    EXPECT_EQ(tabelle.FehlerText(2001, 3), "abcd");
    EXPECT_EQ(tabelle.FehlerText(2002, 2), "Deutsch");
    EXPECT_EQ(tabelle.FehlerText(2002, 3), "äöüé");
    EXPECT_EQ(tabelle.FehlerText(2003, 2), "Deutsch");
    EXPECT_EQ(tabelle.FehlerText(2003, 3), "Deutsch");
}

TEST_F(Fehlertexte_, NumberMatchesWholeNotPrefix) {
    // "100" is the beginning of "1001", and "1001" the end of e.g. "11001":
    // only the whole number between its separators counts.
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        NeuerFehlertext(zeilen, "11001|A|X:1", "elf", "onze", "undici");
        NeuerFehlertext(zeilen, "1001||", "eins", "un", "uno");
    };
    tabelle = FehlerERL(+fueller);
    // 1100 appears inside "11001" and 100 at the start of "1001", yet neither is a row.
    EXPECT_FALSE(tabelle.FehlerExistiert(100));
    EXPECT_FALSE(tabelle.FehlerExistiert(1100));
    EXPECT_EQ(tabelle.FehlerText(1001, 1), "eins");
    EXPECT_EQ(tabelle.FehlerFeld(1001), "");
    // Each number keeps its own field: 1001 is empty and 11001 is "X:1".
    EXPECT_EQ(tabelle.FehlerFeld(11001), "X:1");
}

TEST_F(Fehlertexte_, LoadedOnFirstLookupOnly) {
    EXPECT_FALSE(tabelle.Geladen());
    EXPECT_TRUE(tabelle.Fehlertabelle().empty());
    // A static counter the captureless filler can reach; it is reset because statics keep their
    // value when the test is repeated.
    static int aufrufe = 0;
    aufrufe = 0;
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        ++aufrufe;
        FuelleFehlertexte(zeilen);
    };
    tabelle = FehlerERL(+fueller);
    EXPECT_FALSE(tabelle.Geladen());
    // Constructing the table with a filler does not call it.
    EXPECT_EQ(aufrufe, 0) << "nothing looked up, nothing built";
    EXPECT_EQ(tabelle.FehlerArt(4603), "B");
    EXPECT_TRUE(tabelle.Geladen());
    // Repeated lookups of kind, text and existence all use the one build.
    EXPECT_EQ(tabelle.FehlerText(4603, 2), tabelle.FehlerText(4603, 2));
    EXPECT_TRUE(tabelle.FehlerExistiert(9999));
    EXPECT_FALSE(tabelle.FehlerExistiert(9998));
    EXPECT_EQ(aufrufe, 1) << "built once per run";
}

TEST_F(Fehlertexte_, FailureWhileBuildingEmptiesTheTableForTheRun) {
    static int aufrufe = 0;
    aufrufe = 0;
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        ++aufrufe;
        NeuerFehlertext(zeilen, "1001||", "eins", "un", "uno");
        throw std::runtime_error("staged failure");
    };
    // Called directly, the failing filler makes Fehlertexte return an empty string instead of
    // letting the exception out.
    EXPECT_EQ(Fehlertexte(+fueller), "");
    // Reset so that the count below covers only builds started by the table.
    aufrufe = 0;
    tabelle = FehlerERL(+fueller);

    std::string text = "x", art = "x", feld = "x";
    EXPECT_FALSE(tabelle.SucheFehler(1001, 1, text, art, feld));
    EXPECT_EQ(text + art + feld, "");
    // A failed build still leaves the table marked loaded, so lookups answer from the empty table
    // and never call the filler again.
    EXPECT_TRUE(tabelle.Geladen());
    EXPECT_EQ(tabelle.FehlerText(1001, 2), "");
    EXPECT_FALSE(tabelle.FehlerExistiert(1001));
    EXPECT_EQ(aufrufe, 1) << "a failed build is not retried in the same run";

    // The rows collected before the failure are gone: a later build starts afresh.
    EXPECT_EQ(GepackteZeilen(Fehlertexte()).size(), 204u);
}

TEST_F(Fehlertexte_, CompiledDataHasHeaderAndOneLinePerRow) {
    // FehlertexteDaten is the compiled source text: tab-separated lines under a header beginning
    // "Nummer\t".
    std::vector<std::string> zeilen = Teile(FehlertexteDaten(), '\n');
    ASSERT_GE(zeilen.size(), 2u);
    EXPECT_EQ(zeilen.front().rfind("Nummer\t", 0), 0u);
    // Teile leaves an empty last piece after a final newline. It is dropped, so 205 counts the
    // header plus the 204 rows.
    if (zeilen.back().empty()) zeilen.pop_back();
    EXPECT_EQ(zeilen.size(), 205u);
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        EXPECT_EQ(Teile(zeilen[i], '\t').size(), 6u) << "line " << i + 1;
}

}  // namespace
}  // namespace orvalis
