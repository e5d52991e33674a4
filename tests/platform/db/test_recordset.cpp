// Engine operations on fixture databases (dbhandle.cpp and values.cpp too):
// table recordsets with index and seek, dynasets and snapshots from SQL, edit /
// add / update, values, the Database handle, and the text rules the callers
// rely on.
#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;

using testutil::ErrorOf;

Variant L(int32_t v) { return Variant(v); }
Variant I(int16_t v) { return Variant(v); }
Variant S(const char* v) { return Variant(v); }
Variant N() { return Variant(kNull); }

// Every test starts from a freshly reset engine and a newly written file holding four tables.
// GText has a two-column primary key and one Null text. tblReorg is empty and has column defaults.
// tblGesamtKapLst has the non-unique index ixArt and texts that differ only in case. tblCount has
// a counter and a required, uniquely indexed Name.
class DbOps : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the file is built and opened, so no database or recordset left by an
        // earlier test is still held by the engine.
        Engine().Reset();
        dbfix::DbBuilder b;
        b.Table("GText")
            .Col("Nr", "LONG")
            .Col("Sprache", "SHORT")
            .Col("Txt", "TEXT(255)")
            .PrimaryKey({"Nr", "Sprache"})
            .Row({L(12), I(1), S("Zwölf")})
            .Row({L(12), I(2), S("Douze")})
            .Row({L(13), I(1), N()})
            .Row({L(7), I(1), S("Sieben")});
        // tblReorg has no rows. Its defaults False, 'neu' and 5 are what AddNew shows and what an
        // insert that leaves those columns out stores.
        b.Table("tblReorg").Col("fldReorg", "YESNO", "False").Col("fldInfo", "TEXT(20)", "'neu'").Col("fldZahl", "SHORT", "5");
        // Rows "N" and "n" of chapter 241 differ only in case, and "O'Neil" carries an apostrophe.
        // The single row of Versionsjahr 2011 lets queries on 2012 see exactly four rows.
        b.Table("tblGesamtKapLst")
            .Col("Art", "TEXT(10)")
            .Col("VKapitel", "LONG")
            .Col("VSprache", "SHORT")
            .Col("Versionsjahr", "SHORT")
            .Col("Ausgabejahr", "SHORT")
            .Col("KapText", "TEXT(100)")
            .Index("ixArt", {"Art", "VKapitel"})
            .Row({S("N"), L(241), I(1), I(2012), I(2011), S("Baustelle")})
            .Row({S("n"), L(241), I(2), I(2012), I(2011), S("Chantier")})
            .Row({S("L"), L(102), I(1), I(2012), I(2010), S("Lieferant")})
            .Row({S("O'Neil"), L(5), I(1), I(2012), I(2012), S("Apostroph")})
            .Row({S("N"), L(300), I(1), I(2011), I(2011), S("Alt")});
        // The trailing true on Name makes it required, and the one on ixName makes the index
        // unique; RequiredUniqueAndCounter relies on both.
        b.Table("tblCount").Col("Id", "COUNTER").Col("Name", "TEXT(5)", "", true).Index("ixName", {"Name"}, true);
        b.Write(path_);
        d_ = Engine().OpenDatabase(path_);
    }
    void TearDown() override {
        // The fixture's handle is dropped before Reset, so the test's last reference to the
        // database is gone first.
        d_ = Database();
        Engine().Reset();
    }
    dbfix::TempDir dir_;
    // path_ is initialised after dir_ because members initialise in declaration order, so the
    // directory exists when the path is formed.
    std::string path_ = dir_ / "test.mdb";
    Database d_;
};

TEST_F(DbOps, SeekOnPrimaryKeyByName) {
    Recordset rs = d_.OpenRecordset("GText", dbOpenTable);
    EXPECT_EQ(rs.Type(), dbOpenTable);
    rs.SetIndex("PrimaryKey");
    EXPECT_EQ(rs.Index(), "PrimaryKey");
    // Key values are given in index column order, Nr then Sprache, and are matched to the columns
    // by position.
    rs.Seek("=", {L(12), I(2)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Douze");
    EXPECT_EQ(rs.Fields("nr").Value(), Variant(int32_t(12)));   // names ignore case; Long stays Long
    EXPECT_EQ(rs.Fields("Sprache").Value(), Variant(int16_t(2)));

    rs.Seek("=", {L(12), I(3)});   // no match: no error, no current record
    EXPECT_TRUE(rs.NoMatch());
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Txt").Value(); }), errNoCurrentRecord);

    rs.Seek("=", {L(13), I(1)});   // a null text
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_TRUE(rs.Fields("Txt").Value().IsNull());

    rs.Seek("=", {L(7)});          // leading key only
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Sieben");

    // Because the row (12,2) exists, ">=" lands on it exactly. The next row in index order is
    // (13,1).
    rs.Seek(">=", {L(12), I(2)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Douze");
    rs.MoveNext();   // index order goes on from the row found
    EXPECT_EQ(rs.Fields("Nr").Value().AsLong(), 13);
    // "<" with only the leading key 12 finds 7, the one Nr below 12.
    rs.Seek("<", {L(12)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Nr").Value().AsLong(), 7);
    rs.Close();
}

TEST_F(DbOps, IndexNamesBelongToTheirTable) {
    // "PrimaryKey" of several tables in one file, made by the fixture and by the original's DDL.
    d_.Execute("CREATE TABLE Info (Sprache SHORT, Titel TEXT(50), CONSTRAINT PrimaryKey PRIMARY KEY (Sprache))");
    d_.Execute("INSERT INTO Info (Sprache, Titel) VALUES (2, 'deux'), (1, 'eins')");
    // A bare INTEGER PRIMARY KEY, with no constraint name, still gives an index that SetIndex
    // finds as "PrimaryKey", as the loop below checks.
    d_.Execute("CREATE TABLE Kap (Nr INTEGER PRIMARY KEY, Titel TEXT(50))");
    d_.Execute("INSERT INTO Kap (Nr, Titel) VALUES (5, 'fünf')");
    // tblCount had only ixName. This gives a third table a primary key that has the same name as
    // GText's.
    d_.Execute("CREATE UNIQUE INDEX PrimaryKey ON tblCount (Id) WITH PRIMARY");
    for (const char* table : {"GText", "Info", "Kap", "tblCount"}) {
        Recordset rs = d_.OpenRecordset(table, dbOpenTable);
        EXPECT_EQ(ErrorOf([&] { rs.SetIndex("PrimaryKey"); }), 0) << table;
    }
    Recordset info = d_.OpenRecordset("Info", dbOpenTable);
    info.SetIndex("PrimaryKey");
    // Right after SetIndex the current row is the first in index order: Sprache 1, although the
    // row with Sprache 2 was inserted first.
    EXPECT_EQ(info.Fields("Titel").Value().AsString(), "eins");   // index order
    info.Seek("=", {I(2)});
    ASSERT_FALSE(info.NoMatch());
    EXPECT_EQ(info.Fields("Titel").Value().AsString(), "deux");
    Recordset kap = d_.OpenRecordset("Kap", dbOpenTable);
    kap.SetIndex("PrimaryKey");
    kap.Seek("=", {L(5)});
    ASSERT_FALSE(kap.NoMatch());
    EXPECT_EQ(kap.Fields("Titel").Value().AsString(), "fünf");
    Recordset gt = d_.OpenRecordset("GText", dbOpenTable);
    EXPECT_EQ(ErrorOf([&] { gt.SetIndex("ixArt"); }), errNotAnIndex);   // another table's index
}

TEST_F(DbOps, TableRecordsetWalksIndexOrder) {
    Recordset rs = d_.OpenRecordset("gtext");   // a table name gives a table recordset
    EXPECT_EQ(rs.Type(), dbOpenTable);
    // RecordCount is already 4 before any move is made or any index is set.
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.SetIndex("PrimaryKey");
    std::vector<int32_t> order;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) order.push_back(rs.Fields("Nr").Value().AsLong());
    // Rows are ordered by Nr, then Sprache, so the two rows of 12 fall between 7 and 13.
    EXPECT_EQ(order, (std::vector<int32_t>{7, 12, 12, 13}));
    // After the walk has reached Eof, one more MoveNext is an error rather than a no-op.
    EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), errNoCurrentRecord);
}

TEST_F(DbOps, IndexErrors) {
    Recordset rs = d_.OpenRecordset("GText", dbOpenTable);
    // Seek needs an index chosen by SetIndex first.
    EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {L(1)}); }), errIndexNotSet);
    EXPECT_EQ(ErrorOf([&] { rs.SetIndex("NoSuchIndex"); }), errNotAnIndex);
    rs.SetIndex("primarykey");
    // An unknown operator is rejected. So are more key values than the index has columns: three
    // here against two. Fewer values are allowed, as the leading-key seek above shows.
    EXPECT_EQ(ErrorOf([&] { rs.Seek("~", {L(1)}); }), errInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {L(1), I(1), S("x")}); }), errInvalidArgument);
    // An SQL text gives a dynaset, which has no index, so SetIndex and Seek both report
    // errNotSupported.
    Recordset dyn = d_.OpenRecordset("SELECT * FROM GText");
    EXPECT_EQ(ErrorOf([&] { dyn.SetIndex("PrimaryKey"); }), errNotSupported);
    EXPECT_EQ(ErrorOf([&] { dyn.Seek("=", {L(1)}); }), errNotSupported);
    // An SQL text cannot be opened as a table recordset, and a name that is no table is
    // errNoSuchTable.
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText", dbOpenTable); }), errInvalidOperation);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("NoTable", dbOpenTable); }), errNoSuchTable);
}

TEST_F(DbOps, SeekIgnoresCaseOfTextKeys) {
    Recordset rs = d_.OpenRecordset("tblGesamtKapLst", dbOpenTable);
    rs.SetIndex("ixArt");
    // "l" finds the row stored as "L" because the text key is compared ignoring case. The second
    // key, 102, narrows it to one row.
    rs.Seek("=", {S("l"), L(102)});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("KapText").Value().AsString(), "Lieferant");
}

TEST_F(DbOps, ReorgFlagAddNewGetsDefaults) {
    // A SELECT opened without a type gives an updatable dynaset. On an empty table Bof and Eof are
    // both true from the start.
    Recordset rs = d_.OpenRecordset("SELECT fldReorg FROM tblReorg");
    EXPECT_EQ(rs.Type(), dbOpenDynaset);
    EXPECT_TRUE(rs.Updatable());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    rs.AddNew();
    EXPECT_EQ(rs.EditMode(), dbEditAdd);
    EXPECT_EQ(rs.Fields("fldReorg").Value(), Variant(false));   // the default shows during AddNew
    rs.Fields("fldReorg") = Variant(true);
    rs.Update();
    rs.Close();

    Recordset all = d_.OpenRecordset("SELECT * FROM tblReorg", dbOpenSnapshot);
    ASSERT_EQ(all.RecordCount(), 1);
    EXPECT_EQ(all.Fields("fldReorg").Value(), Variant(true));
    EXPECT_EQ(all.Fields("fldReorg").Value().AsInteger(), -1);   // True is -1
    // Columns the query did not select still got their defaults when the row was added: 'neu' and
    // 5.
    EXPECT_EQ(all.Fields("fldInfo").Value().AsString(), "neu");
    EXPECT_EQ(all.Fields("fldZahl").Value(), Variant(int16_t(5)));

    // Stored as -1, so the original's comparisons hold.
    Recordset t = d_.OpenRecordset("SELECT count(*) AS n FROM tblReorg WHERE fldReorg = True AND fldReorg = -1");
    EXPECT_EQ(t.Fields("n").Value().AsLong(), 1);
}

TEST_F(DbOps, EditChangesTheFirstRowOnly) {
    d_.Execute("INSERT INTO tblReorg (fldReorg) VALUES (False)");
    d_.Execute("INSERT INTO tblReorg (fldReorg) VALUES (False)");
    Recordset rs = d_.OpenRecordset("SELECT fldReorg FROM tblReorg");
    ASSERT_GT(rs.RecordCount(), 0);
    // Edit acts on the current row, which is the first row right after opening, so only one of the
    // two rows changes.
    rs.Edit();
    // An Integer -1 is accepted for the YESNO column and reads back as Boolean true after Update.
    rs.Fields("fldReorg").SetValue(Variant(int16_t(-1)));
    rs.Update();
    EXPECT_EQ(rs.Fields("fldReorg").Value(), Variant(true));   // the dynaset shows the stored row
    rs.Close();
    // ORDER BY rowid gives insertion order, so the changed row must come first in flags.
    Recordset check = d_.OpenRecordset("SELECT fldReorg FROM tblReorg ORDER BY rowid", dbOpenSnapshot);
    std::vector<bool> flags;
    for (; !check.Eof(); check.MoveNext()) flags.push_back(check.Fields(0).Value().AsBoolean());
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

TEST_F(DbOps, LookupWithParametersMergesRows) {
    // The renewal's pattern: lookup by typed values, edit or add, then update.
    auto merge = [&](const char* art, int32_t kap, int16_t spr, int16_t vj, const char* text) {
        // The ? placeholders are bound in order from the Variant list, with a type that matches
        // each column.
        Recordset rs = d_.OpenRecordset(
            "SELECT * FROM tblGesamtKapLst WHERE Art = ? AND VKapitel = ? AND VSprache = ? AND Versionsjahr = ?",
            dbOpenDynaset, {S(art), L(kap), I(spr), I(vj)});
        // A match means there is an existing row to edit. Otherwise AddNew starts a row, and the
        // key columns are set from the lookup values.
        if (rs.RecordCount() > 0) {
            rs.Edit();
        } else {
            rs.AddNew();
            rs.Fields("Art") = S(art);
            rs.Fields("VKapitel") = L(kap);
            rs.Fields("VSprache") = I(spr);
            rs.Fields("Versionsjahr") = I(vj);
        }
        rs.Fields("KapText") = S(text);
        rs.Update();
        rs.Close();
    };
    // O'Neil/5/1/2012 exists and is edited. N/999/1/2012 does not exist and is added.
    merge("O'Neil", 5, 1, 2012, "mit Apostroph");   // an apostrophe is matched like any text
    merge("N", 999, 1, 2012, "Neu");
    // Binding "o'neil" in lower case still finds the edited row, so bound texts compare ignoring
    // case too.
    Recordset q = d_.OpenRecordset("SELECT KapText FROM tblGesamtKapLst WHERE Art = ? AND VKapitel = ?",
                                   dbOpenSnapshot, {S("o'neil"), L(5)});
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Fields("KapText").Value().AsString(), "mit Apostroph");
    Recordset n = d_.OpenRecordset("SELECT KapText, Ausgabejahr FROM tblGesamtKapLst WHERE VKapitel = 999");
    ASSERT_EQ(n.RecordCount(), 1);
    EXPECT_TRUE(n.Fields("Ausgabejahr").Value().IsNull());   // no default: Null
}

TEST_F(DbOps, TextRulesIgnoreCase) {
    // Of the four rows of 2012, DISTINCT folds "N" and "n" of chapter 241 into one, leaving 3. A
    // DISTINCT result is not updatable.
    Recordset dist = d_.OpenRecordset(
        "SELECT DISTINCT Art, VKapitel, Versionsjahr, Ausgabejahr FROM tblGesamtKapLst WHERE Versionsjahr = ?",
        dbOpenSnapshot, {I(2012)});
    EXPECT_EQ(dist.RecordCount(), 3);   // "N" and "n" of chapter 241 are one chapter
    EXPECT_FALSE(dist.Updatable());

    // 'n' matches both the "N" row and the "n" row of chapter 241.
    Recordset eq = d_.OpenRecordset("SELECT * FROM tblGesamtKapLst WHERE Art = 'n' AND VKapitel = 241");
    EXPECT_EQ(eq.RecordCount(), 2);
    // The dialect's * wildcard, inside a double-quoted literal, matches "Lieferant" regardless of
    // case.
    Recordset like = d_.OpenRecordset("SELECT * FROM tblGesamtKapLst WHERE KapText LIKE \"*LIEF*\"");
    EXPECT_EQ(like.RecordCount(), 1);
    // "?" stands for one character, so "c?ANTIER" matches "Chantier".
    Recordset likeParam = d_.OpenRecordset("SELECT * FROM tblGesamtKapLst WHERE KapText LIKE ?", dbOpenSnapshot,
                                           {S("c?ANTIER")});
    EXPECT_EQ(likeParam.RecordCount(), 1);

    // Art sorts ignoring case, giving L, then N/n, then O'Neil. The tie between "N" and "n" is
    // broken by KapText, with Baustelle before Chantier.
    Recordset ord = d_.OpenRecordset("SELECT KapText FROM tblGesamtKapLst WHERE Versionsjahr = 2012 ORDER BY Art, KapText",
                                     dbOpenSnapshot);
    std::vector<std::string> texts;
    for (; !ord.Eof(); ord.MoveNext()) texts.push_back(ord.Fields("KapText").Value().AsString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Lieferant", "Baustelle", "Chantier", "Apostroph"}));

    // Table names ignore case too: the renewal spells tblKapListe two ways.
    Recordset t = d_.OpenRecordset("SELECT * FROM TBLgesamtkaplst", dbOpenSnapshot);
    // 5 is every row of the table, reached through a differently cased name.
    EXPECT_EQ(t.RecordCount(), 5);
}

TEST_F(DbOps, IWithDotAndDotlessIInAUniqueIndex) {
    // Names of one letter apart: a unique index holds them all, a seek finds
    // each by its own letter in either case, and the index walks them in the
    // order of the letters after the one that differs.
    d_.Execute("CREATE TABLE Ort (Name TEXT(20), b TEXT(10))");
    // The unique index decides which of the seven spellings count as the same key.
    d_.Execute("CREATE UNIQUE INDEX ixName ON Ort (Name)");
    const std::pair<const char*, const char*> zeilen[] = {
        {"ıa", "1"}, {"İb", "2"}, {"ıc", "3"}, {"İd", "4"}, {"İstanbul", "5"}, {"ıstanbul", "6"}, {"istanbul", "7"}};
    for (const auto& [name, b] : zeilen)
        EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO Ort (Name, b) VALUES (?, ?)", {S(name), S(b)}); }), 0) << name;
    // "İSTANBUL" collides with row 5, "İstanbul", while the spellings with dotless ı and plain i
    // were all accepted as distinct.
    EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO Ort (Name, b) VALUES ('İSTANBUL', 'x')"); }), errDuplicateKey);

    Recordset rs = d_.OpenRecordset("Ort", dbOpenTable);
    rs.SetIndex("ixName");
    const std::pair<const char*, const char*> suche[] = {
        {"İSTANBUL", "5"}, {"ıSTANBUL", "6"}, {"ISTANBUL", "7"}, {"ıA", "1"}, {"İB", "2"}, {"ıc", "3"}, {"İD", "4"}};
    for (const auto& [name, b] : suche) {
        rs.Seek("=", {S(name)});
        ASSERT_FALSE(rs.NoMatch()) << name;
        EXPECT_EQ(rs.Fields("b").Value().AsString(), b) << name;
    }
    // Row 1 begins with dotless ı, so "İa" with a dotted İ finds nothing.
    rs.Seek("=", {S("İa")});
    EXPECT_TRUE(rs.NoMatch());
    std::vector<std::string> folge;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) folge.push_back(rs.Fields("b").Value().AsString());
    // istanbul, with plain i, comes first. The rest follow by their second letter a, b, c, d, s,
    // with İstanbul before ıstanbul.
    EXPECT_EQ(folge, (std::vector<std::string>{"7", "1", "2", "3", "4", "5", "6"}));
    // In a query, 'İstanbul' equals only its own row, not ıstanbul and not istanbul.
    Recordset eq = d_.OpenRecordset("SELECT * FROM Ort WHERE Name = 'İstanbul'", dbOpenSnapshot);
    EXPECT_EQ(eq.RecordCount(), 1);
}

TEST_F(DbOps, TextsOfOtherLettersAndOfMalformedBytes) {
    // Letters beyond Latin-1 are one letter in either case; a byte that is
    // not part of well-formed UTF-8 is its Latin-1 character, and bytes that
    // only an overlong reading makes "A" are no "a".
    d_.Execute("CREATE TABLE Ort (Name TEXT(20), b TEXT(10))");
    d_.Execute("CREATE UNIQUE INDEX ixName ON Ort (Name)");
    const std::pair<const char*, const char*> zeilen[] = {
        {"a", "1"}, {"\xE0\x81\x81", "2"}, {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "3"}, {"\xC4", "4"}, {"\xD0\x96", "5"}};
    for (const auto& [name, b] : zeilen)
        EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO Ort (Name, b) VALUES (?, ?)", {S(name), S(b)}); }), 0) << name;
    // Each of these texts is already taken by one of the five rows under the unique index's
    // comparison, so each insert is errDuplicateKey.
    for (const char* taken : {"A", "\xC5\x82\xC3\x93\x44\xC5\xB9", "\xC3\xA4", "\xD0\xB6"})
        EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO Ort (Name, b) VALUES (?, 'x')", {S(taken)}); }), errDuplicateKey)
            << taken;
    // DISTINCT returns three names, so none of the three bound texts is taken as equal to another.
    Recordset dist = d_.OpenRecordset("SELECT DISTINCT Name FROM Ort WHERE Name IN (?, ?, ?)", dbOpenSnapshot,
                                      {S("A"), S("\xC3\x84"), S("\xE0\x81\x81")});
    EXPECT_EQ(dist.RecordCount(), 3);
}

TEST_F(DbOps, SnapshotsAndReadOnlyRefuseWrites) {
    Recordset snap = d_.OpenRecordset("SELECT * FROM tblGesamtKapLst", dbOpenSnapshot);
    EXPECT_FALSE(snap.Updatable());
    EXPECT_EQ(ErrorOf([&] { snap.Edit(); }), errReadOnly);
    EXPECT_EQ(ErrorOf([&] { snap.AddNew(); }), errReadOnly);
    d_.Close();

    // The third argument opens the file read-only, as ReadOnly confirms. The second, false, is the
    // exclusive flag that DroppingTheLastReferenceCloses sets to true.
    Database ro = Engine().OpenDatabase(path_, false, true);
    EXPECT_TRUE(ro.ReadOnly());
    Recordset dyn = ro.OpenRecordset("SELECT * FROM tblGesamtKapLst");
    EXPECT_EQ(ErrorOf([&] { dyn.Edit(); }), errReadOnly);
    // A bare table name gives a table recordset here. It refuses AddNew, and Execute refuses the
    // DELETE, just as the dynaset refused Edit.
    Recordset tab = ro.OpenRecordset("tblReorg");
    EXPECT_EQ(ErrorOf([&] { tab.AddNew(); }), errReadOnly);
    EXPECT_EQ(ErrorOf([&] { ro.Execute("DELETE FROM tblReorg"); }), errReadOnly);
}

TEST_F(DbOps, ValuesAreCheckedAgainstTheColumn) {
    Recordset rs = d_.OpenRecordset("SELECT * FROM tblGesamtKapLst");
    // Edit on the dynaset's first row. Each assignment below is checked against its column at
    // once, before Update.
    rs.Edit();
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Art") = S("ABCDEFGHIJK"); }), errFieldTooSmall);   // 11 > 10
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Art") = S("ÄÖÜäöüéèàç"); }), 0);   // characters, not bytes
    EXPECT_EQ(ErrorOf([&] { rs.Fields("VKapitel") = S("abc"); }), errConversion);
    // VSprache is SHORT, so 70000 is outside its range and overflows instead of being cut down.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("VSprache") = L(70000); }), plat::errOverflow);
    rs.Fields("VKapitel") = S("242");   // numeric text converts
    rs.Fields("VSprache") = Variant(2.5);   // half to even
    rs.Update();
    // The numeric text became Long 242, and 2.5 became Integer 2, not 3.
    EXPECT_EQ(rs.Fields("VKapitel").Value(), Variant(int32_t(242)));
    EXPECT_EQ(rs.Fields("VSprache").Value(), Variant(int16_t(2)));
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Nope").Value(); }), errItemNotFound);
    // Update ended edit mode, so another assignment and another Update are both
    // errUpdateWithoutEdit.
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Art") = S("x"); }), errUpdateWithoutEdit);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errUpdateWithoutEdit);

    // The query is updatable as a whole through its plain column Art, but the computed column
    // Doppelt is not.
    Recordset calc = d_.OpenRecordset("SELECT Art, VKapitel * 2 AS Doppelt FROM tblGesamtKapLst");
    ASSERT_TRUE(calc.Updatable());
    calc.Edit();
    EXPECT_EQ(ErrorOf([&] { calc.Fields("Doppelt") = L(1); }), errFieldNotUpdatable);
    // CancelUpdate leaves edit mode without writing anything.
    calc.CancelUpdate();
}

// A row written through a dynaset shows as it was stored, each column named
// in the query (twice, under another name too), while an expression keeps
// what it was read as; a row another connection removed meanwhile is missed
// (3167), and each row added gets the defaults.
TEST_F(DbOps, AWrittenRowShowsAsStoredAndOneGoneMeanwhileIsMissed) {
    // Only one row has Nr 7. Nochmal is Txt again under another name, and Doppelt is computed from
    // Nr.
    Recordset rs = d_.OpenRecordset("SELECT Nr, Txt, Nr * 2 AS Doppelt, Txt AS Nochmal FROM GText WHERE Nr = 7");
    ASSERT_TRUE(rs.Updatable());
    rs.Edit();
    rs.Fields("Txt") = S("sieben");
    rs.Fields("Nr") = S("8");   // numeric text, stored as the number
    rs.Update();
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "sieben");
    EXPECT_EQ(rs.Fields("Nochmal").Value().AsString(), "sieben");
    EXPECT_EQ(rs.Fields("Nr").Value(), L(8));
    // Doppelt keeps the 14 it was read as from Nr 7, although Nr is now stored as 8.
    EXPECT_EQ(rs.Fields("Doppelt").Value(), L(14));

    // A second, non-exclusive connection to the same file deletes the row behind the open dynaset.
    Database other = Engine().OpenDatabase(path_);
    other.Execute("DELETE FROM GText WHERE Nr = 8");
    rs.Edit();
    rs.Fields("Txt") = S("acht");
    // The row with Nr 8 is gone, so Update reports errRecordDeleted, and the count below shows it
    // was not written back.
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errRecordDeleted);
    EXPECT_EQ(d_.OpenRecordset("SELECT * FROM GText WHERE Nr = 8", dbOpenSnapshot).RecordCount(), 0);

    Recordset reorg = d_.OpenRecordset("SELECT * FROM tblReorg");
    // The numeric texts become SHORT values. fldInfo and fldReorg are never set, so they take
    // 'neu' and False.
    for (const char* zahl : {"7", "8", "9"}) {
        reorg.AddNew();
        reorg.Fields("fldZahl") = S(zahl);
        reorg.Update();
    }
    ASSERT_EQ(reorg.RecordCount(), 3);
    // The walk sees the added rows in the order they were added: 7, 8, 9.
    int16_t zahl = 7;
    for (reorg.MoveFirst(); !reorg.Eof(); reorg.MoveNext()) {
        EXPECT_EQ(reorg.Fields("fldZahl").Value(), I(zahl++));
        EXPECT_EQ(reorg.Fields("fldInfo").Value().AsString(), "neu");
        EXPECT_EQ(reorg.Fields("fldReorg").Value(), Variant(false));
    }
}

TEST_F(DbOps, RequiredUniqueAndCounter) {
    Recordset rs = d_.OpenRecordset("tblCount");
    rs.AddNew();
    // Id is a COUNTER and needs no value, but Name was never set.
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errRequired);   // Name is required
    rs.Fields("Name") = S("a");
    rs.Update();
    rs.AddNew();
    rs.Fields("Name") = S("b");
    rs.Update();
    rs.AddNew();
    rs.Fields("Name") = S("A");   // unique index ignores case
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), errDuplicateKey);
    // CancelUpdate drops the refused row, leaving add mode before SetIndex and Seek.
    rs.CancelUpdate();
    rs.SetIndex("ixName");
    rs.Seek("=", {S("B")});
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Fields("Id").Value(), Variant(int32_t(2)));   // counters number the rows
}

TEST_F(DbOps, MovingAndCounting) {
    // Ordered by Sprache, the two rows of 12 are Zwölf (1) and then Douze (2). A snapshot starts
    // on the first row, not on Bof.
    Recordset rs = d_.OpenRecordset("SELECT * FROM GText WHERE Nr = 12 ORDER BY Sprache", dbOpenSnapshot);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Zwölf");
    rs.MoveLast();
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Douze");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Txt").Value(); }), errNoCurrentRecord);
    // From Eof, the first MovePrevious returns to Douze, the second to Zwölf, and the third steps
    // before the first row onto Bof without an error.
    rs.MovePrevious();
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    rs.MoveFirst();
    // Fields by position counts from 0: Nr, Sprache, Txt. Position 3 is past the end and is
    // errItemNotFound.
    EXPECT_EQ(rs.Fields(2).Value().AsString(), "Zwölf");
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.Fields(0).Name(), "Nr");
    EXPECT_EQ(rs.Fields(0).Type(), dbLong);
    EXPECT_EQ(rs.Fields(2).Type(), dbText);
    // Size gives the declared TEXT(255) length.
    EXPECT_EQ(rs.Fields(2).Size(), 255);
    EXPECT_EQ(ErrorOf([&] { rs.Fields(3); }), errItemNotFound);

    Recordset empty = d_.OpenRecordset("SELECT * FROM GText WHERE Nr = 99");
    EXPECT_EQ(empty.RecordCount(), 0);
    // With no rows there is no current record, so MoveFirst and Edit both fail.
    EXPECT_EQ(ErrorOf([&] { empty.MoveFirst(); }), errNoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { empty.Edit(); }), errNoCurrentRecord);
}

TEST_F(DbOps, DeleteAndExecute) {
    Recordset rs = d_.OpenRecordset("SELECT * FROM GText WHERE Nr = 12");
    // Delete removes the current first row of Nr 12. The recordset stays on it, reading it is
    // errRecordDeleted, and RecordCount goes from 2 to 1.
    rs.Delete();
    EXPECT_EQ(ErrorOf([&] { rs.Fields("Txt").Value(); }), errRecordDeleted);
    EXPECT_EQ(rs.RecordCount(), 1);
    // MoveNext reaches Douze, the row that is left.
    rs.MoveNext();
    EXPECT_EQ(rs.Fields("Txt").Value().AsString(), "Douze");
    // The dialect allows "DELETE *". Execute returns the number of rows affected, and only Douze
    // is still left with Nr 12.
    EXPECT_EQ(d_.Execute("DELETE * FROM GText WHERE Nr = ?", {L(12)}), 1);
    EXPECT_EQ(d_.Execute("UPDATE GText SET Txt = ? WHERE Nr = ?", {S("acht"), L(7)}), 1);
    // Execute refuses a SELECT with 3065 instead of returning rows.
    EXPECT_EQ(ErrorOf([&] { d_.Execute("SELECT * FROM GText"); }), 3065);
}

TEST_F(DbOps, QueryErrors) {
    // An unbound ? counts as a missing parameter.
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText WHERE Nr = ?"); }), errTooFewParameters);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText", dbOpenDynaset, {L(1)}); }), errInvalidArgument);
    // An unknown column name is taken as a parameter too, so it is also errTooFewParameters.
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT Unknown FROM GText"); }), errTooFewParameters);
    // Info exists only where a test creates it, not in this file.
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM Info"); }), errNoSuchTable);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELEKT * FROM GText"); }), errInvalidStatement);
    // OpenRecordset takes only texts that return rows, and 3 is not a recordset type accepted
    // here.
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("DELETE FROM GText"); }), errInvalidOperation);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText WHERE (Nr = 1"); }), errSyntax);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText WHERE Nr = = 1"); }), errSyntax);
    EXPECT_EQ(ErrorOf([&] { d_.OpenRecordset("SELECT * FROM GText", 3); }), errInvalidArgument);
}

TEST_F(DbOps, VersionAndHandles) {
    EXPECT_EQ(d_.Version(), "4.0");
    EXPECT_EQ(Engine().Version(), "3.6");
    Recordset rs = d_.OpenRecordset("GText");
    d_.Close();   // closes its recordsets too
    EXPECT_EQ(ErrorOf([&] { rs.RecordCount(); }), errObjectInvalid);
    EXPECT_EQ(ErrorOf([&] { d_.Version(); }), errObjectInvalid);
    EXPECT_EQ(ErrorOf([&] { d_.Close(); }), errObjectInvalid);

    // A default-constructed Database is Nothing, and so is a default Recordset. Using either is
    // errObjectNotSet, not errObjectInvalid.
    Database none;
    EXPECT_TRUE(none.IsNothing());
    EXPECT_EQ(ErrorOf([&] { none.OpenRecordset("GText"); }), plat::errObjectNotSet);
    Recordset noRs;
    EXPECT_EQ(ErrorOf([&] { noRs.Eof(); }), plat::errObjectNotSet);

    dbfix::DbBuilder old;
    // The version is read from the file, so a file marked 0.9 reports 0.9 instead of 4.0.
    old.Version("0.9").Table("x").Col("a", "LONG");
    old.Write(dir_ / "old.mdb");
    EXPECT_EQ(Engine().OpenDatabase(dir_ / "old.mdb").Version(), "0.9");
}

TEST_F(DbOps, DroppingTheLastReferenceCloses) {
    // The fixture's handle is dropped first, so it cannot block the exclusive open below.
    d_ = Database();
    {
        Database a = Engine().OpenDatabase(path_, true);
        Recordset rs = a.OpenRecordset("GText");
        a = Database();   // the recordset still holds the database
        // The exclusive open is still in force because rs keeps the database alive.
        EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(path_); }), errExclusiveElsewhere);
        EXPECT_EQ(rs.RecordCount(), 4);
    }
    // When the scope ends, a and rs are both gone and the file closes, so a new exclusive open
    // succeeds.
    EXPECT_EQ(ErrorOf([&] { Engine().OpenDatabase(path_, true).Close(); }), 0);
}

TEST_F(DbOps, DialectWithBracketsAndLiterals) {
    // Bracketed names, a double-quoted literal and a bare False inside the WHERE are all accepted.
    Recordset rs = d_.OpenRecordset(
        "SELECT [KapText] FROM [tblGesamtKapLst] WHERE [Art] = \"L\" AND ([VKapitel] = 102 OR False)", dbOpenSnapshot);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields("KapText").Value().AsString(), "Lieferant");
    // & joins a text and a number as text: "L" and 102 give "L102".
    Recordset cat = d_.OpenRecordset("SELECT Art & VKapitel AS Name FROM tblGesamtKapLst WHERE VKapitel = 102");
    EXPECT_EQ(cat.Fields("Name").Value().AsString(), "L102");
}

}  // namespace
