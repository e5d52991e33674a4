// Statements kept per connection: the same text used again, used twice at the
// same time, or used after the schema changed gives what a fresh statement
// gives, errors included; and nothing kept holds the file.
#include <gtest/gtest.h>

#include <string>

#include "platform/db/dao.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;
using testutil::ErrorOf;

class DbStmtCache : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().Reset();
        dbfix::DbBuilder b;
        b.Table("tblListe")
            .Col("Nr", "LONG")
            .Col("Text", "TEXT(50)")
            .Index("PrimaryKey", {"Nr"}, true)
            .Row({Variant(int32_t(1)), Variant("eins")})
            .Row({Variant(int32_t(2)), Variant("zwei")});
        b.Write(path_);
    }
    void TearDown() override { Engine().Reset(); }
    dbfix::TempDir dir_;
    std::string path_ = dir_ / "liste.mdb";
};

const char* const kSuche = "SELECT * FROM tblListe WHERE Nr = ?";

TEST_F(DbStmtCache, TheSameQueryNestedAndRepeatedGivesItsOwnRows) {
    Database d = Engine().OpenDatabase(path_);
    Recordset outer = d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(1))});
    for (int round = 0; round < 3; ++round) {
        Recordset inner = d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(2))});
        ASSERT_EQ(inner.RecordCount(), 1);
        inner.Edit();
        inner.Fields("Text") = Variant("zwei " + std::to_string(round));
        inner.Update();
        EXPECT_EQ(inner.Fields("Text").Value().AsString(), "zwei " + std::to_string(round));
        inner.Close();
        Recordset none = d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(7))});
        EXPECT_EQ(none.RecordCount(), 0);
        none.AddNew();
        none.Fields("Nr") = Variant(int32_t(10 + round));
        none.Update();
    }
    EXPECT_EQ(outer.Fields("Text").Value().AsString(), "eins");
    // Too few values for the same text still fails as before.
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(kSuche, dbOpenDynaset); }), 3061);
    outer.Close();
    // Another connection of the program writes meanwhile: nothing kept blocks it.
    Database other = Engine().OpenDatabase(path_);
    other.Execute("DELETE FROM tblListe WHERE Nr >= 10");
    EXPECT_EQ(d.OpenRecordset("SELECT Nr FROM tblListe", dbOpenSnapshot).RecordCount(), 2);
}

TEST_F(DbStmtCache, ASchemaChangeIsSeenByTheSameText) {
    Database d = Engine().OpenDatabase(path_);
    EXPECT_EQ(d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(1))}).FieldCount(), 2);
    d.Execute("DROP TABLE tblListe");
    EXPECT_EQ(ErrorOf([&] { d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(1))}); }), errNoSuchTable);
    d.Execute("CREATE TABLE tblListe (Nr LONG, Text TEXT(50), Mehr TEXT(10))");
    d.Execute("INSERT INTO tblListe (Nr, Text, Mehr) VALUES (1, 'neu', 'x')");
    Recordset rs = d.OpenRecordset(kSuche, dbOpenDynaset, {Variant(int32_t(1))});
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.Fields("Mehr").Value().AsString(), "x");
    d.Close();
    // The file is whole and plain after the close.
    Database again = Engine().OpenDatabase(path_);
    EXPECT_EQ(again.OpenRecordset("tblListe").RecordCount(), 1);
}

}  // namespace
