// What the reader makes of a table, on copies of the ACE test database altered
// where Access itself would write otherwise (jet_patch.h): a row count that
// fell behind the rows loses none of them; a complex column (attachments,
// several values, a memo's versions), a Date/Time Extended column and a
// calculated column whose result cannot be read are refused naming the
// column; a calculated column comes out in its result's type; every primary key and unique index is carried over,
// also one libmdb does not match, or the file is refused naming it; and
// libmdb's warnings on a good file stay off the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "components/dbconv/Wandlung.h"
#include "../jet_patch.h"
#include "platform/db/dao.h"
#include "support/jet_fixtures.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using dbconv::Ergebnis;

namespace {

const std::string kPasswort = "Kv4pw";
const std::string kTabelle = "Asset Items";

class Quelle : public ::testing::Test {
protected:
    void SetUp() override {
        db::Engine().Reset();
        pfad_ = jetfix::CopyInto("ASampleDatabase.accdb", dir_.path(), "liste.accdb");
        ASSERT_FALSE(pfad_.empty());
        teile_ = jetpatch::PartsOf(pfad_, kTabelle);
    }
    void TearDown() override { db::Engine().Reset(); }
    // Converts the copy; on a failure the copy stays as it was and alone.
    Ergebnis Wandle() {
        const std::string vorher = testutil::ReadBytes(pfad_);
        const Ergebnis e = dbconv::WandleDatenbank(pfad_, kPasswort);
        if (e.art == Ergebnis::Art::Fehlgeschlagen) {
            EXPECT_EQ(testutil::ReadBytes(pfad_), vorher);
            EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"liste.accdb"}));
        }
        return e;
    }
    db::Database Oeffne() { return db::Engine().OpenDatabase(pfad_, false, true, ";pwd=" + kPasswort); }
    int32_t Anzahl() {
        db::Database d = Oeffne();
        return d.OpenRecordset("SELECT COUNT(*) AS n FROM [Asset Items]", db::dbOpenSnapshot).Fields("n").Value().AsLong();
    }
    void Erweitert(const std::string& spalte, uint8_t flags) {
        const size_t wo = teile_.columns.at(spalte) + 16;
        jetpatch::WriteBytesAt(pfad_, wo, std::string(1, static_cast<char>(jetpatch::Byte(pfad_, wo) | flags)));
    }
    void OhneWerte(const std::string& spalte) {
        for (const auto& [wo, bit] : jetpatch::NullBits(pfad_, kTabelle, spalte))
            jetpatch::WriteBytesAt(pfad_, wo, std::string(1, static_cast<char>(jetpatch::Byte(pfad_, wo) & ~bit)));
    }
    testutil::TempFolder dir_;
    std::string pfad_;
    jetpatch::TableParts teile_;
};

TEST_F(Quelle, ARowCountThatFellBehindLosesNoRowAndOneAheadIsARefusal) {
    jetpatch::Set32(pfad_, teile_.rowCount, 60);
    Ergebnis e = Wandle();
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    EXPECT_EQ(Anzahl(), 65);

    db::Engine().Reset();
    fs::remove(pfad_);
    fs::rename(pfad_ + ".jet", pfad_);
    jetpatch::Set32(pfad_, teile_.rowCount, 70);
    e = Wandle();
    EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
    EXPECT_EQ(e.fehler.number, 3343);
    EXPECT_EQ(e.fehler.description, "table 'Asset Items': 65 of its 70 rows could be read");
}

// A complex column, and a Date/Time Extended column (type 20, ACE 2019 and
// later), which has no counterpart here.
TEST_F(Quelle, AComplexOrDateTimeExtendedColumnIsRefusedNamingIt) {
    const struct {
        char typ;
        const char* grund;
    } faelle[] = {
        {'\x12', "column 'Warranty' of table 'Asset Items' holds attachments, several values or the versions of a "
                 "memo (a complex column), which cannot be carried over"},
        {'\x14', "column 'Warranty' of table 'Asset Items' has a type (20) that cannot be converted"},
    };
    const std::string ganz = testutil::ReadBytes(pfad_);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.grund);
        testutil::WriteBytes(pfad_, ganz);
        jetpatch::WriteBytesAt(pfad_, teile_.columns.at("Warranty"), std::string(1, f.typ));
        const Ergebnis e = Wandle();
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        EXPECT_EQ(e.fehler.number, 3421);
        EXPECT_EQ(e.fehler.description, f.grund);
    }
}

// Calculated columns: their result type is a property of the column. The
// copy's columns carry a property of that form ("ColumnOrder", a 16-bit
// number), renamed to it.
TEST_F(Quelle, ACalculatedColumnComesOutInItsResultsType) {
    jetpatch::SetColumnProperty(pfad_, "Owner", "ColumnOrder", 1);          // Yes/No
    jetpatch::SetColumnProperty(pfad_, "Description", "ColumnOrder", 10);   // text
    jetpatch::RenameProperty(pfad_, "ColumnOrder", "ResultType");   // Make 4 long, Model 5 currency
    for (const char* s : {"Owner", "Make", "Model"}) {
        Erweitert(s, 0xC0);
        OhneWerte(s);
    }
    const Ergebnis e = Wandle();
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    db::Database d = Oeffne();
    db::Recordset rs = d.OpenRecordset("[Asset Items]", db::dbOpenTable);
    EXPECT_EQ(rs.Fields("Owner").Type(), db::dbBoolean);
    EXPECT_EQ(rs.Fields("Make").Type(), db::dbLong);
    EXPECT_EQ(rs.Fields("Model").Type(), db::dbCurrency);
    EXPECT_EQ(rs.Fields("Description").Type(), db::dbText);
    int zeilen = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++zeilen) {
        EXPECT_TRUE(rs.Fields("Owner").Value().IsNull());
        EXPECT_TRUE(rs.Fields("Model").Value().IsNull());
        EXPECT_FALSE(rs.Fields("Description").Value().IsNull());
    }
    EXPECT_EQ(zeilen, 65);
}

// A calculated column of a decimal result (a rate times hours) keeps the
// decimal in its stored value; it is carried as a decimal column is, as the
// double nearest it. The copy's rows get such values in the place of their
// texts from "Asset Category" to "Serial No".
TEST_F(Quelle, ACalculatedDecimalIsCarriedAsADecimalColumnIs) {
    jetpatch::SetColumnProperty(pfad_, "Asset Category", "ColumnOrder", 16);
    jetpatch::RenameProperty(pfad_, "ColumnOrder", "ResultType");
    Erweitert("Asset Category", 0xC0);
    const auto werte = jetpatch::WidenValues(pfad_, kTabelle, "Asset Category", "Serial No");
    ASSERT_EQ(werte.size(), 65u);
    std::vector<double> erwartet;
    for (size_t i = 0; i < werte.size(); ++i) {
        // Row i: (i + 1) * 12.3456, every third negative; the result after a head of 16 bytes and its length.
        const uint64_t betrag = 123456 * (i + 1);
        std::string wert(16, '\x5a');
        wert += std::string{16, 0, 0, 0, 14, 0, 4, static_cast<char>(i % 3 == 0 ? 0x80 : 0)} + std::string(4, '\0');
        for (int k = 0; k < 8; ++k) wert.push_back(static_cast<char>(betrag >> (8 * k)));
        ASSERT_GE(werte[i].second, wert.size());
        jetpatch::WriteBytesAt(pfad_, werte[i].first, wert);
        erwartet.push_back((i % 3 == 0 ? -1.0 : 1.0) * 12.3456 * static_cast<double>(i + 1));
    }
    const Ergebnis e = Wandle();
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    db::Database d = Oeffne();
    db::Recordset rs = d.OpenRecordset("SELECT * FROM [Asset Items] ORDER BY [Asset No]", db::dbOpenSnapshot);
    EXPECT_EQ(rs.Fields("Asset Category").Type(), db::dbDouble);
    std::vector<double> gelesen;
    for (; !rs.Eof(); rs.MoveNext()) {
        gelesen.push_back(rs.Fields("Asset Category").Value().AsDouble());
        EXPECT_EQ(rs.Fields("Serial No").Value(), db::Variant(""));
    }
    ASSERT_EQ(gelesen.size(), erwartet.size());
    for (size_t i = 0; i < gelesen.size(); ++i) EXPECT_DOUBLE_EQ(gelesen[i], erwartet[i]) << i;
}

// A calculated text keeps the size it was declared with: its stored size
// counts the head and tail of the result besides (120 characters: 263 bytes).
TEST_F(Quelle, ACalculatedTextKeepsItsSize) {
    jetpatch::SetColumnProperty(pfad_, "Owner", "ColumnOrder", 10);
    jetpatch::RenameProperty(pfad_, "ColumnOrder", "ResultType");
    Erweitert("Owner", 0xC0);
    OhneWerte("Owner");
    jetpatch::Set16(pfad_, teile_.columns.at("Owner") + 23, 120 * 2 + 23);
    const Ergebnis e = Wandle();
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    db::Database d = Oeffne();
    db::Recordset rs = d.OpenRecordset("[Asset Items]", db::dbOpenTable);
    EXPECT_EQ(rs.Fields("Owner").Type(), db::dbText);
    EXPECT_EQ(rs.Fields("Owner").Size(), 120);
    EXPECT_EQ(rs.Fields("Description").Size(), 40);
}

TEST_F(Quelle, ACalculatedColumnWhoseResultCannotBeReadIsRefusedNamingIt) {
    struct Fall {
        const char* spalte;
        bool umbenannt;
        int32_t nummer;
        const char* grund;
    } const faelle[] = {
        // Its stored values are plain text, not results: none can be read as one.
        {"Description", true, 3343, "a value of calculated column 'Description' of table 'Asset Items' cannot be read"},
        {"Make", false, 3421, "the result type of calculated column 'Make' of table 'Asset Items' cannot be read"},
        {"Serial No", true, 3421,
         "calculated column 'Serial No' of table 'Asset Items' has a type (0) that cannot be converted"},
    };
    const std::string ganz = testutil::ReadBytes(pfad_);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.spalte);
        testutil::WriteBytes(pfad_, ganz);
        if (f.umbenannt) {
            jetpatch::SetColumnProperty(pfad_, "Description", "ColumnOrder", 10);
            jetpatch::RenameProperty(pfad_, "ColumnOrder", "ResultType");
        }
        Erweitert(f.spalte, 0xC0);
        const Ergebnis e = Wandle();
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        EXPECT_EQ(e.fehler.number, f.nummer);
        EXPECT_EQ(e.fehler.description, f.grund);
    }
}

TEST_F(Quelle, APrimaryKeyLibmdbDoesNotMatchIsCarriedOver) {
    // The index's own number no longer that of its data: libmdb says "can't
    // find index #0" and leaves the key out; the file names its data by number.
    jetpatch::Set32(pfad_, teile_.indexes.at(0) + 4, 7);
    const Ergebnis e = Wandle();
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    db::Database d = Oeffne();
    db::Recordset rs = d.OpenRecordset("[Asset Items]", db::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    rs.Seek("=", {db::Variant("30050")});
    EXPECT_FALSE(rs.NoMatch());
    rs.Close();
    d.Close();
    // A second row of the same key is refused.
    db::Database w = db::Engine().OpenDatabase(pfad_, false, false, ";pwd=" + kPasswort);
    db::Recordset n = w.OpenRecordset("[Asset Items]", db::dbOpenTable);
    n.AddNew();
    n.Fields("Asset No") = db::Variant("30050");
    bool doppelt = false;
    try {
        n.Update();
    } catch (const plat::RtError& x) {
        doppelt = x.number == db::errDuplicateKey;
    }
    EXPECT_TRUE(doppelt);
}

TEST_F(Quelle, AnIndexThatCannotBeMadeOutIsRefusedNamingIt) {
    struct Fall {
        const char* was;
        size_t wo;
        uint16_t wert;
        const char* grund;
    } const faelle[] = {
        {"its data's number beyond the data", teile_.indexes.at(0) + 8, 9,
         "index 'PrimaryKey' of table 'Asset Items' cannot be read"},
        {"a column number the table does not have", teile_.indexData.at(0) + 4, 200,
         "index 'PrimaryKey' of table 'Asset Items' names a column the table does not have"},
    };
    const std::string ganz = testutil::ReadBytes(pfad_);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        testutil::WriteBytes(pfad_, ganz);
        jetpatch::Set16(pfad_, f.wo, f.wert);
        const Ergebnis e = Wandle();
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        EXPECT_EQ(e.fehler.number, 3343);
        EXPECT_EQ(e.fehler.description, f.grund);
    }
}

// A page map that names a page of another kind as the table's: libmdb warns
// and passes over it; the file converts, and the warning stays off the terminal.
TEST_F(Quelle, LibmdbsWarningsOnAGoodFileStayOffTheTerminal) {
    const size_t karte = teile_.pageMap;
    ASSERT_EQ(jetpatch::Byte(pfad_, karte), 0);   // a map of the first kind, from page 0
    jetpatch::WriteBytesAt(pfad_, karte + 5, std::string(1, static_cast<char>(jetpatch::Byte(pfad_, karte + 5) | 0x04)));
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    ASSERT_TRUE(bin);
    testutil::TempFolder prog;
    fs::copy_file(std::string(bin) + "/Kv4_1dbc", prog / "Kv4_1dbc");
    fs::copy_file(std::string(bin) + "/lodrin4-jetreader", prog / "lodrin4-jetreader");
    testutil::WriteBytes(prog / "lodrin4.deploy", "[Deployment]\r\nWorkgroupPassword=" + kPasswort + "\r\n");
    ::chmod((prog / "lodrin4.deploy").c_str(), 0600);
    testutil::Child k;
    k.argv = {prog / "Kv4_1dbc", pfad_};
    k.outputDir = prog.path();
    const testutil::ChildExit ende = testutil::RunChild(k);
    EXPECT_EQ(ende.status, 0) << ende.err;
    EXPECT_EQ(ende.err, "");
    EXPECT_EQ(ende.out, "converted: " + pfad_ + " (ACE; original kept as " + pfad_ +
                            ".jet)\n1 converted, 0 workgroup files replaced, 0 already ours, 0 failed\n");
    EXPECT_EQ(Anzahl(), 65);
}

}  // namespace
