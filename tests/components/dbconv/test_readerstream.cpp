// The reader's stream: a source written and read back whole (values of every
// kind, Nulls, text with every byte), its error record raised as the error,
// and a stream that breaks its form at any byte, or carries a value its column
// cannot hold or a name Jet does not allow, refused as damaged (3343).
#include <gtest/gtest.h>

#include <cstring>

#include "components/dbconv/ReaderStream.h"
#include "support/error_of.h"

namespace {

using db::Variant;
using dbconv::JetQuelle;
using dbconv::JetTabelle;
using dbconv::Spaltentyp;
using dbconv::StreamSource;

class Skript : public JetQuelle {
public:
    std::vector<JetTabelle> tabellen;
    std::vector<std::vector<std::vector<Variant>>> zeilen;
    std::string Format() const override { return "ACE"; }
    const std::vector<JetTabelle>& Tabellen() const override { return tabellen; }
    int64_t Zeilen(size_t i, const std::function<void(const std::vector<Variant>&)>& zeile) override {
        for (const auto& z : zeilen.at(i)) zeile(z);
        return static_cast<int64_t>(zeilen.at(i).size());
    }
};

std::unique_ptr<Skript> Beispiel() {
    auto s = std::make_unique<Skript>();
    JetTabelle a;
    a.name = "Umsätze";
    a.zeilen = 3;
    a.spalten = {{"J", Spaltentyp::Boolean, 0}, {"B", Spaltentyp::Byte, 0},     {"I", Spaltentyp::Integer, 0},
                 {"L", Spaltentyp::Long, 0},    {"Z", Spaltentyp::Zaehler, 0},  {"W", Spaltentyp::Waehrung, 0},
                 {"S", Spaltentyp::Single, 0},  {"D", Spaltentyp::Double, 0},   {"T", Spaltentyp::Datum, 0},
                 {"X", Spaltentyp::Text, 40},   {"M", Spaltentyp::Memo, 0},     {"Y", Spaltentyp::Binaer, 16},
                 {"O", Spaltentyp::Ole, 0}};
    a.indexe = {{"PrimaryKey", {"Z"}, true}, {"ixLX", {"L", "X"}, false}};
    std::string alleBytes;
    for (int c = 0; c < 256; ++c) alleBytes.push_back(static_cast<char>(c));
    s->zeilen.push_back({
        {Variant(true), Variant(int16_t(255)), Variant(int16_t(-32768)), Variant(int32_t(-7)), Variant(int32_t(1)),
         Variant(922337203685477.5807), Variant(1.5f), Variant(-0.0), Variant("1899-12-30 00:00:00"),
         Variant("Luleå"), Variant(std::string(100000, 'm')), Variant(std::string("\0\1\2", 3)), Variant(alleBytes)},
        {Variant(false), Variant(db::kNull), Variant(db::kNull), Variant(db::kNull), Variant(int32_t(2)),
         Variant(db::kNull), Variant(db::kNull), Variant(db::kNull), Variant(db::kNull), Variant(""),
         Variant(db::kNull), Variant(db::kNull), Variant("")},
    });
    s->tabellen.push_back(a);
    JetTabelle leer;
    leer.name = "leer";
    leer.spalten = {{"a", Spaltentyp::Text, 1}};
    s->tabellen.push_back(leer);
    s->zeilen.emplace_back();
    return s;
}

std::string Strom(std::function<std::unique_ptr<JetQuelle>()> q) {
    std::string s;
    dbconv::WriteStream(q, [&](std::string_view b) { s.append(b); });
    return s;
}

// A source over bytes, handed out `stueck` at a time, with a limit on a row.
std::unique_ptr<StreamSource> Lies(const std::string& bytes, size_t stueck = 7,
                                   uint64_t zeilengrenze = dbconv::kOhneGrenze) {
    auto pos = std::make_shared<size_t>(0);
    return std::make_unique<StreamSource>(
        [bytes, pos, stueck](char* b, size_t n) {
            const size_t k = std::min({n, stueck, bytes.size() - *pos});
            std::memcpy(b, bytes.data() + *pos, k);
            *pos += k;
            return k;
        },
        zeilengrenze);
}

// Reads a stream to its end; the rows of each table.
std::vector<std::vector<std::vector<Variant>>> Alles(StreamSource& s) {
    std::vector<std::vector<std::vector<Variant>>> out;
    for (size_t i = 0; i < s.Tabellen().size(); ++i) {
        out.emplace_back();
        s.Zeilen(i, [&](const std::vector<Variant>& z) { out.back().push_back(z); });
    }
    s.Finish();
    return out;
}

TEST(ReaderStream, ASourceComesThroughWhole) {
    const std::unique_ptr<Skript> q = Beispiel();
    const std::string bytes = Strom(Beispiel);
    for (size_t stueck : {size_t(1), size_t(7), size_t(1) << 20}) {
        SCOPED_TRACE(stueck);
        std::unique_ptr<StreamSource> s = Lies(bytes, stueck);
        EXPECT_EQ(s->Format(), "ACE");
        ASSERT_EQ(s->Tabellen().size(), 2u);
        const JetTabelle& t = s->Tabellen()[0];
        EXPECT_EQ(t.name, "Umsätze");
        EXPECT_EQ(t.zeilen, 3);
        ASSERT_EQ(t.spalten.size(), q->tabellen[0].spalten.size());
        for (size_t c = 0; c < t.spalten.size(); ++c) {
            EXPECT_EQ(t.spalten[c].name, q->tabellen[0].spalten[c].name);
            EXPECT_EQ(t.spalten[c].typ, q->tabellen[0].spalten[c].typ);
            EXPECT_EQ(t.spalten[c].laenge, q->tabellen[0].spalten[c].laenge);
        }
        ASSERT_EQ(t.indexe.size(), 2u);
        EXPECT_EQ(t.indexe[1].name, "ixLX");
        EXPECT_FALSE(t.indexe[1].primaer);
        EXPECT_EQ(t.indexe[1].spalten, (std::vector<std::string>{"L", "X"}));
        EXPECT_TRUE(t.indexe[0].primaer);
        EXPECT_EQ(Alles(*s), q->zeilen);
    }
}

TEST(ReaderStream, AnErrorOfTheReaderIsRaisedAsItsError) {
    const std::string bytes = Strom([]() -> std::unique_ptr<JetQuelle> {
        plat::Raise(db::errInvalidPassword, "x", "the file is encrypted");
    });
    try {
        Lies(bytes);
        FAIL() << "no error";
    } catch (const plat::RtError& e) {
        EXPECT_EQ(e.number, db::errInvalidPassword);
        EXPECT_EQ(e.description, "the file is encrypted");
    }
    // Raised while the rows are read: after the rows read so far.
    class Bricht : public Skript {
    public:
        int64_t Zeilen(size_t, const std::function<void(const std::vector<Variant>&)>& zeile) override {
            zeile({Variant("a")});
            plat::Raise(db::errUnrecognizedFormat, "x", "a row of table 't' cannot be read");
        }
    };
    const std::string gebrochen = Strom([] {
        auto b = std::make_unique<Bricht>();
        JetTabelle t;
        t.name = "t";
        t.spalten = {{"a", Spaltentyp::Text, 5}};
        b->tabellen.push_back(t);
        return b;
    });
    std::unique_ptr<StreamSource> s = Lies(gebrochen);
    int zeilen = 0;
    EXPECT_EQ(testutil::ErrorOf([&] { s->Zeilen(0, [&](const std::vector<Variant>&) { ++zeilen; }); }), 3343);
    EXPECT_EQ(zeilen, 1);
    // Memory that ran out in the reader is its limit's doing: a refusal of the file.
    const std::string voll = Strom([]() -> std::unique_ptr<JetQuelle> { throw std::bad_alloc(); });
    EXPECT_EQ(testutil::ErrorOf([&] { Lies(voll); }), 3343);
}

// Reads a stream as the conversion does; the error number, 0 when it went through.
int32_t Fehler(const std::string& bytes) {
    return testutil::ErrorOf([&] {
        std::unique_ptr<StreamSource> s = Lies(bytes);
        Alles(*s);
    });
}

TEST(ReaderStream, AStreamCutAtAnyByteOrWithMoreAfterItsEndIsDamaged) {
    const std::string bytes = Strom(Beispiel);
    ASSERT_EQ(Fehler(bytes), 0);
    for (size_t n = 0; n < bytes.size(); n += (n < 4096 ? 1 : 997)) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Fehler(bytes.substr(0, n)), 3343);
    }
    EXPECT_EQ(Fehler(bytes + "Z"), 3343);
}

// A stream with one table of the given columns and one row of raw value bytes.
std::string EineZeile(const std::string& spaltenname, Spaltentyp typ, const std::string& wert,
                      const std::string& indexspalte = "") {
    auto s = std::make_shared<Skript>();
    JetTabelle t;
    t.name = "t";
    t.spalten = {{spaltenname, typ, 10}};
    if (!indexspalte.empty()) t.indexe = {{"ix", {indexspalte}, false}};
    s->tabellen.push_back(t);
    s->zeilen.push_back({{Variant(db::kNull)}});
    std::string b = Strom([s] { return std::make_unique<Skript>(*s); });
    // The row's one value is the Null tag before the table's end: put another in its place.
    const size_t zeile = b.rfind(std::string("R\0T", 3));
    if (zeile == std::string::npos) return b;
    return b.substr(0, zeile + 1) + wert + b.substr(zeile + 2);
}

TEST(ReaderStream, AValueItsColumnCannotHoldOrANameJetDoesNotAllowIsDamaged) {
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Long, std::string("\x04\x01\x00\x00\x00", 5))), 0);
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Long, std::string("\x03\x01\x00", 3))), 3343);
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Boolean, std::string("\x07\x00\x00\x00\x00", 5))), 3343);
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Text, std::string("\x09", 1))), 3343);
    // A name with "]" would end the name in the engine's SQL; an index on a column it does not have.
    EXPECT_EQ(Fehler(EineZeile("a]) ; DROP TABLE x; --", Spaltentyp::Text, std::string(1, '\0'))), 3343);
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Text, std::string(1, '\0'), "b")), 3343);
    EXPECT_EQ(Fehler(EineZeile("a", Spaltentyp::Text, std::string(1, '\0'), "a")), 0);
}

// The reason of the refusal of a name names it, with the table of a column
// or index (a control character shown as "?").
TEST(ReaderStream, ANameJetDoesNotAllowIsNamed) {
    struct Fall {
        std::string tabelle, spalte, index, grund;
    } const faelle[] = {
        {"Kunden]", "a", "", "table 'Kunden]' has a name Jet does not allow"},
        {"t", "Preis]) ; DROP TABLE x; --", "", "column 'Preis]) ; DROP TABLE x; --' of table 't' has a name Jet does not allow"},
        {"t", std::string("a\0b", 3), "", "column 'a?b' of table 't' has a name Jet does not allow"},
        {"t", "a", "ix]", "index 'ix]' of table 't' has a name Jet does not allow"},
        {"", "a", "", "a table has no name"},
        {"t", "", "", "a column of table 't' has no name"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.grund);
        const std::string bytes = Strom([&] {
            auto q = std::make_unique<Skript>();
            JetTabelle t;
            t.name = f.tabelle;
            t.spalten = {{f.spalte, Spaltentyp::Text, 10}};
            if (!f.index.empty()) t.indexe = {{f.index, {f.spalte}, false}};
            q->tabellen.push_back(t);
            q->zeilen.emplace_back();
            return q;
        });
        try {
            Lies(bytes);
            ADD_FAILURE() << "not refused";
        } catch (const plat::RtError& e) {
            EXPECT_EQ(e.number, 3343);
            EXPECT_EQ(e.description, f.grund);
        }
    }
}

// A row that fails while it is written (a value of no kind the stream
// carries; memory that runs out) is taken back: the reader's error stands
// where the row would have, and is raised as its own.
TEST(ReaderStream, ARowThatFailsWhileItIsWrittenLeavesTheReadersError) {
    const std::string bytes = Strom([] {
        auto q = std::make_unique<Skript>();
        JetTabelle t;
        t.name = "t";
        t.spalten = {{"a", Spaltentyp::Text, 10}, {"b", Spaltentyp::Text, 10}};
        q->tabellen.push_back(t);
        q->zeilen.push_back({{Variant("eins"), Variant("zwei")}, {Variant(std::string(1000, 'x')), Variant()}});
        return q;
    });
    std::unique_ptr<StreamSource> s = Lies(bytes);
    std::vector<std::vector<Variant>> zeilen;
    try {
        s->Zeilen(0, [&](const std::vector<Variant>& z) { zeilen.push_back(z); });
        ADD_FAILURE() << "no error";
    } catch (const plat::RtError& e) {
        EXPECT_EQ(e.number, db::errConversion);
        EXPECT_EQ(e.description, "a value of a kind the conversion does not carry");
    }
    EXPECT_EQ(zeilen, (std::vector<std::vector<Variant>>{{Variant("eins"), Variant("zwei")}}));
}

// The conversion holds a row whole: one whose texts take more than its limit
// is refused as the length that passes the limit is read.
TEST(ReaderStream, ARowLargerThanTheLimitIsRefusedNamingItsTable) {
    const std::string bytes = Strom([] {
        auto q = std::make_unique<Skript>();
        JetTabelle t;
        t.name = "Notizen";
        t.spalten = {{"a", Spaltentyp::Memo, 0}, {"b", Spaltentyp::Memo, 0}, {"n", Spaltentyp::Long, 0}};
        q->tabellen.push_back(t);
        q->zeilen.push_back({{Variant(std::string(600, 'a')), Variant(std::string(400, 'b')), Variant(int32_t(1))},
                             {Variant(std::string(999, 'a')), Variant(db::kNull), Variant(int32_t(2))}});
        return q;
    });
    for (uint64_t grenze : {uint64_t(1000), dbconv::kOhneGrenze})
        EXPECT_EQ(Lies(bytes, 7, grenze)->Zeilen(0, [](const std::vector<Variant>&) {}), 2);
    for (uint64_t grenze : {uint64_t(999), uint64_t(600)}) {
        SCOPED_TRACE(grenze);
        std::unique_ptr<StreamSource> s = Lies(bytes, 7, grenze);
        try {
            s->Zeilen(0, [](const std::vector<Variant>&) {});
            ADD_FAILURE() << "not refused";
        } catch (const plat::RtError& e) {
            EXPECT_EQ(e.number, 3343);
            EXPECT_EQ(e.description,
                      "a row of table 'Notizen' is larger than the limit of " + std::to_string(grenze) + " bytes");
        }
    }
}

TEST(ReaderStream, TablesAreReadInTheirOrder) {
    std::unique_ptr<StreamSource> s = Lies(Strom(Beispiel));
    EXPECT_EQ(testutil::ErrorOf([&] { s->Zeilen(1, [](const std::vector<Variant>&) {}); }), 3343);
}

}  // namespace
