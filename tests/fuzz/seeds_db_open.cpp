// Seed inputs of the database engine: database and workgroup files made by
// the fixture builder (tables of every column type, defaults, indexes, rows,
// a password, a file secured by a workgroup).
#include "harness.h"
#include "support/dbfixture.h"

// Builds each seed by describing a database to a builder, writing it into the temporary folder and
// reading the file back as the seed's bytes; the folder's files last only for this call. The
// secured database names the workgroup file written just before it, so that file must exist first.
std::vector<fuzz::Seed> fuzz::Seeds() {
    using db::Variant;
    dbfix::TempDir dir;
    std::vector<Seed> out;

    dbfix::DbBuilder texts;
    // The key spans two columns, so the two rows sharing Nr 12 differ only in Sprache; the second
    // holds a null text.
    texts.Table("GText")
        .Col("Nr", "LONG")
        .Col("Sprache", "SHORT")
        .Col("Txt", "TEXT(255)")
        .PrimaryKey({"Nr", "Sprache"})
        .Row({int32_t(12), int16_t(1), "Hallo"})
        .Row({int32_t(12), int16_t(2), Variant(db::kNull)});
    texts.Table("tblReorg").Col("fldReorg", "YESNO", "False").Row({Variant(true)});
    texts.Write(dir / "texts.mdb");
    out.push_back({"texts.mdb", dbfix::ReadFile(dir / "texts.mdb")});

    dbfix::DbBuilder types;
    types.Table("Alle")
        .Col("Id", "COUNTER")
        .Col("B", "BYTE", "0")
        .Col("S", "SHORT", "5")
        .Col("L", "LONG")
        .Col("F", "SINGLE")
        .Col("D", "DOUBLE")
        .Col("C", "CURRENCY")
        .Col("J", "YESNO", "True")
        .Col("T", "DATETIME")
        .Col("X", "TEXT(10)", "'neu'", true)
        .Col("M", "MEMO")
        .Index("ixL", {"L"})
        .Row({int32_t(1), int16_t(2), int16_t(-3), int32_t(4), 1.5f, 2.25, 3.0, true, "2024-01-31 12:00:00", "x",
              "lang"});
    // Written in format version 3.0, while the other databases set no version.
    types.Version("3.0").Write(dir / "types.mdb");
    out.push_back({"types.mdb", dbfix::ReadFile(dir / "types.mdb")});

    dbfix::MakeWorkgroup(dir / "korvo.mdw", {{"Admin", ""}, {"Korvo", "fuzz"}});
    out.push_back({"korvo.mdw", dbfix::ReadFile(dir / "korvo.mdw")});

    dbfix::DbBuilder secured;
    // The password matches the one given to the second workgroup user, and the table is secured by
    // that workgroup file.
    secured.SecuredBy(dir / "korvo.mdw").Password("fuzz").Table("tblReorg").Col("fldReorg", "YESNO");
    secured.Write(dir / "secured.mdb");
    out.push_back({"secured.mdb", dbfix::ReadFile(dir / "secured.mdb")});
    return out;
}
