// Seed inputs of the chapter reader: chapters made by the chapter writer, a
// container of them, and the damaged forms it must refuse.
#include "harness.h"
#include "support/vzk_chapters.h"

// Compresses one chapter description and copies of it into seeds, then builds the damaged forms
// from the same chapter. Several of them reuse its compressed bytes, so each damage sits on an
// input that is otherwise valid.
std::vector<fuzz::Seed> fuzz::Seeds() {
    vzk::Kapitel k;  // chapter 241 of 2012 in German
    k.Z = "Ausgabe 2012";
    k.H = {{111, 1, {{0, 0, 0, 0, {}}, {100, 0, 0, 0, {{0, "", 1}}}, {101, 100199, 1, 1, {{1, "G", 35}, {2, "G", 0}}}}},
           {112, 0, {{100, 0, 0, 1, {}}, {110, 0, 0, 0, {{1, "", 12}}}}}};
    // Each copy of k differs from it in one field: language 2, a T with accented letters, added
    // texts, or indented set.
    vzk::Kapitel fr = k;
    fr.language = 2;
    fr.T = "Béton coulé sur place";
    vzk::Kapitel texte = k;
    texte.texts = "Allgemeine Bestimmungen";
    vzk::Kapitel eingerueckt = k;
    eingerueckt.indented = true;

    std::vector<Seed> out;
    // The compressed chapter is kept, since the container seeds below cut it and change its length
    // field.
    const std::string roh = vzk::Compress(k);
    out.push_back({"kapitel", roh});
    out.push_back({"franzoesisch", vzk::Compress(fr)});
    out.push_back({"texte", vzk::Compress(texte)});
    out.push_back({"eingerueckt", vzk::Compress(eingerueckt)});
    out.push_back({"ohne-woerterbuch", vzk::Compress(k, {})});
    out.push_back({"container", vzk::Container({k, fr, texte})});
    // The same chapter twice, so both entries carry the same chapter, year and language.
    out.push_back({"doppelter-schluessel", vzk::Container({k, k})});

    // Damaged forms.
    out.push_back({"signatur", vzk::Compress(k, vzk::StandardPhrases(), {"CF12"})});
    out.push_back({"kopf-keine-zahl", vzk::Compress(k, vzk::StandardPhrases(), {"CF11", {}, {}, {}, "0000x0000"})});
    out.push_back({"code-0", vzk::Compress(k, {{0, "x"}, {1, "<U N=\""}})});
    out.push_back({"code-40", vzk::Compress(k, {{40, "x"}, {1, "<U N=\""}})});
    out.push_back({"in-phrase-abgeschnitten", vzk::CutInPhrase(k)});
    // The second entry is roh cut to half its length, and the next seed sets its first entry's
    // length field to all zeros.
    out.push_back({"eintrag-ueber-das-ende", vzk::Container({roh, roh.substr(0, roh.size() / 2)})});
    out.push_back({"eintrag-laenge-0", vzk::Container({vzk::WithLengthField(roh, "000000000"), roh})});
    out.push_back({"verschachtelt", vzk::Nested(241, 2012, 1, 3000)});
    // A small bomb: 9000 characters referenced 8000 times, past the bound.
    out.push_back({"bombe", vzk::Raw(vzk::HeaderChars(241, 2012, 1, 0, 999999999),
                                     "\x01" + std::string(9000, 'x') + "\n",
                                     "<Kapitel N=\"241\">" + std::string(8000, '\x01'))});
    return out;
}
