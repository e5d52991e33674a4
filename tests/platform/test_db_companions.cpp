// A database file replaced, deleted or renamed by the file layer: the log and
// journal a killed program left beside it never reach the new content.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/db/dao.h"
#include "platform/files.h"
#include "support/dbfixture.h"

namespace {

using namespace db;
namespace fs = std::filesystem;

void MakeListDb(const std::string& path, const std::string& text) {
    dbfix::DbBuilder b;
    b.Table("tblListe")
        .Col("Nr", "LONG")
        .Col("Text", "TEXT(50)")
        .Index("PrimaryKey", {"Nr"}, true)
        .Row({Variant(int32_t(1)), Variant(text)});
    b.Write(path);
}

// The texts of the list, in order of Nr.
std::string Texts(const std::string& path) {
    Database d = Engine().OpenDatabase(path);
    Recordset rs = d.OpenRecordset("SELECT Text FROM tblListe ORDER BY Nr", dbOpenSnapshot);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) out += rs.Fields("Text").Value().AsString() + ";";
    return out;
}


// A program that writes rows and is killed before it closes the file: its
// committed rows stay in the log beside it.
void KilledWhileWriting(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        try {
            Database d = Engine().OpenDatabase(path);
            for (int32_t i = 2; i < 60; ++i)
                d.Execute("INSERT INTO tblListe (Nr, Text) VALUES (?, ?)", {Variant(i), Variant("alt")});
            ::kill(::getpid(), SIGKILL);   // before any close
        } catch (...) {
            _exit(2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(path + "-wal"));
}

class DbCompanions : public ::testing::Test {
protected:
    void SetUp() override { Engine().Reset(); }
    void TearDown() override { Engine().Reset(); }
    std::string P(const char* name) const { return dir_ / name; }
    dbfix::TempDir dir_;
};

TEST_F(DbCompanions, AFileReplacedTakesNoneOfTheOldFilesLog) {
    const std::string fresh = P("vorlage.mdb");
    MakeListDb(fresh, "neu");
    // Copy over it, written whole through the layer (as an extraction), and
    // a new file under the name of one that was deleted by other means.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> ways = {
        {"copy", [&](const std::string& p) { plat::Files().Copy(fresh, p); }},
        {"write", [&](const std::string& p) {
             auto w = plat::Files().CreateAtomic(p);
             const std::string bytes = dbfix::ReadFile(fresh);
             w->Write(bytes.data(), bytes.size());
             w->Commit();
         }},
        {"new name", [&](const std::string& p) {
             fs::remove(p);
             auto w = plat::Files().CreateNew(p);
             const std::string bytes = dbfix::ReadFile(fresh);
             w->Write(bytes.data(), bytes.size());
             w->Commit();
         }},
    };
    for (const auto& [name, replace] : ways) {
        SCOPED_TRACE(name);
        const std::string p = P("kapliz.mdb");
        MakeListDb(p, "alt");
        KilledWhileWriting(p);
        replace(p);
        EXPECT_FALSE(fs::exists(p + "-wal"));
        EXPECT_FALSE(fs::exists(p + "-shm"));
        EXPECT_EQ(Texts(p), "neu;");
        EXPECT_EQ(dbfix::IntegrityCheck(p), "ok");
        fs::remove(p);
    }
    // Renamed onto a name with a stale log: the file takes its own log along.
    const std::string stale = P("jahr.mdb");
    MakeListDb(stale, "alt");
    KilledWhileWriting(stale);
    fs::remove(stale);
    const std::string moved = P("geschrieben.mdb");
    MakeListDb(moved, "neu2");
    KilledWhileWriting(moved);
    plat::Files().Rename(moved, stale);
    EXPECT_FALSE(fs::exists(moved + "-wal"));
    std::string expected = "neu2;";
    for (int i = 2; i < 60; ++i) expected += "alt;";
    EXPECT_EQ(Texts(stale), expected);
    EXPECT_EQ(dbfix::IntegrityCheck(stale), "ok");
}

TEST_F(DbCompanions, AFileDeletedTakesItsLogAlongAndNothingElse) {
    const std::string p = P("arbeit.mdb");
    MakeListDb(p, "alt");
    KilledWhileWriting(p);
    // Not SQLite's: a name that merely looks like a companion stays.
    std::ofstream(p + "-journal") << "Notizen zum Arbeitsstand";
    plat::Files().Kill(p);
    EXPECT_FALSE(fs::exists(p + "-wal"));
    EXPECT_FALSE(fs::exists(p + "-shm"));
    EXPECT_TRUE(fs::exists(p + "-journal"));
    // A new database made under the old name starts empty of the old rows.
    MakeListDb(P("neu.mdb"), "neu");
    plat::Files().Copy(P("neu.mdb"), p);
    EXPECT_EQ(Texts(p), "neu;");
}

}  // namespace
