// The names the engine keeps for itself, and the names it stores indexes
// under: a table of a kept name is refused naming it; an index whose usual
// stored name ("table:index") is taken by a table or another table's index is
// stored under a numbered name, and is found, used and dropped by its table
// and its own name like any other.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

#include "platform/db/dao.h"
#include "platform/db/names.h"
#include "platform/rterror.h"
#include "support/dbfixture.h"
#include "support/error_of.h"

namespace {

using namespace db;

using testutil::ErrorOf;

Variant L(int32_t v) { return Variant(v); }

// The error a call raises: its number and text.
plat::RtError Failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const plat::RtError& e) {
        return e;
    }
    return plat::RtError(0, "", "");
}

class DbNames : public ::testing::Test {
protected:
    void SetUp() override {
        Engine().Reset();
        dbfix::DbBuilder b;
        b.Table("Start").Col("a", "LONG");
        b.Write(path_);
        d_ = Engine().OpenDatabase(path_);
    }
    void TearDown() override {
        d_ = Database();
        Engine().Reset();
    }
    // The texts of column b of the table in the order of the index.
    std::vector<std::string> InOrder(const std::string& table, const std::string& index) {
        Recordset rs = d_.OpenRecordset("[" + table + "]", dbOpenTable);
        rs.SetIndex(index);
        std::vector<std::string> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Fields("b").Value().AsString());
        return out;
    }
    // The value of column b of the row the index finds for the key; "" for none.
    std::string Seek(const std::string& table, const std::string& index, int32_t key) {
        Recordset rs = d_.OpenRecordset("[" + table + "]", dbOpenTable);
        rs.SetIndex(index);
        rs.Seek("=", {L(key)});
        return rs.NoMatch() ? "" : rs.Fields("b").Value().AsString();
    }
    dbfix::TempDir dir_;
    std::string path_ = dir_ / "names.mdb";
    Database d_;
};

TEST(DbReservedNames, TheEnginesOwnNamesAndSQLitesAreKept) {
    const struct {
        const char* name;
        bool reserved;
    } cases[] = {
        {"lodrin_engine", true},  {"LODRIN_Engine", true}, {"sqlite_data", true}, {"SQLITE_x", true},
        {"sqlite_", true},        {"lodrin_engines", false}, {"lodrin_users", false}, {"sqlite", false},
        {"my_sqlite_data", false}, {"Start", false},        {"A:B", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsReservedName(c.name), c.reserved) << c.name;
}

TEST_F(DbNames, ATableOfAKeptNameIsRefusedNamingIt) {
    for (const char* name : {"lodrin_engine", "Lodrin_Engine", "sqlite_data", "SQLite_Stat9"}) {
        SCOPED_TRACE(name);
        const plat::RtError e = Failure([&] { d_.Execute(std::string("CREATE TABLE [") + name + "] (a LONG)"); });
        EXPECT_EQ(e.number, errReservedName);
        EXPECT_NE(e.description.find(std::string("'") + name + "'"), std::string::npos) << e.description;
        EXPECT_NE(e.description.find("keeps it for itself"), std::string::npos) << e.description;
    }
    // The engine's own table is still its own: the file opens as before.
    d_.Close();
    d_ = Engine().OpenDatabase(path_);
    EXPECT_EQ(d_.Version(), "4.0");
}

TEST_F(DbNames, ATableBesideAnotherWhoseIndexNamesMeet) {
    // Table "A:B" with index "X", table "A" with index "B:X": both would be
    // stored as "A:B:X". Either may come first.
    for (bool abZuerst : {true, false}) {
        SCOPED_TRACE(abZuerst);
        d_.Execute("CREATE TABLE [A:B] (k LONG, b TEXT(10))");
        d_.Execute("CREATE TABLE [A] (k LONG, b TEXT(10))");
        d_.Execute("INSERT INTO [A:B] (k, b) VALUES (1, 'ab-eins'), (2, 'ab-zwei')");
        d_.Execute("INSERT INTO [A] (k, b) VALUES (1, 'a-eins'), (2, 'a-zwei')");
        const std::string erstes = abZuerst ? "CREATE UNIQUE INDEX [X] ON [A:B] (k)" : "CREATE UNIQUE INDEX [B:X] ON [A] (k)";
        const std::string zweites = abZuerst ? "CREATE UNIQUE INDEX [B:X] ON [A] (k)" : "CREATE UNIQUE INDEX [X] ON [A:B] (k)";
        EXPECT_EQ(ErrorOf([&] { d_.Execute(erstes); }), 0);
        EXPECT_EQ(ErrorOf([&] { d_.Execute(zweites); }), 0);

        EXPECT_EQ(Seek("A:B", "X", 2), "ab-zwei");
        EXPECT_EQ(Seek("A", "B:X", 2), "a-zwei");
        EXPECT_EQ(ErrorOf([&] { Seek("A", "X", 1); }), errNotAnIndex);   // the other table's index
        // Each is unique on its own table.
        EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO [A] (k, b) VALUES (1, 'noch')"); }), errDuplicateKey);
        EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO [A:B] (k, b) VALUES (2, 'noch')"); }), errDuplicateKey);
        // Made again, each is a duplicate of its own table's index.
        EXPECT_EQ(ErrorOf([&] { d_.Execute("CREATE UNIQUE INDEX [B:X] ON [A] (b)"); }), 3284);
        EXPECT_EQ(ErrorOf([&] { d_.Execute("CREATE INDEX [X] ON [A:B] (b)"); }), 3284);

        // They stay found when the file is opened again, and each is dropped by its own name.
        d_.Close();
        d_ = Engine().OpenDatabase(path_);
        EXPECT_EQ(Seek("A", "B:X", 1), "a-eins");
        d_.Execute("DROP INDEX [B:X] ON [A]");
        EXPECT_EQ(ErrorOf([&] { Seek("A", "B:X", 1); }), errNotAnIndex);
        EXPECT_EQ(Seek("A:B", "X", 1), "ab-eins");
        d_.Execute("DROP INDEX [X] ON [A:B]");
        EXPECT_EQ(ErrorOf([&] { Seek("A:B", "X", 1); }), errNotAnIndex);
        d_.Execute("DROP TABLE [A]");
        d_.Execute("DROP TABLE [A:B]");
    }
}

TEST_F(DbNames, ATableNamedLikeTheKeyOfAnother) {
    // Table "T:PrimaryKey" beside table "T" with its primary key, the tables
    // made first (as a conversion makes them), each with a key of its own.
    d_.Execute("CREATE TABLE [T] (k LONG, b TEXT(10))");
    d_.Execute("CREATE TABLE [T:PrimaryKey] (k LONG, b TEXT(10))");
    d_.Execute("INSERT INTO [T] (k, b) VALUES (2, 't-zwei'), (1, 't-eins')");
    d_.Execute("INSERT INTO [T:PrimaryKey] (k, b) VALUES (1, 'tp-eins')");
    EXPECT_EQ(ErrorOf([&] { d_.Execute("CREATE INDEX PrimaryKey ON [T] (k) WITH PRIMARY"); }), 0);
    EXPECT_EQ(ErrorOf([&] { d_.Execute("CREATE INDEX PrimaryKey ON [T:PrimaryKey] (k) WITH PRIMARY"); }), 0);
    EXPECT_EQ(Seek("T", "PrimaryKey", 1), "t-eins");
    EXPECT_EQ(Seek("T:PrimaryKey", "primarykey", 1), "tp-eins");
    EXPECT_EQ(InOrder("T", "PrimaryKey"), (std::vector<std::string>{"t-eins", "t-zwei"}));
    EXPECT_EQ(ErrorOf([&] { d_.Execute("INSERT INTO [T] (k, b) VALUES (2, 'noch')"); }), errDuplicateKey);
    // The table of that name still reads as a table.
    Recordset rs = d_.OpenRecordset("SELECT COUNT(*) AS n FROM [T:PrimaryKey]", dbOpenSnapshot);
    EXPECT_EQ(rs.Fields("n").Value().AsLong(), 1);

    // The other way round the key came first and holds its stored name: a
    // table of that name is refused, naming it.
    d_.Execute("CREATE TABLE [U] (k LONG, b TEXT(10))");
    d_.Execute("CREATE INDEX PrimaryKey ON [U] (k) WITH PRIMARY");
    const plat::RtError e = Failure([&] { d_.Execute("CREATE TABLE [U:PrimaryKey] (k LONG)"); });
    EXPECT_EQ(e.number, errReservedName);
    EXPECT_NE(e.description.find("'U:PrimaryKey'"), std::string::npos) << e.description;
}

TEST_F(DbNames, IndexesOfEarlierFilesAreFoundByTheirNames) {
    // The usual stored name "table:index", and the bare name of an index made
    // by other means, are found as before; the usual name wins. The rows lie
    // in one order by k and in the other by b.
    d_.Execute("CREATE TABLE [G] (k LONG, b TEXT(10))");
    d_.Execute("INSERT INTO [G] (k, b) VALUES (1, 'g-b'), (2, 'g-a')");
    d_.Execute("CREATE INDEX ix ON [G] (k)");
    EXPECT_EQ(Seek("G", "ix", 2), "g-a");
    EXPECT_EQ(Seek("G", "IX", 1), "g-b");
    EXPECT_EQ(ErrorOf([&] { d_.Execute("CREATE INDEX IX ON [G] (b)"); }), 3284);
    d_.Close();
    sqlite3* roh = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &roh), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(roh, "CREATE INDEX nackt ON G (b); CREATE INDEX ix ON G (b)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(roh);
    d_ = Engine().OpenDatabase(path_);
    EXPECT_EQ(InOrder("G", "Nackt"), (std::vector<std::string>{"g-a", "g-b"}));
    EXPECT_EQ(InOrder("G", "ix"), (std::vector<std::string>{"g-b", "g-a"}));   // "G:ix" on k, not "ix" on b
    d_.Execute("DROP INDEX nackt ON G");
    EXPECT_EQ(ErrorOf([&] { InOrder("G", "nackt"); }), errNotAnIndex);
}

}  // namespace
