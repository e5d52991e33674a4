// Names a Jet database may hold that meet the engine's own: tables whose
// index names meet in the engine's naming are converted with every index
// working; a table of a name the engine keeps for itself is refused with a
// reason that names it, and the original stays as it was.
#include <gtest/gtest.h>

#include "components/dbconv/Wandlung.h"
#include "platform/db/dao.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

using db::Variant;
using dbconv::Ergebnis;

namespace {

const std::string kPasswort = "Kv4pw";

// A source of the tables given, each with the columns k (Long) and b (text)
// and the rows (k, b) = (1, "<table> 1"), (2, "<table> 2"); the indexes are
// unique on k.
class NamenQuelle : public dbconv::JetQuelle {
public:
    explicit NamenQuelle(const std::vector<std::pair<std::string, std::vector<dbconv::JetIndex>>>& tabellen) {
        for (const auto& [name, indexe] : tabellen) {
            dbconv::JetTabelle t;
            t.name = name;
            t.spalten = {{"k", dbconv::Spaltentyp::Long, 0}, {"b", dbconv::Spaltentyp::Text, 30}};
            t.indexe = indexe;
            t.zeilen = 2;
            tabellen_.push_back(t);
        }
    }
    std::string Format() const override { return "Jet 4"; }
    const std::vector<dbconv::JetTabelle>& Tabellen() const override { return tabellen_; }
    int64_t Zeilen(size_t i, const std::function<void(const std::vector<Variant>&)>& zeile) override {
        for (int32_t k = 1; k <= 2; ++k) zeile({Variant(k), Variant(tabellen_[i].name + " " + std::to_string(k))});
        return 2;
    }

private:
    std::vector<dbconv::JetTabelle> tabellen_;
};

class WandlungNamen : public ::testing::Test {
protected:
    void SetUp() override {
        db::Engine().Reset();
        pfad_ = jetfix::CopyInto("DateTestDatabase.mdb", ordner_.path(), "x.mdb");
        ASSERT_FALSE(pfad_.empty());
    }
    void TearDown() override { db::Engine().Reset(); }
    Ergebnis Wandle(const NamenQuelle& q) {
        return dbconv::WandleDatenbank(pfad_, kPasswort,
                                       [&](const std::string&) { return std::make_unique<NamenQuelle>(q); });
    }
    // The row the index of the table finds for k; "" for none.
    std::string Finde(const std::string& tabelle, const std::string& index, int32_t k) {
        db::Database d = db::Engine().OpenDatabase(pfad_, false, true, ";pwd=" + kPasswort);
        db::Recordset rs = d.OpenRecordset("[" + tabelle + "]", db::dbOpenTable);
        rs.SetIndex(index);
        rs.Seek("=", {Variant(k)});
        return rs.NoMatch() ? "" : rs.Fields("b").Value().AsString();
    }
    testutil::TempFolder ordner_;
    std::string pfad_;
};

TEST_F(WandlungNamen, IndexNamesThatMeetAreConverted) {
    const dbconv::JetIndex pk{"PrimaryKey", {"k"}, true};
    const NamenQuelle q({{"A:B", {{"X", {"k"}, false}}},
                         {"A", {{"B:X", {"k"}, false}}},
                         {"T", {pk}},
                         {"T:PrimaryKey", {pk}}});
    const Ergebnis e = Wandle(q);
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.number << " " << e.fehler.description;
    EXPECT_EQ(Finde("A:B", "X", 2), "A:B 2");
    EXPECT_EQ(Finde("A", "B:X", 2), "A 2");
    EXPECT_EQ(Finde("T", "PrimaryKey", 1), "T 1");
    EXPECT_EQ(Finde("T:PrimaryKey", "PrimaryKey", 2), "T:PrimaryKey 2");
    // The keys hold: a duplicate in either table is refused.
    db::Database d = db::Engine().OpenDatabase(pfad_, false, false, ";pwd=" + kPasswort);
    for (const char* tabelle : {"A", "A:B", "T", "T:PrimaryKey"}) {
        int32_t nummer = 0;
        try {
            d.Execute(std::string("INSERT INTO [") + tabelle + "] (k, b) VALUES (1, 'noch')");
        } catch (const plat::RtError& x) {
            nummer = x.number;
        }
        EXPECT_EQ(nummer, db::errDuplicateKey) << tabelle;
    }
}

TEST_F(WandlungNamen, ATableOfANameTheEngineKeepsIsRefusedNamingIt) {
    for (const char* name : {"lodrin_engine", "sqlite_data"}) {
        SCOPED_TRACE(name);
        const std::string vorher = testutil::ReadBytes(pfad_);
        const Ergebnis e = Wandle(NamenQuelle({{"Vorher", {}}, {name, {}}}));
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        EXPECT_EQ(e.fehler.number, db::errReservedName);
        EXPECT_EQ(e.fehler.description,
                  std::string("'") + name + "' is not a valid name: the database engine keeps it for itself.");
        EXPECT_EQ(testutil::ReadBytes(pfad_), vorher);
        EXPECT_EQ(testutil::Listing(ordner_.path()), (std::vector<std::string>{"x.mdb"}));
    }
}

}  // namespace
