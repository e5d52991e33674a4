// Filling a new database in bulk (TableFiller), as the conversion of a
// database from Windows does, and the binary columns such a database brings:
// bytes stay bytes, whatever they look like.
#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "platform/db/dbadmin.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;
using testutil::ErrorOf;

class DbFill : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override { Engine().Reset(); }
    dbfix::TempDir dir_;
};

TEST_F(DbFill, RowsGoInConvertedToTheColumnsTypes) {
    Database d = CreateDatabase(dir_ / "neu.mdb");
    // The table creation and both fills run in one transaction, committed only after the refused
    // rows and the refused fillers below.
    d.Execute("BEGIN");
    // TEXT(5) allows five characters, BYTE holds 0 to 255, and Roh is fixed at four bytes; the
    // rows below probe each of these limits.
    d.Execute("CREATE TABLE [Umsätze] ([Nr] COUNTER, [Text] TEXT(5), [Ja] YESNO, [Betrag] CURRENCY, "
              "[Wann] DATETIME, [Klein] BYTE, [Bild] LONGBINARY, [Roh] BINARY(4))");
    {
        // The table is named in lower case here, yet the filler finds "Umsätze". The order of the
        // column names is the order of the values in each Add.
        TableFiller f(d, "umsätze", {"Nr", "Text", "Ja", "Betrag", "Wann", "Klein", "Bild", "Roh"});
        // "Zwölf" is five characters but six bytes in UTF-8, and it fits TEXT(5), so the limit
        // counts characters. "sechs!" has six characters and is refused below.
        f.Add({Variant(int32_t(1)), Variant("Zwölf"), Variant(true), Variant(1995.5), Variant("0632-01-01 00:00:00"),
               Variant(int16_t(255)), Variant(std::string("123", 3)), Variant(std::string("\0\1\2\3", 4))});
        // An empty string for the LONGBINARY column stays an empty value, not a null, as the
        // second row read back shows.
        f.Add({Variant(int32_t(2)), Variant(kNull), Variant(false), Variant(kNull), Variant(kNull), Variant(kNull),
               Variant(std::string()), Variant(kNull)});
        // Values the columns refuse, as an Update refuses them.
        EXPECT_EQ(ErrorOf([&] { f.Add({Variant(int32_t(3)), Variant("sechs!"), Variant(true), Variant(kNull),
                                       Variant(kNull), Variant(kNull), Variant(kNull), Variant(kNull)}); }),
                  errFieldTooSmall);
        // 256 is one past what BYTE holds, so this raises an overflow where 255 in the first row
        // went in.
        EXPECT_EQ(ErrorOf([&] { f.Add({Variant(int32_t(3)), Variant(kNull), Variant(true), Variant(kNull),
                                       Variant(kNull), Variant(int16_t(256)), Variant(kNull), Variant(kNull)}); }),
                  plat::errOverflow);
        // One value for eight columns is refused outright.
        EXPECT_EQ(ErrorOf([&] { f.Add({Variant(int32_t(3))}); }), errInvalidArgument);
    }
    // A filler is checked when it is built: an unknown table or an unknown column raises before
    // any Add.
    EXPECT_EQ(ErrorOf([&] { TableFiller f(d, "fehlt", {"a"}); }), errNoSuchTable);
    EXPECT_EQ(ErrorOf([&] { TableFiller f(d, "Umsätze", {"fehlt"}); }), errItemNotFound);
    d.Execute("COMMIT");
    d.Close();

    // Reopening the closed file shows that the committed rows reached the disk.
    d = Engine().OpenDatabase(dir_ / "neu.mdb");
    Recordset rs = d.OpenRecordset("SELECT * FROM [Umsätze] ORDER BY Nr");
    // Two rows, so none of the refused Adds left a row behind.
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Fields("Text").Value(), Variant("Zwölf"));
    EXPECT_EQ(rs.Fields("Ja").Value(), Variant(true));
    EXPECT_EQ(rs.Fields("Betrag").Value(), Variant(1995.5));
    EXPECT_EQ(rs.Fields("Wann").Value(), Variant("0632-01-01 00:00:00"));
    EXPECT_EQ(rs.Fields("Klein").Value(), Variant(int16_t(255)));
    // Both binary columns keep their declared types and Roh its declared size. The value checks
    // below then show the content is untouched.
    EXPECT_EQ(rs.Fields("Bild").Type(), dbLongBinary);
    EXPECT_EQ(rs.Fields("Roh").Type(), dbBinary);
    EXPECT_EQ(rs.Fields("Roh").Size(), 4);
    // Bytes that look like a number stay bytes.
    EXPECT_EQ(rs.Fields("Bild").Value(), Variant(std::string("123", 3)));
    // The length 4 is passed explicitly, so the leading zero byte is part of the value and must
    // come back in full.
    EXPECT_EQ(rs.Fields("Roh").Value(), Variant(std::string("\0\1\2\3", 4)));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("Ja").Value(), Variant(false));
    EXPECT_TRUE(rs.Fields("Text").Value().IsNull());
    EXPECT_EQ(rs.Fields("Bild").Value(), Variant(std::string()));
    EXPECT_TRUE(rs.Fields("Roh").Value().IsNull());
}

TEST_F(DbFill, BinaryColumnsKeepTheirBytesThroughAnUpdate) {
    dbfix::DbBuilder b;
    // The single row gives only Nr; Bild and Roh start without a value.
    b.Table("t").Col("Nr", "LONG").Col("Bild", "OLEOBJECT").Col("Roh", "VARBINARY(3)").Row({Variant(int32_t(1))});
    b.Write(dir_ / "b.mdb");
    Database d = Engine().OpenDatabase(dir_ / "b.mdb");
    Recordset rs = d.OpenRecordset("SELECT * FROM t", dbOpenDynaset);
    rs.Edit();
    // Four bytes that read as digits are stored as bytes, with no conversion to a number.
    rs.Fields("Bild") = Variant(std::string("0042", 4));
    // Four bytes do not fit VARBINARY(3); a plain integer is not turned into bytes either.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Roh") = Variant(std::string("abcd")); }), errFieldTooSmall);
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Roh") = Variant(int32_t(5)); }), errConversion);
    // Exactly three bytes, the column's limit, with an embedded zero kept by the explicit length.
    rs.Fields("Roh") = Variant(std::string("\xff\0a", 3));
    rs.Update();
    // A fresh snapshot taken after Update reads what was stored, not what the edit buffer held.
    Recordset again = d.OpenRecordset("SELECT * FROM t", dbOpenSnapshot);
    EXPECT_EQ(again.Fields("Bild").Value(), Variant(std::string("0042", 4)));
    EXPECT_EQ(again.Fields("Roh").Value(), Variant(std::string("\xff\0a", 3)));
}

}  // namespace
