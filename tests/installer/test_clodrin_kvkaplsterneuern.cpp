// The renewal of the suite's catalogue lists on fixture databases: the key
// match of both passes, a new issue year, texts with quotes and other case,
// Null values and Null keys, and the failures with what they leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "lodrin4/CLodrin.h"
#include "fake_konverter.h"
#include "installer_test_env.h"
#include "platform/db/dataonly.h"

using lodrin4::CLodrin;
using lodrin4::gKorIni;
using lodrin4::automation::Variant;
using installer_test::InstallerEnv;
using lodrinfix::ChapterRow;
using lodrinfix::Row;

namespace {

const Variant kNull{db::kNull};

class Erneuern : public ::testing::Test {
protected:
    lodrinfix::Installation& Inst() { return env_.Inst(); }
    void Laufen() {
        env_.Write();
        env_.SetUpAsAfterMain();
        env_.Rec().Clear();
        std::make_shared<CLodrin>()->KvKapLstErneuern();
    }
    void NochmalLaufen() { std::make_shared<CLodrin>()->KvKapLstErneuern(); }
    std::vector<Row> Katalogliste() {
        return Inst().Rows(Inst().MasterPath("KvKaplst.mdb"),
                             "SELECT * FROM tblKapliste ORDER BY Art, VKapitel, VSprache, Ausgabejahr");
    }
    std::vector<Row> Kapitelliste() {
        return Inst().Rows(Inst().MasterPath("kapliz.mdb"), "SELECT * FROM tblGesamtKapLst ORDER BY Art, VKapitel, VSprache");
    }
    bool Arbeitskopie() { return std::filesystem::exists(Inst().MasterPath("KvLodrin.mdb")); }
    InstallerEnv env_;
};

TEST_F(Erneuern, AMatchOnAllFiveKeysOverwritesTheCopiedColumnsOnly) {
    Inst()
        .MasterList({{"N", 241, 1, 2011, 2012, "Alt", {{"KapKurzBez", "alt"}, {"fldLevel", int16_t(1)},
                                                          {"fldBemerkung", "meins"}}},
                     {"N", 241, 2, 2011, 2012, "Vieux"},
                     {"N", 300, 1, 2010, 2012, "Bleibt"}})
        .DeliveredList({{"N", 241, 1, 2011, 2012, "Neu", {{"KapKurzBez", "neu"}, {"fldLevel", int16_t(3)},
                                                          {"fldVerbKapNr", int32_t(777)}}}});
    Laufen();
    EXPECT_TRUE(env_.Errors().empty());
    auto l = Katalogliste();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]["KapText"], Variant("Neu"));
    EXPECT_EQ(l[0]["KapKurzBez"], Variant("neu"));
    EXPECT_EQ(l[0]["fldLevel"].AsInteger(), 3);
    EXPECT_EQ(l[0]["fldVerbKapNr"].AsLong(), 777);
    EXPECT_EQ(l[0]["fldBemerkung"], Variant("meins"));   // not a copied column
    EXPECT_EQ(l[1]["KapText"], Variant("Vieux"));         // another language: untouched
    EXPECT_EQ(l[2]["KapText"], Variant("Bleibt"));        // not delivered: untouched
    EXPECT_FALSE(Arbeitskopie());
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST_F(Erneuern, ANewIssueYearIsANewCatalogueRowButTheSameChapterRow) {
    Inst()
        .MasterList({{"N", 241, 1, 2011, 2012, "Ausgabe 2011"}})
        .MasterChapters({{"N", 241, 1, 2011, 2012, "Ausgabe 2011", {{"fldGrpBez", "G alt"}, {"fldInstalliert", true}}}})
        .DeliveredList({{"N", 241, 1, 2012, 2012, "Ausgabe 2012"}})
        .DeliveredChapters({{"N", 241, 1, 2012, 2012, "Ausgabe 2012", {{"fldGrpBez", "G neu"}, {"fldVerbBez", kNull}}}});
    Laufen();
    EXPECT_TRUE(env_.Errors().empty());
    auto l = Katalogliste();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]["Ausgabejahr"].AsInteger(), 2011);
    EXPECT_EQ(l[0]["KapText"], Variant("Ausgabe 2011"));
    EXPECT_EQ(l[1]["Ausgabejahr"].AsInteger(), 2012);
    EXPECT_EQ(l[1]["KapText"], Variant("Ausgabe 2012"));
    EXPECT_EQ(l[1]["fldBemerkung"], Variant(db::kNull));   // an added row: the table's default (none here)
    auto k = Kapitelliste();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0]["Ausgabejahr"].AsInteger(), 2012);
    EXPECT_EQ(k[0]["KapText"], Variant("Ausgabe 2012"));
    EXPECT_EQ(k[0]["fldGrpBez"], Variant("G neu"));
    EXPECT_TRUE(k[0]["fldVerbBez"].IsNull());            // a Null value is copied as Null
    EXPECT_EQ(k[0]["fldInstalliert"].AsInteger(), -1);   // not a copied column
}

TEST_F(Erneuern, TextKeysMatchRegardlessOfCaseAndQuotesAreJustText) {
    Inst()
        .MasterList({{"L'x", 5, 1, 2011, 2012, "Alt"}, {"n", 7, 1, 2011, 2012, "Alt"}})
        .MasterChapters({{"L'x", 5, 1, 2011, 2012, "Alt"}})
        .DeliveredList({{"L'x", 5, 1, 2011, 2012, "Neu"}, {"N", 7, 1, 2011, 2012, "Neu"},
                      {"x' OR 1=1", 5, 1, 2011, 2012, "Dazu"}})
        .DeliveredChapters({{"l'X", 5, 1, 2011, 2012, "Neu"}});
    Laufen();
    EXPECT_TRUE(env_.Errors().empty());
    auto l = Katalogliste();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]["Art"], Variant("L'x"));
    EXPECT_EQ(l[0]["KapText"], Variant("Neu"));
    EXPECT_EQ(l[1]["Art"], Variant("n"));   // the keys of an existing row stay as they were
    EXPECT_EQ(l[1]["KapText"], Variant("Neu"));
    EXPECT_EQ(l[2]["Art"], Variant("x' OR 1=1"));
    auto k = Kapitelliste();
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(k[0]["KapText"], Variant("Neu"));
}

TEST_F(Erneuern, TwoDeliveredRowsWithTheSameKeysApplyInTurn) {
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "erste"}, {"N", 1, 1, 2011, 2012, "zweite"}});
    Laufen();
    auto l = Katalogliste();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]["KapText"], Variant("zweite"));
}

TEST_F(Erneuern, OfTwoMatchingRowsOnlyTheFirstIsUpdated) {
    Inst()
        .MasterList({{"N", 1, 1, 2011, 2012, "eins"}, {"N", 1, 1, 2011, 2012, "zwei"}})
        .DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    Laufen();
    auto l = Inst().Rows(Inst().MasterPath("KvKaplst.mdb"), "SELECT KapText FROM tblKapliste");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0]["KapText"], Variant("neu"));
    EXPECT_EQ(l[1]["KapText"], Variant("zwei"));
}

TEST_F(Erneuern, ARowWithANullKeyIsAddedOnlyOnce) {
    const std::vector<ChapterRow> lieferung{{kNull, 9, 1, 2011, 2012, "ohne Art"}, {"N", kNull, 1, kNull, 2012, "halb"}};
    Inst().DeliveredList(lieferung).DeliveredChapters(lieferung);
    Laufen();
    EXPECT_TRUE(env_.Errors().empty());
    const auto ersteKatalog = Katalogliste();
    const auto ersteKapitel = Kapitelliste();
    EXPECT_EQ(ersteKatalog.size(), 2u);
    EXPECT_EQ(ersteKapitel.size(), 2u);
    NochmalLaufen();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(Katalogliste(), ersteKatalog);
    EXPECT_EQ(Kapitelliste(), ersteKapitel);
}

TEST_F(Erneuern, AnEmptyDeliveredCatalogueListStillRenewsTheChapterList) {
    Inst().MasterList({{"N", 1, 1, 2011, 2012, "alt"}}).DeliveredChapters({{"N", 1, 1, 2011, 2012, "neu"}});
    Laufen();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(Katalogliste()[0]["KapText"], Variant("alt"));
    EXPECT_EQ(Kapitelliste()[0]["KapText"], Variant("neu"));
}

TEST_F(Erneuern, AMissingChapterListEndsAfterTheFirstPass) {
    Inst()
        .MasterChapters(std::nullopt)
        .DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}})
        .DeliveredChapters({{"N", 1, 1, 2011, 2012, "neu"}});
    Laufen();
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 3024 CLodrin : Sub KvKapLstErneuern : Line 170"}));
    ASSERT_EQ(env_.Window().shown.size(), 1u);
    EXPECT_EQ(Katalogliste().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Inst().MasterPath("kapliz.mdb")));
    EXPECT_TRUE(Arbeitskopie());
    EXPECT_TRUE(env_.Ui().boxes.empty());
}

TEST(ErneuernFehler, FailuresBeforeAndDuringThePasses) {
    struct Case {
        std::string name;
        std::function<void(lodrinfix::Installation&)> beschreibung;
        std::string fehler;
        bool arbeitskopie;
    } cases[] = {
        {"no delivery", [](auto& i) { i.WithoutDeliveredList(); }, "ERROR 53 CLodrin : Sub KvKapLstErneuern : Line 20", false},
        {"no catalogue list", [](auto& i) { i.MasterList(std::nullopt); },
         "ERROR 3024 CLodrin : Sub KvKapLstErneuern : Line 50", true},
        {"delivery without its catalogue table", [](auto& i) { i.DeliveredList(std::nullopt); },
         "ERROR 3078 CLodrin : Sub KvKapLstErneuern : Line 60", true},
        {"delivery without its chapter table", [](auto& i) { i.DeliveredChapters(std::nullopt); },
         "ERROR 3078 CLodrin : Sub KvKapLstErneuern : Line 180", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerEnv env;
        c.beschreibung(env.Inst());
        env.Write();
        env.SetUpAsAfterMain();
        env.Rec().Clear();
        std::make_shared<CLodrin>()->KvKapLstErneuern();
        EXPECT_EQ(env.Errors(), (std::vector<std::string>{c.fehler}));
        EXPECT_EQ(std::filesystem::exists(env.Inst().MasterPath("KvLodrin.mdb")), c.arbeitskopie);
    }
}

TEST_F(Erneuern, AFailingRowKeepsTheRowsBeforeIt) {
    // A text too long for the target column fails the second delivered row.
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "gut"},
                        {"N", 2, 1, 2011, 2012, "zu lang", {{"KapKurzBez", std::string(80, 'x')}}},
                        {"N", 3, 1, 2011, 2012, "nie"}});
    Laufen();
    ASSERT_EQ(env_.Errors().size(), 1u);
    EXPECT_NE(env_.Errors()[0].find("Line 110"), std::string::npos) << env_.Errors()[0];
    auto l = Katalogliste();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]["KapText"], Variant("gut"));
    EXPECT_TRUE(Arbeitskopie());
}

TEST_F(Erneuern, ADeliveredReadOnlyListIsCopiedWritable) {
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env_.Write();
    std::filesystem::permissions(Inst().DeliveryPath("KvKaplst.mdb"), std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::group_read);
    // A working copy left by a failed run is replaced.
    std::filesystem::copy_file(Inst().MasterPath("Kapliste.mdb"), Inst().MasterPath("KvLodrin.mdb"));
    env_.SetUpAsAfterMain();
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(Katalogliste().size(), 1u);
    EXPECT_FALSE(Arbeitskopie());
}

TEST_F(Erneuern, AnEmptyMasterDataSettingTouchesNothingAtTheRoot) {
    Inst().Setting("StammPfad", "").DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env_.Write();
    env_.SetUpAsAfterMain();
    EXPECT_EQ(gKorIni().gStammDir(), "");
    env_.Rec().Clear();
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 76 CLodrin : Sub KvKapLstErneuern : Line 20"}));
    EXPECT_FALSE(std::filesystem::exists("/KvLodrin.mdb"));
    EXPECT_FALSE(std::filesystem::exists("/KvKaplst.mdb"));
}

TEST_F(Erneuern, AnEmptyInstallationDirectoryReadsNothingAtTheRoot) {
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env_.Write();
    env_.SetUpAsAfterMain();
    lodrin4::SetzeInstallationsVerzeichnis("");
    env_.Rec().Clear();
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_EQ(env_.Errors(), (std::vector<std::string>{"ERROR 76 CLodrin : Sub KvKapLstErneuern : Line 20"}));
    EXPECT_FALSE(Arbeitskopie());
}

// A working copy that a run killed right after its copy left read-only (the
// delivery's bit, cleared by the step after the copy) is replaced by the next
// renewal like any other.
TEST_F(Erneuern, AReadOnlyWorkingCopyOfAKilledRunIsReplaced) {
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env_.Write();
    std::filesystem::copy_file(Inst().DeliveryPath("KvKaplst.mdb"), Inst().MasterPath("KvLodrin.mdb"));
    std::filesystem::permissions(Inst().MasterPath("KvLodrin.mdb"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    env_.SetUpAsAfterMain();
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_EQ(Katalogliste().size(), 1u);
    EXPECT_FALSE(Arbeitskopie());
}

// The renewal as a lookup per delivered row does it, on the engine directly:
// the reference the renewal must match row for row.
void ErneuernNachschlagend(const std::string& quelle, const std::string& ziel, const std::string& pw,
                           const char* tabelle, const std::vector<const char*>& schluessel,
                           const std::vector<const char*>& spalten) {
    db::Database q = db::Engine().OpenDatabase(quelle, false, true, ";pwd=" + pw);
    db::Database z = db::Engine().OpenDatabase(ziel, false, false, ";pwd=" + pw);
    db::Recordset rs = q.OpenRecordset(std::string("SELECT * FROM ") + tabelle, db::dbOpenSnapshot);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        std::string sql = std::string("SELECT * FROM ") + tabelle + " WHERE ";
        std::vector<Variant> werte;
        for (size_t i = 0; i < schluessel.size(); ++i) {
            const Variant v = rs.Fields(schluessel[i]).Value();
            sql += std::string(i ? " AND " : "") + schluessel[i] + (v.IsNull() ? " IS NULL" : " = ?");
            if (!v.IsNull()) werte.push_back(v);
        }
        db::Recordset t = z.OpenRecordset(sql, db::dbOpenDynaset, werte);
        if (t.RecordCount() > 0) {
            t.Edit();
        } else {
            t.AddNew();
            for (const char* k : schluessel) t.Fields(k) = rs.Fields(k).Value();
        }
        for (const char* c : spalten) t.Fields(c) = rs.Fields(c).Value();
        t.Update();
    }
}

// Keys from a small range, so that delivered rows meet target rows, each
// other and rows added before them: text keys in other case (umlauts too),
// Null keys, rows twice in the target. The result, row for row in the table's
// order, is that of a lookup per delivered row.
TEST_F(Erneuern, TheResultIsThatOfALookupPerDeliveredRow) {
    unsigned x = 12345;
    auto zufall = [&](unsigned n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    const Variant arten[] = {Variant("N"), Variant("n"), Variant("L'x"), Variant("l'X"), Variant("\xC3\x84"),
                             Variant("\xC3\xA4"), Variant(db::kNull)};
    auto zeilen = [&](int anzahl, const char* text, const char* spalte) {
        std::vector<ChapterRow> z;
        for (int i = 0; i < anzahl; ++i) {
            const Variant sprache = zufall(5) == 0 ? Variant(db::kNull) : Variant(int16_t(1 + zufall(2)));
            z.push_back({arten[zufall(7)], int32_t(zufall(4)), sprache, int16_t(2010 + zufall(2)), int16_t(2012),
                         text + std::to_string(i), {{spalte, Variant(text + std::to_string(i % 7))}}});
        }
        return z;
    };
    Inst().MasterList(zeilen(120, "alt", "KapKurzBez")).MasterChapters(zeilen(120, "alt", "fldGrpBez"));
    Inst().DeliveredList(zeilen(160, "neu", "KapKurzBez")).DeliveredChapters(zeilen(160, "neu", "fldGrpBez"));
    env_.Write();
    const std::string katalog = Inst().Root() + "/katalog-ref.mdb", kapitel = Inst().Root() + "/kapitel-ref.mdb";
    std::filesystem::copy_file(Inst().MasterPath("KvKaplst.mdb"), katalog);
    std::filesystem::copy_file(Inst().MasterPath("kapliz.mdb"), kapitel);
    env_.SetUpAsAfterMain();
    ErneuernNachschlagend(Inst().DeliveryPath("KvKaplst.mdb"), katalog, Inst().PasswordText(), "tblKapliste",
                          {"Art", "VKapitel", "VSprache", "Ausgabejahr", "Versionsjahr"},
                          {"KapText", "KapKurzBez", "fldKGJahr", "fldKalkArt", "fldBenutzerKat", "fldLevel",
                           "fldVerVerbSchni", "fldVerPosBeschr", "fldVerbKapNr", "fldLenLiefPos"});
    ErneuernNachschlagend(Inst().DeliveryPath("KvKaplst.mdb"), kapitel, Inst().PasswordText(), "tblGesamtKapLst",
                          {"Art", "VKapitel", "VSprache", "Versionsjahr"},
                          {"Ausgabejahr", "KapText", "fldGrpBez", "fldVerbBez"});
    env_.Rec().Clear();
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_TRUE(env_.Errors().empty());
    const auto erwartetKatalog = Inst().Rows(katalog, "SELECT * FROM tblKapliste");
    const auto erwartetKapitel = Inst().Rows(kapitel, "SELECT * FROM tblGesamtKapLst");
    EXPECT_GT(erwartetKatalog.size(), 120u);   // rows were added ...
    EXPECT_LT(erwartetKatalog.size(), 280u);   // ... and rows were found
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("KvKaplst.mdb"), "SELECT * FROM tblKapliste"), erwartetKatalog);
    EXPECT_EQ(Inst().Rows(Inst().MasterPath("kapliz.mdb"), "SELECT * FROM tblGesamtKapLst"), erwartetKapitel);
}

// A lookup per delivered row reads the whole target table each time (the
// lists carry no index on their keys), so the renewal's work would grow with
// the square of the rows. Counted in the engine's steps, four times the rows
// must cost about four times the work.
TEST(ErneuernAufwand, TheEnginesWorkGrowsWithTheRowsNotWithTheirSquare) {
    auto arbeit = [](int n) {
        InstallerEnv env;
        std::vector<ChapterRow> stamm, lieferung;
        for (int i = 0; i < n; ++i) {
            stamm.push_back({"N", int32_t(i), int16_t(1), int16_t(2011), int16_t(2012), "alt"});
            // half the delivery matches target rows, half is new
            lieferung.push_back({"N", int32_t(i % 2 ? i : n + i), int16_t(1), int16_t(2011), int16_t(2012), "neu"});
        }
        env.Inst().MasterList(stamm).MasterChapters(stamm).DeliveredList(lieferung).DeliveredChapters(lieferung);
        env.Write();
        env.SetUpAsAfterMain();
        const uint64_t vorher = db::StepsTaken();
        std::make_shared<CLodrin>()->KvKapLstErneuern();
        EXPECT_TRUE(env.Errors().empty());
        EXPECT_EQ(env.Inst().Rows(env.Inst().MasterPath("kapliz.mdb"), "SELECT * FROM tblGesamtKapLst").size(),
                  size_t(n + n / 2));
        return static_cast<double>(db::StepsTaken() - vorher);
    };
    const double klein = arbeit(300), gross = arbeit(1200);
    EXPECT_LT(gross / klein, 6.0) << klein << " steps for 300 rows, " << gross << " for 1200";
}

}  // namespace

// A delivered list from Windows is converted as the working copy in the
// master-data folder, and the conversion keeps its original beside it: that
// original, under the name the conversion gave it, goes with the working copy
// at the end of a renewal. The originals of the user's beside it (of the
// suite's own lists, converted with Kv4_1dbc, or kept by hand) stay, whether
// the renewal converted anything or not.
TEST_F(Erneuern, OnlyTheOriginalThatTheWorkingCopysConversionKeptGoes) {
    Inst().DeliveredList({{"N", 1, 1, 2011, 2012, "neu"}});
    env_.Write();
    const std::vector<std::string> bleiben{"KvLodrin.mdb.jet", "kvlodrin.MDB.17.JET", "KvKaplst.mdb.jet",
                                           "KvLodrin.mdb.x.jet", "KvLodrin.mdbjet"};
    for (const auto& n : bleiben) testutil::WriteBytes(Inst().MasterPath(n), "Standard Jet DB " + n);
    env_.SetUpAsAfterMain();
    auto unberuehrt = [&] {
        for (const auto& n : bleiben)
            EXPECT_EQ(testutil::ReadBytes(Inst().MasterPath(n)), "Standard Jet DB " + n) << n;
    };

    // A delivered list of this engine: nothing is converted, nothing goes.
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_TRUE(env_.Errors().empty());
    EXPECT_FALSE(Arbeitskopie());
    unberuehrt();

    // One to convert: its original is kept as "KvLodrin.mdb.2.jet" (the name
    // with ".jet" is the user's), and that one goes.
    installer_test::FakeKonverter::SetzeVersion(Inst().DeliveryPath("KvKaplst.mdb"), "0.5");
    installer_test::DefineFake();
    installer_test::FakeKonverter::Protokoll protokoll;
    automation::RegisterComponent(lodrin4::kKonverterProgId, [&] {
        return std::make_shared<installer_test::FakeKonverter>(installer_test::FakeKonverter::Art::Behaelt, protokoll);
    });
    std::make_shared<CLodrin>()->KvKapLstErneuern();
    EXPECT_TRUE(env_.Errors().empty()) << env_.Errors()[0];
    EXPECT_EQ(protokoll.aufrufe.back(), "Datenbankwandeln " + Inst().MasterPath() + "\\KvLodrin.mdb True");
    EXPECT_FALSE(Arbeitskopie());
    EXPECT_FALSE(std::filesystem::exists(Inst().MasterPath("KvLodrin.mdb.2.jet")));
    unberuehrt();
    EXPECT_EQ(Katalogliste().size(), 1u);
}
