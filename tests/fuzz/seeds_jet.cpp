// Seed inputs of the conversion of databases from Windows: the two smaller
// Jet and ACE test databases (the reader reads each whole), copies of them
// cut short and with a page of other bytes, and streams of the reader made
// by its writer (a table of every column type with rows, and an error).
#include <filesystem>

#include "components/dbconv/ReaderStream.h"
#include "harness.h"
#include "support/test_files.h"

namespace {

class Tabelle : public dbconv::JetQuelle {
public:
    Tabelle() {
        using dbconv::Spaltentyp;
        dbconv::JetTabelle t;
        t.name = "Alle";
        t.zeilen = 2;
        t.spalten = {{"J", Spaltentyp::Boolean, 0}, {"B", Spaltentyp::Byte, 0},   {"I", Spaltentyp::Integer, 0},
                     {"L", Spaltentyp::Long, 0},    {"W", Spaltentyp::Waehrung, 0}, {"S", Spaltentyp::Single, 0},
                     {"D", Spaltentyp::Double, 0},  {"T", Spaltentyp::Datum, 0},  {"X", Spaltentyp::Text, 20},
                     {"M", Spaltentyp::Memo, 0},    {"O", Spaltentyp::Ole, 0}};
        t.indexe = {{"PrimaryKey", {"L"}, true}};
        tabellen_.push_back(t);
    }
    std::string Format() const override { return "Jet 4"; }
    const std::vector<dbconv::JetTabelle>& Tabellen() const override { return tabellen_; }
    int64_t Zeilen(size_t, const std::function<void(const std::vector<db::Variant>&)>& zeile) override {
        using db::Variant;
        zeile({Variant(true), Variant(int16_t(7)), Variant(int16_t(-3)), Variant(int32_t(1)), Variant(12.5),
               Variant(1.5f), Variant(2.25), Variant("2024-01-31 12:00:00"), Variant("Umsätze"), Variant("lang"),
               Variant(std::string("\0\1\2", 3))});
        zeile({Variant(false), Variant(db::kNull), Variant(db::kNull), Variant(int32_t(2)), Variant(db::kNull),
               Variant(db::kNull), Variant(db::kNull), Variant(db::kNull), Variant(""), Variant(db::kNull),
               Variant(db::kNull)});
        return 2;
    }

private:
    std::vector<dbconv::JetTabelle> tabellen_;
};

std::string Strom(const std::function<std::unique_ptr<dbconv::JetQuelle>()>& q) {
    std::string s;
    dbconv::WriteStream(q, [&](std::string_view b) { s.append(b); });
    return s;
}

}  // namespace

std::vector<fuzz::Seed> fuzz::Seeds() {
    std::vector<Seed> out;
    out.push_back({"stream.bin", Strom([] { return std::make_unique<Tabelle>(); })});
    out.push_back({"stream-error.bin", Strom([]() -> std::unique_ptr<dbconv::JetQuelle> {
                       plat::Raise(3343, "seed", "the file is cut short");
                   })});
    for (const char* name : {"DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        const std::string ganz = testutil::ReadBytes(std::string(LODRIN_JET_FIXTURES_DIR) + "/" + name);
        if (ganz.size() < 8 * 4096) continue;   // the test databases are not at hand
        out.push_back({name, ganz});
        out.push_back({std::string("cut-") + name, ganz.substr(0, ganz.size() / 2)});
        std::string anders = ganz;
        for (size_t i = 2 * 4096; i < 3 * 4096; i += 7) anders[i] = static_cast<char>(i * 31);
        out.push_back({std::string("page2-") + name, anders});
    }
    return out;
}
