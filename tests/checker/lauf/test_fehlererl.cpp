// FehlerERL.cpp: the lookups in the error-text table by number and language,
// the German fallback, and the table loaded on the first lookup.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker/lauf/fehlertexte_test.h"

namespace orvalis {
namespace {

using namespace fehlertexte_test;

// Each number here has no row. 1000 lies just below the first row, and 2004 and 9998 fall between
// rows. 100 is the start of 1001, while 10010 and 99990 hold 1001 and 9999 inside them. The rest
// are zero, negatives and both ends of int32_t. The outputs start as "x", so the checks show that
// SucheFehler empties them even when it returns false.
TEST_F(Fehlertexte_, MissingNumbersGiveNothing) {
    for (int32_t n : {1000, 2004, 9998, 0, -1, -1001, 100, 10010, 99990, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(n);
        std::string text = "x", art = "x", feld = "x";
        EXPECT_FALSE(tabelle.SucheFehler(n, 1, text, art, feld));
        EXPECT_EQ(text, "");
        EXPECT_EQ(art, "");
        EXPECT_EQ(feld, "");
        EXPECT_EQ(tabelle.FehlerText(n, 1), "");
        // Language 2 is empty too: the German fallback has nothing to give when the number itself
        // is missing.
        EXPECT_EQ(tabelle.FehlerText(n, 2), "");
        EXPECT_EQ(tabelle.FehlerArt(n), "");
        EXPECT_EQ(tabelle.FehlerFeld(n), "");
        EXPECT_FALSE(tabelle.FehlerExistiert(n));
    }
}

// Walking every four-digit number must find exactly the 204 packed rows, so FehlerExistiert
// reports no number the table lacks. Each row's text per language, its kind and its field must
// then come back as the packed columns hold them.
TEST_F(Fehlertexte_, EveryRowFoundByNumber) {
    std::vector<Zeile> zeilen = GepackteZeilen(Fehlertexte());
    int gefunden = 0;
    for (int32_t n = 1000; n <= 9999; ++n) gefunden += tabelle.FehlerExistiert(n);
    EXPECT_EQ(gefunden, 204);
    for (const Zeile& z : zeilen) {
        int32_t n = std::stoi(z.nummer);
        for (int32_t sprache = 1; sprache <= 3; ++sprache) {
            std::string text, art, feld;
            ASSERT_TRUE(tabelle.SucheFehler(n, sprache, text, art, feld)) << n;
            EXPECT_EQ(text, sprache == 1 ? z.de : sprache == 2 ? z.fr : z.it);
            EXPECT_EQ(art, z.art) << "kind does not depend on the language";
            EXPECT_EQ(feld, z.feld) << "field does not depend on the language";
        }
    }
}

// Languages 1, 2 and 3 pick the German, French and Italian text. Any other code makes FehlerText
// return the German one, while SucheFehler still finds row 2001 with kind "A", no field and an
// empty text.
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
        EXPECT_TRUE(tabelle.SucheFehler(2001, sprache, text, art, feld));
        EXPECT_EQ(text, "");
        EXPECT_EQ(art, "A");
        EXPECT_EQ(feld, "");
    }
}

TEST_F(Fehlertexte_, ShortTextsFallBackToGermanCountingCharacters) {
    // A static captureless lambda: the unary plus turns it into the plain function pointer that
    // FehlerERL is built from.
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        NeuerFehlertext(zeilen, "2001|A|", "Deutsch", "abc", "abcd");
        NeuerFehlertext(zeilen, "2002|A|", "Deutsch", "äöü", "äöüé");  // 6 and 8 bytes, 3 and 4 characters
        NeuerFehlertext(zeilen, "2003|A|", "Deutsch", "", "");
    };
    tabelle = FehlerERL(+fueller);
    // A translation under four characters gives way to German, and the length is counted in
    // characters. "abc" and "äöü" fall back, "abcd" and "äöüé" stay, and empty texts fall back
    // too.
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
    // Neither 100 nor 1100 is found, although both strings sit inside the keys 1001 and 11001.
    EXPECT_FALSE(tabelle.FehlerExistiert(100));
    EXPECT_FALSE(tabelle.FehlerExistiert(1100));
    EXPECT_EQ(tabelle.FehlerText(1001, 1), "eins");
    // Row 1001 has its own empty field, not the "X:1" of row 11001, whose digits end in 1001.
    EXPECT_EQ(tabelle.FehlerFeld(1001), "");
    EXPECT_EQ(tabelle.FehlerFeld(11001), "X:1");
}

TEST_F(Fehlertexte_, LoadedOnFirstLookupOnly) {
    EXPECT_FALSE(tabelle.Geladen());
    EXPECT_TRUE(tabelle.Fehlertabelle().empty());
    // Static so the captureless filler can count its calls; it is reset because the static
    // outlives a single run of the test.
    static int aufrufe = 0;
    aufrufe = 0;
    static auto fueller = [](Fehlertextzeilen& zeilen) {
        ++aufrufe;
        FuelleFehlertexte(zeilen);
    };
    tabelle = FehlerERL(+fueller);
    EXPECT_FALSE(tabelle.Geladen());
    EXPECT_EQ(aufrufe, 0) << "nothing looked up, nothing built";
    // The first lookup of any kind builds the table, and the later ones reuse it, so the counter
    // stays at one.
    EXPECT_EQ(tabelle.FehlerArt(4603), "B");
    EXPECT_TRUE(tabelle.Geladen());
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
    // When the filler throws, Fehlertexte returns an empty string rather than passing the
    // exception on.
    EXPECT_EQ(Fehlertexte(+fueller), "");
    // Reset so that only the builds the table itself starts are counted.
    aufrufe = 0;
    tabelle = FehlerERL(+fueller);

    std::string text = "x", art = "x", feld = "x";
    EXPECT_FALSE(tabelle.SucheFehler(1001, 1, text, art, feld));
    EXPECT_EQ(text + art + feld, "");
    // The table counts as loaded after the failed build. That is why every later lookup fails
    // without calling the filler again.
    EXPECT_TRUE(tabelle.Geladen());
    EXPECT_EQ(tabelle.FehlerText(1001, 2), "");
    EXPECT_FALSE(tabelle.FehlerExistiert(1001));
    EXPECT_EQ(aufrufe, 1) << "a failed build is not retried in the same run";

    // The rows collected before the failure are gone: a later build starts afresh.
    EXPECT_EQ(GepackteZeilen(Fehlertexte()).size(), 204u);
}

}  // namespace
}  // namespace orvalis
