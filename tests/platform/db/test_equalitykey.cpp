// Equality keys agree with the engine's "column = value": for columns of text
// and of numbers, every value stored against every value given, the keys are
// equal exactly when the engine finds the row.
#include <gtest/gtest.h>

#include "platform/db/dao.h"
#include "platform/db/equalitykey.h"
#include "support/dbfixture.h"

namespace {

using namespace db;

// Builds the label used in failure messages. Null gives just "Null". Otherwise the first
// alternative the Variant holds, checked in the order text, bool, double, float, names it, and
// anything else is called integer. The value's own text follows in single quotes.
std::string Show(const Variant& v) {
    if (v.IsNull()) return "Null";
    const char* kind = v.get_if<std::string>() ? "text" : v.get_if<bool>() ? "bool" : v.get_if<double>() ? "double"
                     : v.get_if<float>() ? "single" : "integer";
    return std::string(kind) + " '" + v.AsString() + "'";
}

// Each stored value is judged against each given value in two ways: by a parameterized query the
// engine runs, and by comparing the EqualityKey of both under the column's field type. The two
// verdicts must match for every pair.
TEST(EqualityKey, AgreesWithTheEnginesComparison) {
    Engine().Reset();
    const struct Column {
        const char* name;
        const char* type;
        std::vector<Variant> stored;
    } columns[] = {
        {"Txt", "TEXT(30)",
         {Variant("N"), Variant("n"), Variant("\xC3\x84rger"), Variant("abc "), Variant("5"), Variant("5.0"),
          Variant("-1"), Variant("\xC3\x9F")}},
        {"Lng", "LONG", {Variant(int32_t(5)), Variant(int32_t(-1)), Variant(int32_t(0)), Variant(int32_t(241))}},
        {"Sht", "SHORT", {Variant(int16_t(2012)), Variant(int16_t(5))}},
        {"Dbl", "DOUBLE", {Variant(0.5), Variant(5.0), Variant(1e20), Variant(-2.25)}},
    };
    // The given values mix numeric texts in several spellings (padded, signed, exponent, hex,
    // trailing or leading point), case variants and trailing blanks, plus numbers of every width
    // and bools. Text and number columns therefore both meet near-misses as well as exact hits.
    const std::vector<Variant> given{
        Variant("N"),       Variant("n"),          Variant("\xC3\xA4RGER"), Variant("abc"),      Variant("abc "),
        Variant("5"),       Variant(" 5 "),        Variant("5.0"),          Variant("5e0"),      Variant("+5"),
        Variant("0x5"),     Variant("5."),         Variant(".5"),           Variant("-2.25"),    Variant("1E+20"),
        Variant("2012"),    Variant("SS"),         Variant(int16_t(5)),     Variant(int32_t(5)), Variant(5.0),
        Variant(5.5),       Variant(0.5f),         Variant(true),           Variant(false),      Variant(int16_t(2012)),
        Variant(int32_t(241)), Variant(241.0),     Variant(1e20),           Variant(-2.25),      Variant("-1"),
    };
    dbfix::TempDir dir;
    dbfix::DbBuilder b;
    auto& t = b.Table("tblWerte").Col("Id", "LONG");
    for (const auto& c : columns) t.Col(c.name, c.type);
    int32_t id = 0;
    // Each stored value gets a row of its own, with a fresh Id and Null in every other column. For
    // example, the third text value lands in the row with Id 3, with Lng, Sht and Dbl all Null.
    for (const auto& c : columns) {
        for (const Variant& v : c.stored) {
            std::vector<Variant> row{Variant(++id)};
            // Comparing addresses picks out the current column, so only that one cell of the row
            // is filled.
            for (const auto& other : columns) row.push_back(&other == &c ? v : Variant(kNull));
            t.Row(row);
        }
    }
    b.Write(dir / "werte.mdb");
    Database d = Engine().OpenDatabase(dir / "werte.mdb");
    int treffer = 0, fehlgriffe = 0;
    for (const auto& c : columns) {
        Recordset rows = d.OpenRecordset(std::string("SELECT * FROM tblWerte WHERE ") + c.name + " IS NOT NULL",
                                         dbOpenSnapshot);
        // The key uses the field type the opened recordset reports, not the declared type string,
        // so it follows the type the engine actually stores.
        const int type = rows.Fields(c.name).Type();
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const Variant stored = rows.Fields(c.name).Value();
            const Variant rowId = rows.Fields("Id").Value();
            for (const Variant& g : given) {
                // Filtering on Id as well as the value means a hit can only be this very row, so
                // RecordCount > 0 is the engine's verdict on this one pair.
                Recordset hit = d.OpenRecordset(std::string("SELECT Id FROM tblWerte WHERE Id = ? AND ") + c.name +
                                                    " = ?",
                                                dbOpenSnapshot, {rowId, g});
                const bool engine = hit.RecordCount() > 0;
                // Counts matches and misses separately so the thresholds below can prove both
                // outcomes occurred.
                ++(engine ? treffer : fehlgriffe);
                const bool keys = EqualityKey(stored, type) == EqualityKey(g, type);
                EXPECT_EQ(keys, engine) << c.name << ": stored " << Show(stored) << ", given " << Show(g);
            }
        }
    }
    // Without these lower bounds the test would also pass if no query ever matched and the keys
    // were simply never equal.
    EXPECT_GT(treffer, 30);   // the table holds both kinds of pair in number
    EXPECT_GT(fehlgriffe, 300);
    // Null has a key of its own: equal to Null only.
    EXPECT_EQ(EqualityKey(Variant(kNull), dbText), EqualityKey(Variant(kNull), dbText));
    EXPECT_NE(EqualityKey(Variant(kNull), dbText), EqualityKey(Variant(""), dbText));
    EXPECT_NE(EqualityKey(Variant(kNull), dbLong), EqualityKey(Variant(int32_t(0)), dbLong));
    // Assigning an empty Database releases the open file before the engine is reset.
    d = Database();
    Engine().Reset();
}

}  // namespace
