// The conversion of a database from Windows in place, on the Jet and ACE files
// written by Windows programs (support/jet_fixtures.h): every table and row
// read back through our engine equals the source as libmdb reads it, dates,
// money, Booleans, memos, OLE values, Nulls and names outside ASCII come
// through whole, and a conversion that fails leaves the original untouched and
// nothing behind.
#include <gtest/gtest.h>

#include <glib.h>   // before mdbtools.h, which puts it inside extern "C"
#include <mdbtools.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "components/dbconv/Wandlung.h"
#include "libmdb_reference.h"
#include "platform/db/dao.h"
#include "platform/db/fileformat.h"
#include "support/dbfixture.h"
#include "support/error_of.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using db::Variant;
using dbconv::Ergebnis;

namespace {

const std::string kPasswort = "Kv4pw";

db::Database Oeffne(const std::string& pfad) {
    return db::Engine().OpenDatabase(pfad, false, true, ";pwd=" + kPasswort);
}

// Reads a whole query into one map per row, keyed by field name. Callers look values up by name
// because the map loses column order. No rows gives an empty vector, so `.at(0)` on it throws.
// Each call opens its own handle through Oeffne.
std::vector<std::map<std::string, Variant>> Zeilen(const std::string& pfad, const std::string& sql) {
    db::Database d = Oeffne(pfad);
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    std::vector<std::map<std::string, Variant>> out;
    while (!rs.Eof()) {
        std::map<std::string, Variant> z;
        // Every field of the current row is copied before MoveNext. A result with two fields of
        // the same name would keep only the last one.
        for (int i = 0; i < rs.FieldCount(); ++i) z[rs.Fields(i).Name()] = rs.Fields(i).Value();
        out.push_back(z);
        rs.MoveNext();
    }
    return out;
}

// One value read through the engine against libmdb's text of it.
void Vergleiche(const Variant& wert, const std::string& ref, int typ, const std::string& wo) {
    // Puts `wo` (row and column) into the message of any failing check below.
    SCOPED_TRACE(wo);
    // Booleans are tested before the Null case, so a Null in a Boolean column fails the ASSERT.
    // libmdb writes Booleans as "1" or "0".
    if (typ == MDB_BOOL) {
        ASSERT_TRUE(wert.get_if<bool>());
        EXPECT_EQ(*wert.get_if<bool>() ? "1" : "0", ref);
        return;
    }
    // Every other type may be Null, and it then must meet an empty reference text.
    if (wert.IsNull()) {
        EXPECT_EQ(ref, "");   // libmdb shows Null as an empty text
        return;
    }
    switch (typ) {
        case MDB_BYTE:
        case MDB_INT:
        // All three integer kinds compare as decimal text. For example, a stored 10 must meet the
        // reference "10".
        case MDB_LONGINT: EXPECT_EQ(std::to_string(wert.AsLong()), ref); break;
        case MDB_MONEY: {
            char s[64];
            // Four decimals turn 9.8 into "9.8000", the form of libmdb's money text, so currency
            // is compared exactly as text.
            std::snprintf(s, sizeof s, "%.4f", wert.AsDouble());
            EXPECT_EQ(s, ref);
            break;
        }
        // Single is compared exactly after strtof parses the reference, so the value must be the
        // same float.
        case MDB_FLOAT: EXPECT_EQ(wert.AsSingle(), std::strtof(ref.c_str(), nullptr)); break;
        case MDB_DOUBLE: {
            const double r = std::strtod(ref.c_str(), nullptr);
            // Relative bound: for r = 1000 a difference of up to 1e-11 passes. For r = 0 the bound
            // is 0, so only an exact 0 passes.
            EXPECT_LE(std::fabs(wert.AsDouble() - r), 1e-14 * std::fabs(r)) << ref;
            break;
        }
        case MDB_DATETIME: {
            // Dates come back as text "YYYY-MM-DD hh:mm:ss" with a four-digit year. This lets
            // plain string comparison order them: "0632-…" < "1899-12-30".
            const std::string t = *wert.get_if<std::string>();
            // libmdb's text form of a date holds from 30 December 1899 to about 4600 only.
            if (t >= "1899-12-30" && t < "4600") {
                // Dates outside that span are not checked here. ValuesOfEachKindComeThroughWhole
                // checks such dates against fixed values.
                EXPECT_EQ(t, ref);
            }
            break;
        }
        default:
            // Text, memo and binary values must come back as strings equal byte for byte to
            // libmdb's text.
            ASSERT_TRUE(wert.get_if<std::string>());
            EXPECT_EQ(*wert.get_if<std::string>(), ref);
    }
}

class Wandlung : public ::testing::Test {
protected:
    void SetUp() override { db::Engine().Reset(); }
    void TearDown() override { db::Engine().Reset(); }
    // Fresh for each test. Several tests compare its listing, so any file the conversion leaves
    // behind makes them fail.
    testutil::TempFolder dir_;
};

TEST_F(Wandlung, EachFixtureIsConvertedAndEveryRowReadsBackAsLibmdbReadsIt) {
    // One fixture: its file name, the format name WandleDatenbank must report, and the row count
    // of each table libmdb must find.
    struct Fall {
        const char* datei;
        const char* format;
        std::map<std::string, int> zeilen;
    } const faelle[] = {
        {"nwind.mdb",
         "Jet 3",
         {{"Categories", 8}, {"Customers", 91}, {"Employees", 9}, {"Order Details", 2155}, {"Orders", 830},
          {"Products", 77}, {"Shippers", 3}, {"Suppliers", 29}, {"Umsätze", 830}}},
        {"DateTestDatabase.mdb", "Jet 4", {{"DateTest", 6}}},
        {"ASampleDatabase.accdb", "ACE", {{"Asset Items", 65}}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        // An empty path means the fixture could not be copied, and the ASSERT then ends the test.
        const std::string pfad = jetfix::CopyInto(f.datei, dir_.path());
        ASSERT_FALSE(pfad.empty());
        // Saved so the kept original can be compared byte for byte after the conversion.
        const std::string vorher = testutil::ReadBytes(pfad);
        // Read before converting, because afterwards `pfad` holds the engine's file rather than
        // the Jet file.
        const std::vector<jetref::Table> referenz = jetref::Read(pfad);
        ASSERT_EQ(referenz.size(), f.zeilen.size());

        const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort);
        // On failure the message shows the error number and description of the conversion.
        ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.number << " " << e.fehler.description;
        EXPECT_EQ(e.format, f.format);
        // The original is kept whole beside it, the new file is ours.
        EXPECT_EQ(e.original, pfad + ".jet");
        EXPECT_EQ(testutil::ReadBytes(pfad + ".jet"), vorher);
        // The first 32 bytes are what FormatOfHeader is given to recognise the engine's own
        // format.
        EXPECT_EQ(db::FormatOfHeader(testutil::ReadBytes(pfad).substr(0, 32)), db::FileFormat::Engine);
        EXPECT_EQ(dbfix::IntegrityCheck(pfad), "ok");

        for (const auto& ref : referenz) {
            SCOPED_TRACE(ref.name);
            // `.at` throws if libmdb reports a table the fixture list does not name.
            ASSERT_EQ(int(ref.rows.size()), f.zeilen.at(ref.name));
            // Rows are compared by position with libmdb's, so SELECT * must return them in the
            // order libmdb reads them.
            const auto zeilen = Zeilen(pfad, "SELECT * FROM [" + ref.name + "]");
            ASSERT_EQ(zeilen.size(), ref.rows.size());
            db::Database d = Oeffne(pfad);
            // A table-type recordset gives the fields in their stored order, which the maps of
            // Zeilen do not keep.
            db::Recordset rs = d.OpenRecordset("[" + ref.name + "]", db::dbOpenTable);
            ASSERT_EQ(rs.FieldCount(), int(ref.columns.size()));
            for (size_t c = 0; c < ref.columns.size(); ++c) EXPECT_EQ(rs.Fields(int(c)).Name(), ref.columns[c]);
            // Each cell is checked with the column type libmdb gives, so Booleans, dates and money
            // take their own branches in Vergleiche.
            for (size_t z = 0; z < zeilen.size(); ++z)
                for (size_t c = 0; c < ref.columns.size(); ++c)
                    Vergleiche(zeilen[z].at(ref.columns[c]), ref.rows[z][c], ref.types[c],
                               "row " + std::to_string(z) + " column " + ref.columns[c]);
        }
        // Only the converted file and its `.jet` original may remain; no work file is left behind.
        EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{f.datei, std::string(f.datei) + ".jet"}));
        // Both are removed so the listing check of the next fixture sees only its own two files.
        fs::remove(pfad);
        fs::remove(pfad + ".jet");
    }
}

TEST_F(Wandlung, ColumnsTakeTheEnginesTypesAndKeys) {
    const std::string pfad = jetfix::CopyInto("nwind.mdb", dir_.path());
    ASSERT_FALSE(pfad.empty());
    ASSERT_EQ(dbconv::WandleDatenbank(pfad, kPasswort).art, Ergebnis::Art::Gewandelt);
    db::Database d = Oeffne(pfad);
    // Expected DAO type and Size per column. Memo and long binary report a size of 0.
    struct Spalte {
        const char* tabelle;
        const char* spalte;
        int typ;
        int32_t groesse;
    } const spalten[] = {
        {"Products", "Discontinued", db::dbBoolean, 1},   {"Products", "UnitsInStock", db::dbInteger, 2},
        {"Products", "ProductID", db::dbLong, 4},         {"Products", "UnitPrice", db::dbCurrency, 8},
        {"Order Details", "Discount", db::dbSingle, 4},   {"Orders", "OrderDate", db::dbDate, 8},
        {"Orders", "CustomerID", db::dbText, 5},          {"Orders", "ShipName", db::dbText, 40},
        {"Categories", "Description", db::dbMemo, 0},     {"Categories", "Picture", db::dbLongBinary, 0},
    };
    for (const auto& s : spalten) {
        SCOPED_TRACE(std::string(s.tabelle) + "." + s.spalte);
        db::Recordset rs = d.OpenRecordset(std::string("[") + s.tabelle + "]", db::dbOpenTable);
        EXPECT_EQ(rs.Fields(s.spalte).Type(), s.typ);
        EXPECT_EQ(rs.Fields(s.spalte).Size(), s.groesse);
    }
    // The primary key is found by its name, on its columns; a unique index refuses a duplicate.
    db::Recordset rs = d.OpenRecordset("[Order Details]", db::dbOpenTable);
    // The key is chosen by its name. Seek is given two values, so the index must lie on OrderID
    // and ProductID in that order.
    rs.SetIndex("PrimaryKey");
    rs.Seek("=", {Variant(int32_t(10248)), Variant(int32_t(42))});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Quantity").Value(), Variant(int16_t(10)));
    // Closed before the writable opening below.
    d.Close();
    // Third argument false: this handle may add rows.
    db::Database w = db::Engine().OpenDatabase(pfad, false, false, ";pwd=" + kPasswort);
    db::Recordset c = w.OpenRecordset("Categories", db::dbOpenTable);
    // CategoryName carries a unique index in the converted file.
    c.SetIndex("CategoryName");
    c.AddNew();
    c.Fields("CategoryID") = Variant(int32_t(99));
    c.Fields("CategoryName") = Variant("BEVERAGES");   // "Beverages" in another case
    bool doppelt = false;
    // Only errDuplicateKey sets `doppelt`. No error, or any other error, leaves it false and fails
    // the check.
    try {
        c.Update();
    } catch (const plat::RtError& e) {
        doppelt = e.number == db::errDuplicateKey;
    }
    EXPECT_TRUE(doppelt);
    // A counter column numbers a new row on.
    db::Recordset s = w.OpenRecordset("Shippers", db::dbOpenTable);
    s.AddNew();
    s.Fields("CompanyName") = Variant("Neu");
    s.Update();
    // Zeilen opens its own handle while `w` is still open, and must see the row Update wrote.
    EXPECT_EQ(Zeilen(pfad, "SELECT ShipperID FROM Shippers WHERE CompanyName = 'Neu'").at(0).at("ShipperID"),
              Variant(int32_t(4)));
}

TEST_F(Wandlung, ValuesOfEachKindComeThroughWhole) {
    const std::string nwind = jetfix::CopyInto("nwind.mdb", dir_.path());
    const std::string daten = jetfix::CopyInto("DateTestDatabase.mdb", dir_.path());
    const std::string ace = jetfix::CopyInto("ASampleDatabase.accdb", dir_.path());
    ASSERT_FALSE(nwind.empty() || daten.empty() || ace.empty());
    // All three fixtures must convert before any value is read.
    for (const auto& p : {nwind, daten, ace}) ASSERT_EQ(dbconv::WandleDatenbank(p, kPasswort).art, Ergebnis::Art::Gewandelt);

    // Dates from their stored value: years before 1900 and up to 9999 whole.
    const auto d = Zeilen(daten, "SELECT * FROM DateTest");
    ASSERT_EQ(d.size(), 6u);
    // Years 1898 and 0632 lie outside the span Vergleiche checks, so they are tested here against
    // fixed text.
    EXPECT_EQ(d[0].at("DateTimeCol"), Variant("2021-12-02 00:00:00"));
    EXPECT_EQ(d[1].at("DateTimeCol"), Variant("9999-01-01 00:00:00"));
    EXPECT_EQ(d[2].at("DateTimeCol"), Variant("1898-01-01 00:00:00"));
    EXPECT_EQ(d[2].at("DateCol"), Variant("1899-01-01 00:00:00"));
    // A time-only column keeps its stored date part, shown here as 1900-01-01.
    EXPECT_EQ(d[2].at("TimeCol"), Variant("1900-01-01 00:00:00"));
    EXPECT_EQ(d[3].at("DateTimeCol"), Variant("0632-01-01 00:00:00"));
    // Memo and text of a Jet 4 file, line breaks included.
    EXPECT_EQ(d[1].at("LongTextCol"), Variant("Year 9999"));
    // The CR LF pair in the memo is kept as two characters.
    EXPECT_EQ(d[5].at("LongTextCol"), Variant("New line\r\nin field"));
    EXPECT_EQ(d[5].at("ShortTextCol"), Variant("No new line"));

    // Money exact to four decimals, Booleans as -1, Nulls, text in the file's code page.
    const auto od = Zeilen(nwind, "SELECT * FROM [Order Details] WHERE OrderID = 10248 AND ProductID = 42");
    ASSERT_EQ(od.size(), 1u);
    // Currency comes back as a double. 9.8 must meet a double Variant of 9.8.
    EXPECT_EQ(od[0].at("UnitPrice"), Variant(9.8));
    const auto p = Zeilen(nwind, "SELECT * FROM Products WHERE ProductID IN (4, 5) ORDER BY ProductID");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].at("Discontinued"), Variant(false));
    EXPECT_EQ(p[1].at("Discontinued"), Variant(true));
    EXPECT_EQ(p[1].at("UnitPrice"), Variant(21.35));
    // The SQL test against True must find the stored true values; COUNT(*) comes back as a 32-bit
    // integer.
    EXPECT_EQ(Zeilen(nwind, "SELECT COUNT(*) AS n FROM Products WHERE Discontinued = True").at(0).at("n"),
              Variant(int32_t(8)));
    const auto c = Zeilen(nwind, "SELECT * FROM Customers WHERE CustomerID = 'BERGS'");
    ASSERT_EQ(c.size(), 1u);
    // Compared with the literal as spelled in this source. The code-page text must therefore come
    // out in the same encoding as this file.
    EXPECT_EQ(c[0].at("CompanyName"), Variant("Berglunds snabbköp"));
    EXPECT_EQ(c[0].at("City"), Variant("Luleå"));
    EXPECT_TRUE(c[0].at("Region").IsNull());
    // Exactly one employee has a Null ReportsTo.
    EXPECT_EQ(Zeilen(nwind, "SELECT COUNT(*) AS n FROM Employees WHERE ReportsTo IS NULL").at(0).at("n"),
              Variant(int32_t(1)));
    // The table named outside ASCII is there under its name, with its rows.
    EXPECT_EQ(Zeilen(nwind, "SELECT COUNT(*) AS n FROM [Umsätze]").at(0).at("n"), Variant(int32_t(830)));
    // A memo, and an OLE picture (longer than a page) as its bytes.
    const auto e = Zeilen(nwind, "SELECT Notes, Photo FROM Employees WHERE EmployeeID = 1");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NE(e[0].at("Notes").AsString().find("Education includes a BA"), std::string::npos);
    // The picture's byte string must be longer than 4096 bytes.
    EXPECT_GT(e[0].at("Photo").get_if<std::string>()->size(), 4096u);
    // Twelve bytes from offset 20 must read "Bitmap Image", so the OLE value arrives as its raw
    // bytes.
    EXPECT_EQ(e[0].at("Photo").get_if<std::string>()->substr(20, 12), std::string("Bitmap Image"));

    // ACE: money, dates and a Null memo.
    const auto a = Zeilen(ace, "SELECT * FROM [Asset Items]");
    ASSERT_EQ(a.size(), 65u);
    // Money, a date and a Null from the ACE file.
    EXPECT_EQ(a[0].at("Cost"), Variant(1995.5));
    EXPECT_EQ(a[0].at("Acquired"), Variant("1997-09-02 00:00:00"));
    EXPECT_TRUE(a[0].at("Comments").IsNull());
}

TEST_F(Wandlung, ADatabaseOfOursIsLeftAsItIs) {
    // DbBuilder writes a file already in the engine's format.
    dbfix::DbBuilder b;
    b.Table("t").Col("a", "LONG").Row({Variant(int32_t(1))});
    b.Write(dir_ / "ours.mdb");
    const std::string vorher = testutil::ReadBytes(dir_ / "ours.mdb");
    // SchonUnseres: the file is recognised and not converted, so no `.jet` copy appears.
    EXPECT_EQ(dbconv::WandleDatenbank(dir_ / "ours.mdb", kPasswort).art, Ergebnis::Art::SchonUnseres);
    EXPECT_EQ(testutil::ReadBytes(dir_ / "ours.mdb"), vorher);
    EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"ours.mdb"}));
}

TEST_F(Wandlung, AFailedConversionLeavesTheOriginalAndNothingElse) {
    // The fixture is only read here; each case writes its own damaged copy.
    const std::string nwind = jetfix::Path("nwind.mdb");
    const std::string alles = testutil::ReadBytes(nwind);
    // A size above 1,000,000 bytes keeps both cuts inside the file: the quarter plus 100 bytes,
    // and the 200 pages of 2048 bytes (409,600 bytes).
    ASSERT_GT(alles.size(), 1000000u);
    std::string verschluesselt = alles;
    verschluesselt[0x3e] = char(verschluesselt[0x3e] ^ 0x5a);   // an encoding key in the header
    std::string ganzeSeiten = alles.substr(0, 2048 * 200);     // cut at a page: tables lost
    // One damaged input: its bytes, the error number expected, and a text its description must
    // contain.
    struct Fall {
        const char* name;
        std::string inhalt;
        int32_t nummer;
        const char* grund;
    } const faelle[] = {
        {"abgeschnitten.mdb", alles.substr(0, alles.size() / 4 + 100), db::errUnrecognizedFormat, "cut short"},
        {"seiten.mdb", ganzeSeiten, db::errUnrecognizedFormat, "the file is cut short"},
        {"verschluesselt.mdb", verschluesselt, db::errInvalidPassword, "encrypted"},
        {"text.mdb", "Standard Jet DB, but only in words\n", db::errUnrecognizedFormat, "not a Jet or ACE database"},
        {"leer.mdb", "", db::errUnrecognizedFormat, "not a Jet or ACE database"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // A folder of its own for each case, so the listing shows only that case's file. It is
        // removed at the end of each pass.
        testutil::TempFolder ordner;
        testutil::WriteBytes(ordner / f.name, f.inhalt);
        const Ergebnis e = dbconv::WandleDatenbank(ordner / f.name, kPasswort);
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        EXPECT_EQ(e.fehler.number, f.nummer) << e.fehler.description;
        EXPECT_NE(e.fehler.description.find(f.grund), std::string::npos) << e.fehler.description;
        // The damaged input must be left byte for byte as it was written.
        EXPECT_EQ(testutil::ReadBytes(ordner / f.name), f.inhalt);
        // Neither a `.jet` copy nor a work file may remain after a failure.
        EXPECT_EQ(testutil::Listing(ordner.path()), (std::vector<std::string>{f.name}));
    }
    // A path that does not exist gives errFileNotFound.
    const Ergebnis fehlt = dbconv::WandleDatenbank(dir_ / "fehlt.mdb", kPasswort);
    EXPECT_EQ(fehlt.fehler.number, db::errFileNotFound);
    // The failed call must not create anything in the folder.
    EXPECT_TRUE(testutil::Listing(dir_.path()).empty());
}

// A source that gives fewer rows than its table says it has, or fails while it reads.
class KaputteQuelle : public dbconv::JetQuelle {
public:
    // One table `t`: a Long `a` with a unique PrimaryKey, and a 10-character text `b`.
    explicit KaputteQuelle(bool wirft) : wirft_(wirft) {
        dbconv::JetTabelle t;
        t.name = "t";
        t.spalten = {{"a", dbconv::Spaltentyp::Long, 0}, {"b", dbconv::Spaltentyp::Text, 10}};
        t.indexe = {{"PrimaryKey", {"a"}, true}};
        // The table claims 3 rows while Zeilen delivers 2, so the conversion must compare the
        // count it was given with the rows it received.
        t.zeilen = 3;
        tabellen_.push_back(t);
    }
    std::string Format() const override { return "Jet 4"; }
    const std::vector<dbconv::JetTabelle>& Tabellen() const override { return tabellen_; }
    // Ignores the table index, since there is one table. It delivers two rows, then either raises
    // or returns 2.
    int64_t Zeilen(size_t, const std::function<void(const std::vector<Variant>&)>& zeile) override {
        zeile({Variant(int32_t(1)), Variant("eins")});
        // The second row carries a Null in the text column.
        zeile({Variant(int32_t(2)), Variant(db::kNull)});
        // Raised after two rows were delivered, so the conversion has already written part of the
        // table.
        if (wirft_) plat::Raise(db::errUnrecognizedFormat, "test", "a row cannot be read");
        return 2;
    }

private:
    bool wirft_;
    std::vector<dbconv::JetTabelle> tabellen_;
};

TEST_F(Wandlung, RowsLostOnTheWayFailTheConversion) {
    // Both ways of losing rows, a short count and an error while reading, must end the same way.
    for (bool wirft : {false, true}) {
        SCOPED_TRACE(wirft);
        testutil::TempFolder ordner;
        // The third argument names the copy `x.mdb`, the only name the listing below may show.
        const std::string pfad = jetfix::CopyInto("DateTestDatabase.mdb", ordner.path(), "x.mdb");
        ASSERT_FALSE(pfad.empty());
        const std::string vorher = testutil::ReadBytes(pfad);
        // The third argument builds the source for a path. Here it ignores the path and returns
        // KaputteQuelle, so the rows come from it and not from the file.
        const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort, [&](const std::string&) {
            return std::make_unique<KaputteQuelle>(wirft);
        });
        EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
        // The thrown error keeps its number, and the short count is reported under the same
        // number.
        EXPECT_EQ(e.fehler.number, db::errUnrecognizedFormat);
        if (!wirft) {
            // The text comes from Zeilen's return value 2 and the table's `zeilen` of 3.
            EXPECT_NE(e.fehler.description.find("2 of its 3 rows"), std::string::npos) << e.fehler.description;
        }
        EXPECT_EQ(testutil::ReadBytes(pfad), vorher);
        EXPECT_EQ(testutil::Listing(ordner.path()), (std::vector<std::string>{"x.mdb"}));
    }
}

TEST_F(Wandlung, NoRoomLeavesTheOriginalAndNothingElse) {
    const std::string pfad = jetfix::CopyInto("nwind.mdb", dir_.path());
    ASSERT_FALSE(pfad.empty());
    const std::string vorher = testutil::ReadBytes(pfad);
    // In a child whose files may not grow past 64 kB, as on a full disk.
    int rohr[2];
    // The pipe carries the child's result back, since checks made in the child do not reach the
    // parent's test result.
    ASSERT_EQ(::pipe(rohr), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(rohr[0]);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r {65536, 65536};
        ::setrlimit(RLIMIT_FSIZE, &r);
        const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort);
        // The kind of result and the error number are sent as two 32-bit integers.
        const int32_t antwort[2] = {static_cast<int32_t>(e.art), e.fehler.number};
        (void)!::write(rohr[1], antwort, sizeof antwort);
        ::_exit(0);
    }
    ::close(rohr[1]);
    int32_t antwort[2] = {-1, -1};
    // The parent has closed its write end, so read sees end of file if the child exits without
    // writing.
    EXPECT_EQ(::read(rohr[0], antwort, sizeof antwort), ssize_t(sizeof antwort));
    ::close(rohr[0]);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(antwort[0], static_cast<int32_t>(Ergebnis::Art::Fehlgeschlagen));
    // Any non-zero error number passes; the test does not name which one.
    EXPECT_NE(antwort[1], 0);
    EXPECT_EQ(testutil::ReadBytes(pfad), vorher);
    EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"nwind.mdb"}));
}

TEST_F(Wandlung, TheOriginalIsKeptUnderAFreeNameAndItsAccessStays) {
    const std::string pfad = jetfix::CopyInto("DateTestDatabase.mdb", dir_.path(), "Liste.mdb");
    ASSERT_FALSE(pfad.empty());
    // These two files take the names `.jet` and `.2.jet`. The upper-case one still blocks `.2`, so
    // the free name is found ignoring case.
    testutil::WriteBytes(dir_ / "Liste.mdb.jet", "an earlier original");
    testutil::WriteBytes(dir_ / "LISTE.MDB.2.JET", "another one");
    ::chmod(pfad.c_str(), 0640);
    const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort);
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt);
    // The first free name after both taken ones.
    EXPECT_EQ(e.original, pfad + ".3.jet");
    EXPECT_EQ(testutil::ReadBytes(dir_ / "Liste.mdb.jet"), "an earlier original");
    EXPECT_EQ(testutil::ReadBytes(dir_ / "LISTE.MDB.2.JET"), "another one");
    struct stat st {};
    ASSERT_EQ(::stat(pfad.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The new database carries the password: opened without it, it refuses.
    EXPECT_EQ(testutil::ErrorOf([&] { db::Engine().OpenDatabase(pfad, false, true, ";pwd=anders"); }),
              db::errInvalidPassword);
    // With kPasswort the six rows of DateTest are there.
    EXPECT_EQ(Zeilen(pfad, "SELECT COUNT(*) AS n FROM DateTest").at(0).at("n"), Variant(int32_t(6)));
}

TEST_F(Wandlung, AJetWorkgroupFileIsReplacedByOursForKorvo) {
    // A Jet file under the `.mdw` name takes the place of the workgroup file.
    const std::string pfad = jetfix::CopyInto("DateTestDatabase.mdb", dir_.path(), "korvo.mdw");
    ASSERT_FALSE(pfad.empty());
    const std::string vorher = testutil::ReadBytes(pfad);
    // Without a password nothing is replaced.
    Ergebnis e = dbconv::ErsetzeArbeitsgruppe(pfad, "");
    EXPECT_EQ(e.art, Ergebnis::Art::Fehlgeschlagen);
    EXPECT_EQ(e.fehler.number, db::errInvalidAccount);
    EXPECT_EQ(testutil::Listing(dir_.path()), (std::vector<std::string>{"korvo.mdw"}));

    e = dbconv::ErsetzeArbeitsgruppe(pfad, kPasswort);
    ASSERT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    // The replaced file is kept byte for byte as `.jet`.
    EXPECT_EQ(testutil::ReadBytes(pfad + ".jet"), vorher);
    dbfix::DbBuilder b;
    b.Table("t").Col("a", "LONG");
    // A database carrying kPasswort, to be opened through the new workgroup file.
    b.Password(kPasswort).Write(dir_ / "x.mdb");
    // The engine now uses the replaced file, as user Korvo with kPasswort. Opening must then give
    // no error (0).
    db::Engine().SetSystemDB(pfad);
    db::Engine().SetDefaultUser("Korvo");
    db::Engine().SetDefaultPassword(kPasswort);
    EXPECT_EQ(testutil::ErrorOf([&] { Oeffne(dir_ / "x.mdb"); }), 0);
    // Admin, with the same password, is refused with errInvalidAccount. TearDown's Reset drops all
    // three settings.
    db::Engine().SetDefaultUser("Admin");
    EXPECT_EQ(testutil::ErrorOf([&] { Oeffne(dir_ / "x.mdb"); }), db::errInvalidAccount);
    // Ours now: a second run leaves it.
    EXPECT_EQ(dbconv::ErsetzeArbeitsgruppe(pfad, kPasswort).art, Ergebnis::Art::SchonUnseres);
}

}  // namespace
