// Bookmarks of recordsets: the current row's bookmark, the move to the row of
// one, and the row last changed or added, on dynasets, snapshots and tables.
#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;
using testutil::ErrorOf;

// Each test starts from a fresh engine and a database whose tblListe holds five rows: Art "N", Nr
// 1 to 5 and Text "t" plus that Nr.
class Bookmarks : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is reset before the file is built, so no connection from an earlier test is
        // still open on it.
        Engine().Reset();
        dbfix::DbBuilder b;
        auto& t = b.Table("tblListe").Col("Art", "TEXT(10)").Col("Nr", "LONG").Col("Text", "TEXT(20)");
        for (int32_t i = 1; i <= 5; ++i) t.Row({Variant("N"), Variant(i), Variant("t" + std::to_string(i))});
        b.Write(path_);
        d_ = Engine().OpenDatabase(path_);
    }
    void TearDown() override {
        // The open handle is swapped for an empty one before the engine is reset, undoing SetUp in
        // reverse order.
        d_ = Database();
        Engine().Reset();
    }
    // Nr is what tells the rows apart: the row built i-th (from 1) has Nr i.
    int32_t Nr(const Recordset& rs) { return rs.Fields("Nr").Value().AsLong(); }
    dbfix::TempDir dir_;
    std::string path_ = dir_ / "b.mdb";
    Database d_;
};

TEST_F(Bookmarks, ABookmarkLeadsBackToItsRowInEveryKindOfRecordset) {
    // A table-type recordset is opened by table name, while the other two kinds take SQL text,
    // hence the choice below.
    for (int type : {dbOpenDynaset, dbOpenSnapshot, dbOpenTable}) {
        SCOPED_TRACE(type);
        Recordset rs = type == dbOpenTable ? d_.OpenRecordset("tblListe", dbOpenTable)
                                           : d_.OpenRecordset("SELECT * FROM tblListe", type);
        std::vector<int64_t> marks;
        // One bookmark is collected per row in visiting order, so marks[i] belongs to the row with
        // Nr i + 1.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) marks.push_back(rs.Bookmark());
        ASSERT_EQ(marks.size(), 5u);
        // The jumps go out of order. For example, marks[3] must bring back Nr 4, and the bookmark
        // read back there must equal the one that was set.
        for (size_t i : {3u, 0u, 4u, 1u}) {
            rs.SetBookmark(marks[i]);
            EXPECT_EQ(Nr(rs), static_cast<int32_t>(i + 1));
            EXPECT_EQ(rs.Bookmark(), marks[i]);
        }
        // A negative value and one far beyond any row must both fail with errNotABookmark rather
        // than land on some row.
        EXPECT_EQ(ErrorOf([&] { rs.SetBookmark(-7); }), errNotABookmark);
        EXPECT_EQ(ErrorOf([&] { rs.SetBookmark(int64_t(1) << 40); }), errNotABookmark);
        // Nothing has been changed or added yet, so LastModified has no row to name.
        EXPECT_EQ(ErrorOf([&] { rs.LastModified(); }), errNoCurrentRecord);
    }
}

TEST_F(Bookmarks, LastModifiedNamesTheRowChangedOrAdded) {
    // Snapshots are left out because this test edits, adds and deletes.
    for (int type : {dbOpenDynaset, dbOpenTable}) {
        SCOPED_TRACE(type);
        Recordset rs = type == dbOpenTable ? d_.OpenRecordset("tblListe", dbOpenTable)
                                           : d_.OpenRecordset("SELECT * FROM tblListe", type);
        rs.MoveFirst();
        rs.MoveNext();
        rs.MoveNext();
        // This is the bookmark of the third row (Nr 3). It is used again after the edit, the add
        // and the delete below.
        const int64_t dritte = rs.Bookmark();
        rs.Edit();
        rs.Fields("Text") = Variant("geaendert");
        rs.Update();
        EXPECT_EQ(rs.LastModified(), dritte);

        rs.MoveFirst();
        rs.AddNew();
        // Nr depends on the recordset type, so each pass adds a row with a value of its own,
        // namely 60 plus the type constant.
        rs.Fields("Nr") = Variant(int32_t(60 + type));
        rs.Update();
        EXPECT_EQ(Nr(rs), 1);   // the row current before AddNew stays current
        // After AddNew and Update, LastModified names the added row even though it did not become
        // current.
        rs.SetBookmark(rs.LastModified());
        EXPECT_EQ(Nr(rs), 60 + type);
        rs.SetBookmark(dritte);
        EXPECT_EQ(rs.Fields("Text").Value().AsString(), "geaendert");

        rs.SetBookmark(dritte);
        // Once the third row is deleted, its bookmark fails with errRecordDeleted, which differs
        // from errNotABookmark for values that never were bookmarks.
        rs.Delete();
        EXPECT_EQ(ErrorOf([&] { rs.SetBookmark(dritte); }), errRecordDeleted);
    }
}

}  // namespace
