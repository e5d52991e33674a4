// Fuzzes the database engine with arbitrary files: the bytes as a database
// that is opened and read through (every table, its rows and fields, a seek on
// its "PrimaryKey", and a new row's defaults), and the same bytes as the
// workgroup file of a sound database. Whatever the file holds, the engine
// answers with its own errors (plat::RtError), never anything else, and never
// runs what the file holds.
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/db/dao.h"
#include "platform/db/dbadmin.h"
#include "platform/rterror.h"

namespace {

constexpr int kMaxTables = 8;
constexpr int kMaxRows = 64;

// A sound database for the workgroup case, made once.
const std::string& SoundDatabase() {
    static const std::string path = [] {
        std::string p = fuzz::PrivateFolder() + "/sound.mdb";
        db::Database d = db::CreateDatabase(p);
        d.Execute("CREATE TABLE t (a LONG)");
        d.Close();
        return p;
    }();
    return path;
}

template <class F>
void Tolerating(F f) {
    try {
        f();
    } catch (const plat::RtError&) {
        // The engine's answer to a foreign or damaged file.
    }
}

void ReadTable(db::Database& d, const std::string& name) {
    db::Recordset rs = d.OpenRecordset("[" + name + "]", db::dbOpenTable);
    for (int row = 0; row < kMaxRows && !rs.Eof(); ++row) {
        for (int i = 0; i < rs.FieldCount(); ++i) {
            db::Field f = rs.Fields(i);
            f.Name();
            f.Type();
            f.Value().AsString();
        }
        rs.MoveNext();
    }
    Tolerating([&] {
        rs.SetIndex("PrimaryKey");
        rs.Seek(">=", {db::Variant(int32_t(1))});
    });
    Tolerating([&] {
        rs.AddNew();   // fills the defaults
        for (int i = 0; i < rs.FieldCount(); ++i) rs.Fields(i).Value();
        rs.CancelUpdate();
    });
}

void ReadThrough(const std::string& path) {
    db::Database d = db::Engine().OpenDatabase(path, true, false, ";pwd=fuzz");
    d.Version();
    std::vector<std::string> tables;
    {
        db::Recordset names = d.OpenRecordset("SELECT name FROM sqlite_master WHERE type = 'table'", db::dbOpenSnapshot);
        while (!names.Eof() && static_cast<int>(tables.size()) < kMaxTables) {
            tables.push_back(names.Fields(0).Value().AsString());
            names.MoveNext();
        }
    }
    for (const std::string& t : tables) Tolerating([&] { ReadTable(d, t); });
    d.Close();
}

void RemoveLeftovers(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& sound = SoundDatabase();
    const std::string path = fuzz::WritePrivateFile("input.mdb", data, size);
    db::Engine().Reset();
    Tolerating([&] { ReadThrough(path); });

    // The same bytes as the workgroup file.
    RemoveLeftovers(path);
    fuzz::WritePrivateFile("input.mdb", data, size);
    db::Engine().SetSystemDB(path);
    db::Engine().SetDefaultUser("Admin");
    Tolerating([&] { db::Engine().OpenDatabase(sound, false, true).Close(); });
    db::Engine().Reset();
    RemoveLeftovers(path);
    return 0;
}
