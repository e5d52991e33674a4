// A table's definition read from its bytes: columns with their numbers and
// flags (a calculated column by its extended flags), index data with their
// columns and flags, logical indexes with the number of the data they use and
// their kind; a definition over several pages joined; a short or circular
// one refused. On the Jet test databases, what it reads agrees with libmdb.
#include <gtest/gtest.h>

#include <glib.h>   // before mdbtools.h, which puts it inside extern "C"
#include <mdbtools.h>

#include <map>

#include "components/dbconv/reader/TableDefinition.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace {

using dbconv::reader::DefinitionBytes;
using dbconv::reader::DefinitionLayout;
using dbconv::reader::ParseTableDefinition;
using dbconv::reader::TableDefinition;

// Writes v little-endian into two bytes that must already exist in b; 0x1234 at 45 puts 0x34 at 45
// and 0x12 at 46.
void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>(v >> 8);
}
// Low half first, so 0x7fffffff at 47 becomes FF FF FF 7F in bytes 47 to 50.
void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, static_cast<uint16_t>(v & 0xffff));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }
// Pads each byte with a zero, which is UTF-16LE only for ASCII: "Id" becomes I 00 d 00; other
// bytes are padded, not encoded.
std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

// A Jet 4 definition: columns (type, number, flags, extended flags, length),
// index data (columns, flags) and logical indexes (name, data number, kind).
struct Spalte {
    // Fields in the order of a 25-byte column entry: type at 0, number at 5, flags at 15, extended
    // flags at 16, length at 23.
    uint8_t typ;
    uint16_t nummer;
    uint8_t flags, erweitert;
    uint16_t laenge;
    std::string name;
};
struct Daten {
    // At most 10 are written; the slots after them are filled with 0xFFFF.
    std::vector<uint16_t> spalten;
    uint8_t flags;
};
struct Logisch {
    std::string name;
    // The number of the index data this logical index uses, written at offset 8 of its 28-byte
    // entry; art goes to offset 23.
    uint32_t daten;
    uint8_t art;
};
// Builds the parts in the order the parser reads them, each block after the one before: a 63-byte
// head, 12 zero bytes per index data, the column entries, the column names, the index data
// entries, the logical index entries, then their names.
std::string Jet4Definition(uint32_t zeilen, const std::vector<Spalte>& spalten, const std::vector<Daten>& daten,
                           const std::vector<Logisch>& logisch) {
    std::string b(63, '\0');
    // The type byte of a definition page; the row count goes at 16, the column count at 45, the
    // logical index count at 47 and the index data count at 51.
    b[0] = 0x02;
    Put32(b, 16, zeilen);
    Put16(b, 45, static_cast<uint16_t>(spalten.size()));
    Put32(b, 47, static_cast<uint32_t>(logisch.size()));
    Put32(b, 51, static_cast<uint32_t>(daten.size()));
    // Left zero; the parser has to step over 12 bytes for each index data before the columns
    // start.
    b += std::string(12 * daten.size(), '\0');
    for (const Spalte& s : spalten) {
        std::string e(25, '\0');
        e[0] = static_cast<char>(s.typ);
        Put16(e, 5, s.nummer);
        e[15] = static_cast<char>(s.flags);
        e[16] = static_cast<char>(s.erweitert);
        Put16(e, 23, s.laenge);
        b += e;
    }
    // Each name is its length in bytes, not characters, then its text: "Id" is 04 00 I 00 d 00.
    for (const Spalte& s : spalten) b += Le16(static_cast<uint16_t>(2 * s.name.size())) + Utf16(s.name);
    for (const Daten& d : daten) {
        std::string e(52, '\0');
        // Column slots at 4, 7, … 31, three bytes apart; {3, 7} fills two and leaves eight 0xFFFF.
        for (size_t k = 0; k < 10; ++k) Put16(e, 4 + 3 * k, k < d.spalten.size() ? d.spalten[k] : 0xFFFF);
        e[46] = static_cast<char>(d.flags);
        b += e;
    }
    for (const Logisch& l : logisch) {
        std::string e(28, '\0');
        Put32(e, 4, 99);   // the index's own number, which says nothing of its data
        Put32(e, 8, l.daten);
        e[23] = static_cast<char>(l.art);
        b += e;
    }
    for (const Logisch& l : logisch) b += Le16(static_cast<uint16_t>(2 * l.name.size())) + Utf16(l.name);
    return b;
}

// Column numbers 0, 3, 5 and 7 differ from the positions 0 to 3. Extended flags 0x01 on "Name" and
// 0xC0 on "Voll" test that only the latter counts as calculated.
const std::vector<Spalte> kSpalten = {{4, 0, 0x05, 0, 4, "Id"}, {10, 3, 0x02, 0x01, 100, "Name"},
                                      {10, 5, 0x02, 0xC0, 62, "Voll"}, {5, 7, 0x03, 0, 8, "Preis"}};

TEST(TableDefinition, ColumnsIndexDataAndLogicalIndexesOfAJet4Definition) {
    // "Beziehung" shares index data 1 with "ixNamePreis" but has kind 2, so a logical index and
    // its data are counted apart.
    const std::string b = Jet4Definition(
        17, kSpalten, {{{0}, 0x01}, {{3, 7}, 0x00}, {{7}, 0x81}},
        {{"PrimaryKey", 0, 1}, {"ixNamePreis", 1, 0}, {"ixPreis", 2, 0}, {"Beziehung", 1, 2}});
    const std::optional<TableDefinition> d = ParseTableDefinition(b, DefinitionLayout{});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->rows, 17u);
    ASSERT_EQ(d->columns.size(), 4u);
    EXPECT_EQ(d->columns[1].type, 10);
    EXPECT_EQ(d->columns[1].number, 3);
    EXPECT_EQ(d->columns[1].flags, 0x02);
    EXPECT_FALSE(d->columns[1].Calculated());   // compressed text, not calculated
    EXPECT_TRUE(d->columns[2].Calculated());
    EXPECT_EQ(d->columns[3].length, 8);
    ASSERT_EQ(d->indexData.size(), 3u);
    EXPECT_EQ(d->indexData[1].columns, (std::vector<uint16_t>{3, 7}));
    EXPECT_FALSE(d->indexData[1].Unique());
    EXPECT_TRUE(d->indexData[2].Unique());
    ASSERT_EQ(d->indexes.size(), 4u);
    // Names are kept as their stored UTF-16 bytes, not converted.
    EXPECT_EQ(d->indexes[0].name, Utf16("PrimaryKey"));
    EXPECT_EQ(d->indexes[0].type, 1);
    EXPECT_EQ(d->indexes[2].dataNumber, 2u);
    EXPECT_EQ(d->indexes[3].dataNumber, 1u);
    EXPECT_EQ(d->indexes[3].type, 2);
}

TEST(TableDefinition, ADefinitionThatEndsTooSoonOrCountsTooMuchIsRefused) {
    const std::string b = Jet4Definition(3, kSpalten, {{{0}, 0x01}}, {{"PrimaryKey", 0, 1}});
    // Every strict prefix, the empty one included, must be refused rather than read past its end.
    for (size_t n = 0; n < b.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(ParseTableDefinition(b.substr(0, n), DefinitionLayout{}));
    }
    std::string viele = b;
    // A logical index count far beyond the bytes must fail instead of being trusted for reading or
    // reserving space.
    Put32(viele, 47, 0x7fffffff);
    EXPECT_FALSE(ParseTableDefinition(viele, DefinitionLayout{}));
}

TEST(TableDefinition, PagesOfADefinitionAreJoinedAndACircleOrAMissingPageRefused) {
    const size_t seite = 4096;
    std::map<uint32_t, std::string> seiten;
    // A page of this kind: type byte 0x02 at 0, the next page's number at 4, the rest filled with
    // fuellung so each page's bytes are told apart.
    auto neu = [&](uint32_t nr, uint32_t weiter, char fuellung) {
        std::string p(seite, fuellung);
        p[0] = 0x02;
        Put32(p, 4, weiter);
        seiten[nr] = p;
    };
    auto lies = [&](uint32_t nr) -> std::optional<std::string> {
        auto it = seiten.find(nr);
        if (it == seiten.end()) return std::nullopt;
        return it->second;
    };
    neu(5, 9, 'a');
    neu(9, 0, 'b');
    // Starts at page 5 in a file of 100 pages; lies stands for reading a page and gives nothing
    // for a page that is not in the map.
    std::optional<std::string> b = DefinitionBytes(5, DefinitionLayout{}, 100, lies);
    ASSERT_TRUE(b);
    // The first page is kept whole and each following page without its first 8 bytes, so page 9's
    // 'b's begin right at offset 4096.
    EXPECT_EQ(b->size(), seite + seite - 8);
    EXPECT_EQ(b->substr(seite, 8), std::string(8, 'b'));
    EXPECT_EQ(b->substr(0, 1), std::string(1, '\x02'));
    // The chain runs beyond the file, in a circle, or to a page of another kind.
    neu(9, 12, 'b');
    EXPECT_FALSE(DefinitionBytes(5, DefinitionLayout{}, 100, lies));
    neu(9, 5, 'b');
    EXPECT_FALSE(DefinitionBytes(5, DefinitionLayout{}, 100, lies));
    neu(9, 0, 'b');
    seiten[9][0] = 0x01;
    EXPECT_FALSE(DefinitionBytes(5, DefinitionLayout{}, 100, lies));
    EXPECT_FALSE(DefinitionBytes(7, DefinitionLayout{}, 100, lies));
}

// On the test databases, the definition gives the columns libmdb gives and,
// for every index libmdb matches, the same columns and flags.
TEST(TableDefinition, OnTheTestDatabasesItAgreesWithLibmdb) {
    for (const char* datei : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"}) {
        SCOPED_TRACE(datei);
        const std::string pfad = jetfix::Path(datei);
        const std::string alles = testutil::ReadBytes(pfad);
        ASSERT_FALSE(alles.empty());
        MdbHandle* mdb = mdb_open(pfad.c_str(), MDB_NOFLAGS);
        ASSERT_TRUE(mdb);
        DefinitionLayout layout;
        // The page size follows from the Jet version, so the page count passed on is the file's
        // size divided by it.
        layout.jet3 = mdb->f->jet_version == MDB_VER_JET3;
        const size_t groesse = layout.pageSize();
        ASSERT_TRUE(mdb_read_catalog(mdb, MDB_TABLE));
        int indexe = 0;
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type != MDB_TABLE) continue;
            SCOPED_TRACE(e->object_name);
            const std::optional<std::string> bytes =
                DefinitionBytes(static_cast<uint32_t>(e->table_pg), layout, alles.size() / groesse,
                                [&](uint32_t nr) -> std::optional<std::string> {
                                    // A page that would end past the file's last byte is not
                                    // given, rather than a short one.
                                    if ((nr + 1) * groesse > alles.size()) return std::nullopt;
                                    return alles.substr(nr * groesse, groesse);
                                });
            ASSERT_TRUE(bytes);
            const std::optional<TableDefinition> d = ParseTableDefinition(*bytes, layout);
            ASSERT_TRUE(d);
            MdbTableDef* t = mdb_read_table(e);
            ASSERT_TRUE(t);
            mdb_read_columns(t);
            mdb_read_indices(t);
            EXPECT_EQ(d->rows, t->num_rows);
            ASSERT_EQ(d->columns.size(), t->num_cols);
            for (unsigned c = 0; c < t->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
                bool da = false;
                // Columns are matched by number and type, not by position, since the two lists
                // need not share an order.
                for (const auto& x : d->columns) da = da || (x.number == col->col_num && x.type == col->col_type);
                EXPECT_TRUE(da) << col->name;
            }
            ASSERT_EQ(d->indexes.size(), t->num_idxs);
            for (unsigned x = 0; x < t->num_idxs; ++x) {
                auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t->indices, x));
                // Kind 2 and indexes for which libmdb found no key columns are passed over, as
                // libmdb gives nothing to compare them with.
                if (ix->index_type == 2 || ix->num_keys == 0) continue;
                // Logical indexes are compared in the order both give them, so the x-th of each
                // must be the same index.
                const auto& li = d->indexes[x];
                ASSERT_LT(li.dataNumber, d->indexData.size());
                const auto& daten = d->indexData[li.dataNumber];
                EXPECT_EQ(li.type, ix->index_type);
                EXPECT_EQ(daten.flags, ix->flags) << ix->name;
                ASSERT_EQ(daten.columns.size(), ix->num_keys) << ix->name;
                for (unsigned k = 0; k < ix->num_keys; ++k) {
                    // libmdb's key column numbers count from 1, hence the minus one before looking
                    // up the column.
                    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, ix->key_col_num[k] - 1));
                    EXPECT_EQ(daten.columns[k], col->col_num) << ix->name;
                }
                ++indexe;
            }
            mdb_free_tabledef(t);
        }
        mdb_close(mdb);
        // indexe starts again for each file, so every test database must have at least one index
        // compared.
        EXPECT_GT(indexe, 0);
    }
}

}  // namespace
