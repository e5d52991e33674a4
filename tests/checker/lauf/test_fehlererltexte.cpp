// FehlerERLTexte.cpp: the rows of the error-text table, their texts and
// kinds, and their packed form.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "checker/basis/mpXML.h"
#include "checker/lauf/fehlertexte_test.h"

namespace orvalis {
namespace {

using namespace fehlertexte_test;

// Checks the compiled rows as a whole. There are 204 rows whose four-digit numbers rise strictly
// from 1001 to 9999, and each kind is A, B or empty. Every text has at least four characters,
// translations differ from German, and every text stays inside Windows-1252 and free of the
// separators.
TEST_F(Fehlertexte_, TableIntegrity) {
    std::vector<Zeile> zeilen = GepackteZeilen(Fehlertexte());
    ASSERT_EQ(zeilen.size(), 204u);

    int artA = 0, artB = 0, ohneArt = 0, ohneFeld = 0;
    long vorige = 0;
    for (const Zeile& z : zeilen) {
        SCOPED_TRACE(z.nummer);
        // Asserted first, as the number is parsed and compared below.
        ASSERT_EQ(z.nummer.size(), 4u);
        long n = std::stol(z.nummer);
        // vorige starts at 0 and takes each number in turn, so "strictly greater" means ascending
        // with no number twice.
        EXPECT_GT(n, vorige) << "ascending, each number once";
        EXPECT_GE(n, 1001);
        vorige = n;
        if (z.art == "A") ++artA;
        else if (z.art == "B") ++artB;
        else if (z.art.empty()) ++ohneArt;
        else ADD_FAILURE() << "kind " << z.art;
        if (z.feld.empty()) ++ohneFeld;

        // Four characters, counted by Utf8Length, is the length below which FehlerText replaces a
        // translation with the German text.
        EXPECT_GE(plat::Utf8Length(z.de), 4u);
        for (const std::string* t : {&z.fr, &z.it}) {
            EXPECT_GE(plat::Utf8Length(*t), 4u);
            EXPECT_NE(*t, z.de);
            EXPECT_EQ(t->find("VZK"), std::string::npos) << *t;
        }
        // The abbreviation VZK belongs to the German texts only; a row that uses it must use VZF
        // in French and VZI in Italian.
        if (z.de.find("VZK") != std::string::npos) {
            EXPECT_NE(z.fr.find("VZF"), std::string::npos) << z.fr;
            EXPECT_NE(z.it.find("VZI"), std::string::npos) << z.it;
        }
        for (const std::string* t : {&z.de, &z.fr, &z.it}) {
            EXPECT_TRUE(InCp1252(*t)) << *t;
            // '|' splits the keys given to NeuerFehlertext and tab splits the columns of
            // FehlertexteDaten, so neither may stand inside a text. A carriage return is refused
            // as well.
            EXPECT_EQ(t->find('|'), std::string::npos);
            EXPECT_EQ(t->find('\t'), std::string::npos);
            EXPECT_EQ(t->find('\r'), std::string::npos);
        }
    }
    // 178 of kind A, 20 of kind B and 6 without a kind add up to the 204 rows. 42 rows have no
    // field, and the loop must end on 9999.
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
        // Every UTF-16 unit is escaped on its own; an empty result means the escaping drops that
        // character.
        for (const std::string* t : {&z.de, &z.fr, &z.it}) {
            for (char16_t c : plat::Utf8ToUtf16(*t)) {
                EXPECT_FALSE(mpXML::ConvertStringToXMLString(std::u16string(1, c)).empty())
                    << z.nummer << ": U+" << std::hex << static_cast<int>(c) << " in " << *t;
            }
        }
    }
    // These French words are written with the two letters o and e, so they pass the check above.
    EXPECT_NE(tabelle.FehlerText(4731, 2).find("noeuds terminaux"), std::string::npos);
    EXPECT_NE(tabelle.FehlerText(6401, 2).find("dans un noeud terminal"), std::string::npos);
}

// Only the start-up rows 1001 to 1006 lack a kind, and a row lacks a field exactly when it falls
// in one of the listed groups. The spot checks show the field forms in use: bare, or with a colon
// and one position or a range.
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
    EXPECT_EQ(tabelle.FehlerFeld(4603), "G6");
    EXPECT_EQ(tabelle.FehlerFeld(4691), "G6");
    EXPECT_EQ(tabelle.FehlerFeld(3104), "Z:21-22");
    EXPECT_EQ(tabelle.FehlerFeld(5103), "C0:15-16");
    EXPECT_EQ(tabelle.FehlerFeld(3291), "B5:24c-d");
    EXPECT_EQ(tabelle.FehlerFeld(3101), "A:13");
    EXPECT_EQ(tabelle.FehlerArt(2032), "B");
    EXPECT_EQ(tabelle.FehlerArt(2031), "A");
}

// The German texts are compared byte for byte. A trailing blank (5232, 5243), a double blank
// (4414), straight quotes and the typographic apostrophe ’ must all survive as written.
TEST_F(Fehlertexte_, GermanTextsKeepTheirBlanksAndQuotes) {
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
    // 4504 shows the mix within one row: its Italian text has plain apostrophes in "l'IfA'92" and
    // typographic ones in "l’utenza ’92".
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
    // Each case is checked in all three languages, so a text that fell back to German would fail
    // the French or Italian comparison.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.n);
        EXPECT_EQ(tabelle.FehlerText(f.n, 1), f.de);
        EXPECT_EQ(tabelle.FehlerText(f.n, 2), f.fr);
        EXPECT_EQ(tabelle.FehlerText(f.n, 3), f.it);
    }
}

// The start-up rows 1001 to 1006 exist without kind or field and have at least four bytes of text
// in each language. size() counts bytes here, not characters.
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

// The packed text is the rows joined by 0x1D (29), with 0x1C (28) between fields. 204 rows give
// 205 of the first and 204 × 5 = 1020 of the second.
TEST_F(Fehlertexte_, PackedForm) {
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
    // The table must end with row 9999 and the closing 29, checked by comparing the tail of the
    // packed text.
    const std::string letzte = "\x1D" "9999" "\x1C" "A" "\x1C" "\x1C" "Unbekannter Fehler, z.B. Programmfehler"
                               "\x1C" "Erreur inconnue, par ex. erreur de logiciel"
                               "\x1C" "Errore sconosciuto, p.es. errore dell'applicativo" "\x1D";
    ASSERT_GE(gepackt.size(), letzte.size());
    EXPECT_EQ(gepackt.substr(gepackt.size() - letzte.size()), letzte);

    // Loading keeps exactly this text.
    EXPECT_TRUE(tabelle.FehlerExistiert(1001));
    // The lookup just before loads the table; after it, Fehlertabelle must hold the very text that
    // Fehlertexte returns.
    EXPECT_EQ(tabelle.Fehlertabelle(), gepackt);
}

// A key "number|kind|field" becomes the first three fields, and an empty part becomes an empty
// field. The rows stay in the order they were added (3101, 2032, 1001), not sorted by number.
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
    // The threadsafe style runs each death statement in a freshly started copy of the test program
    // rather than in a bare fork of this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Fehlertextzeilen zeilen;
    // A key with two parts and a key with four both end the process with a message that names the
    // error-text table.
    EXPECT_DEATH(NeuerFehlertext(zeilen, "3101|A", "de", "fr", "it"), "error-text table");
    EXPECT_DEATH(NeuerFehlertext(zeilen, "3101|A|A:13|x", "de", "fr", "it"), "error-text table");
}

// FehlertexteDaten is the compiled tab-separated text: a header starting "Nummer\t", then one line
// for each of the 204 rows, with six columns each.
TEST_F(Fehlertexte_, CompiledDataHasHeaderAndOneLinePerRow) {
    std::vector<std::string> zeilen = Teile(FehlertexteDaten(), '\n');
    ASSERT_GE(zeilen.size(), 2u);
    EXPECT_EQ(zeilen.front().rfind("Nummer\t", 0), 0u);
    // A newline after the last row leaves Teile with an empty last piece, which is dropped before
    // counting.
    if (zeilen.back().empty()) zeilen.pop_back();
    EXPECT_EQ(zeilen.size(), 205u);
    for (std::size_t i = 0; i < zeilen.size(); ++i)
        EXPECT_EQ(Teile(zeilen[i], '\t').size(), 6u) << "line " << i + 1;
}

}  // namespace
}  // namespace orvalis
