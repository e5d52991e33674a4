// The Jet source on mdbtools' libmdb. libmdb finds the tables and their rows;
// what a table is made of (columns, indexes) is read from its definition's
// bytes (TableDefinition.h), the values from the row's stored bytes (see
// JetWerte.h), and memo and OLE values from their long-value pages, which
// this reads through libmdb's page access. libmdb's text forms are not used.
//
// libmdb passes over a page the file does not hold without a word, so a file
// cut short at a page boundary would read as one with fewer tables or rows.
// Every page that the list of tables or a table's definition names is
// therefore checked to lie within the file, and the list of tables is read
// whole, before anything is read.
// mdbtools.h puts glib.h inside extern "C", which glib's C++ parts do not
// stand: glib first.
#include <glib.h>
#include <mdbtools.h>

#include <charconv>
#include <cstring>
#include <set>

#include "components/dbconv/reader/JetWerte.h"
#include "components/dbconv/reader/MdbQuelle.h"
#include "components/dbconv/reader/TableDefinition.h"
#include "components/dbconv/reader/UsageMap.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/text.h"

namespace dbconv::reader {

namespace {

constexpr const char* kQuelle = "Kv4_1dbc.CAppDbConv";
constexpr int kOffsetMaske = 0x1fff;   // a row's offset on its page, without its flags
constexpr int kLvalKopf = 12;          // the part of a memo or OLE value that stands in the row
constexpr unsigned long kKatalogseite = 2;   // the definition of the list of tables
constexpr int kHoechsteSpaltennummer = 255;  // libmdb keeps a column's number in one byte

// The file's type codes as libmdb names them (compared as numbers: the two
// enumerations are of different types).
static_assert(MDB_BOOL == +kJetBoolean && MDB_BYTE == +kJetByte && MDB_INT == +kJetInteger &&
              MDB_LONGINT == +kJetLong && MDB_MONEY == +kJetWaehrung && MDB_FLOAT == +kJetSingle &&
              MDB_DOUBLE == +kJetDouble && MDB_DATETIME == +kJetDatum && MDB_BINARY == +kJetBinaer &&
              MDB_TEXT == +kJetText && MDB_OLE == +kJetOle && MDB_MEMO == +kJetMemo && MDB_REPID == +kJetGuid &&
              MDB_NUMERIC == +kJetDezimal && MDB_COMPLEX == +kJetKomplex);

[[noreturn]] void Unlesbar(const std::string& grund) { plat::Raise(db::errUnrecognizedFormat, kQuelle, grund); }
[[noreturn]] void NichtUebertragbar(const std::string& grund) { plat::Raise(db::errConversion, kQuelle, grund); }

using db::Variant;

std::string Wo(const std::string& spalte, const std::string& tabelle) {
    return "column '" + spalte + "' of table '" + tabelle + "'";
}

// How a column of a table is read.
struct Spaltenart {
    int typ = 0;              // the type its values are stored in (libmdb's MDB_TEXT ...)
    bool berechnet = false;   // a calculated column: its stored result
    int scale = 0, prec = 0;  // of a decimal
};

class MdbQuelle : public JetQuelle {
public:
    explicit MdbQuelle(const std::string& pfad) : handle_(mdb_open(pfad.c_str(), MDB_NOFLAGS), mdb_close) {
        mdb_ = handle_.get();
        if (!mdb_) Unlesbar("the file cannot be read as a Jet database");
        format_ = mdb_->f->jet_version == MDB_VER_JET3 ? "Jet 3"
                  : mdb_->f->jet_version == MDB_VER_JET4 ? "Jet 4"
                                                          : "ACE";
        layout_.jet3 = mdb_->f->jet_version == MDB_VER_JET3;
        // An encoded file (its pages ciphered with the key of its header) is
        // read by libmdb as if it were plain: taken for what it is.
        if (mdb_->f->db_key != 0) plat::Raise(db::errInvalidPassword, kQuelle, "the file is encrypted");
        // A Jet file is made of whole pages; one that is not was cut short.
        try {
            datei_ = plat::Files().OpenRead(pfad);
        } catch (const plat::RtError&) {
        }
        const int64_t groesse = datei_ ? datei_->Size() : 0;
        if (!datei_ || groesse < 2 * mdb_->fmt->pg_size || groesse % mdb_->fmt->pg_size != 0 ||
            static_cast<size_t>(mdb_->fmt->pg_size) != layout_.pageSize())
            Unlesbar("the file is cut short (not a whole number of pages)");
        seiten_ = static_cast<uint64_t>(groesse / mdb_->fmt->pg_size);
        LeseKatalog();
    }

    std::string Format() const override { return format_; }
    const std::vector<JetTabelle>& Tabellen() const override { return tabellen_; }

    int64_t Zeilen(size_t i, const std::function<void(const std::vector<Variant>&)>& zeile) override {
        MdbTableDef* t = tdefs_.at(i).get();
        const JetTabelle& tab = tabellen_.at(i);
        const std::vector<Spaltenart>& arten = arten_.at(i);
        mdb_rewind_table(t);
        std::vector<MdbField> felder(t->num_cols);
        std::vector<Variant> werte(t->num_cols);
        int64_t n = 0;
        while (mdb_fetch_row(t)) {
            int start = 0;
            size_t laenge = 0;
            if (t->cur_row == 0 || mdb_find_row(mdb_, static_cast<int>(t->cur_row - 1), &start, &laenge) != 0)
                Unlesbar("a row of table '" + tab.name + "' cannot be read");
            if (mdb_crack_row(t, start & kOffsetMaske, laenge, felder.data()) < 0)
                Unlesbar("a row of table '" + tab.name + "' cannot be read");
            for (unsigned k = 0; k < t->num_cols; ++k) {
                const MdbField& f = felder[k];
                if (f.colnum < 0 || static_cast<unsigned>(f.colnum) >= t->num_cols)
                    Unlesbar("a row of table '" + tab.name + "' cannot be read");
                const size_t c = static_cast<size_t>(f.colnum);
                werte[c] = Wert(arten[c], f, tab, tab.spalten[c].name);
            }
            zeile(werte);
            ++n;
        }
        return n;
    }

private:
    // A page of the file as it stands; nothing for one beyond its end.
    std::optional<std::string> Seite(uint32_t nr) const {
        if (nr >= seiten_) return std::nullopt;
        std::string p(layout_.pageSize(), '\0');
        const int64_t wo = static_cast<int64_t>(nr) * static_cast<int64_t>(p.size());
        try {
            if (datei_->ReadAt(wo, p.data(), p.size()) != p.size()) return std::nullopt;
        } catch (const plat::RtError&) {
            return std::nullopt;
        }
        return p;
    }
    std::function<std::optional<std::string>(uint32_t)> Seiten() const {
        return [this](uint32_t nr) { return Seite(nr); };
    }

    void LeseKatalog() {
        if (!mdb_read_catalog(mdb_, MDB_TABLE)) Unlesbar("its list of tables cannot be read");
        bool katalog = false;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type != MDB_TABLE) continue;
            const std::string name = e->object_name;
            const bool system = plat::EqualsIgnoreAsciiCase(name.substr(0, 4), "MSys") || !mdb_is_user_table(e);
            std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> t(LiesTabelle(*e), mdb_free_tabledef);
            if (e->table_pg == kKatalogseite) {
                katalog = true;
                PruefeKatalogzeilen(*t);
            }
            if (system) continue;
            if (!mdb_read_columns(t.get()) || !t->columns || t->num_cols == 0 || t->columns->len != t->num_cols)
                Unlesbar("the columns of table '" + name + "' cannot be read");
            const std::optional<TableDefinition> def = ParseTableDefinition(definition_, layout_);
            if (!def) Unlesbar("the definition of table '" + name + "' cannot be read");
            arten_.emplace_back();
            tabellen_.push_back(Tabelle(*t, name, *def, arten_.back()));
            tdefs_.push_back(std::move(t));
        }
        // Every Jet file lists its own list of tables; a list without it was not read.
        if (!katalog) Unlesbar("its list of tables cannot be read");
    }

    // A table of the list with its definition and its page map, every page
    // they name within the file; its definition's bytes in definition_.
    MdbTableDef* LiesTabelle(const MdbCatalogEntry& e) {
        const std::string name = e.object_name;
        const std::string abgeschnitten = "the file is cut short: table '" + name + "' lies beyond its end";
        if (e.table_pg >= seiten_) Unlesbar(abgeschnitten);
        std::optional<std::string> def =
            DefinitionBytes(static_cast<uint32_t>(e.table_pg), layout_, seiten_, Seiten());
        if (!def) Unlesbar("the definition of table '" + name + "' is damaged or lies beyond the file's end");
        definition_ = std::move(*def);
        MdbTableDef* t = mdb_read_table(const_cast<MdbCatalogEntry*>(&e));
        if (!t) Unlesbar("table '" + name + "' cannot be read");
        const std::optional<uint64_t> hoechste = t->usage_map
            ? HighestMappedPage(std::string_view(reinterpret_cast<const char*>(t->usage_map), t->map_sz),
                                layout_.pageSize(), Seiten())
            : std::nullopt;
        if (!hoechste || *hoechste >= seiten_) {
            mdb_free_tabledef(t);
            Unlesbar(hoechste ? "the file is cut short: pages of table '" + name + "' lie beyond its end"
                              : "the page map of table '" + name + "' cannot be read");
        }
        return t;
    }

    // The list of tables read whole: as many rows as its definition counts,
    // and each long value of a row (a table's properties) on a page of the file.
    void PruefeKatalogzeilen(MdbTableDef& t) {
        if (!mdb_read_columns(&t) || !t.columns || t.columns->len != t.num_cols)
            Unlesbar("its list of tables cannot be read");
        std::vector<MdbField> felder(t.num_cols);
        mdb_rewind_table(&t);
        int64_t n = 0;
        while (mdb_fetch_row(&t)) {
            ++n;
            int start = 0;
            size_t laenge = 0;
            if (t.cur_row == 0 || mdb_find_row(mdb_, static_cast<int>(t.cur_row - 1), &start, &laenge) != 0 ||
                mdb_crack_row(&t, start & kOffsetMaske, laenge, felder.data()) < 0)
                Unlesbar("its list of tables cannot be read");
            for (const MdbField& f : felder) {
                if (f.colnum < 0 || static_cast<unsigned>(f.colnum) >= t.num_cols) continue;
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.columns, f.colnum));
                if ((col->col_type != MDB_OLE && col->col_type != MDB_MEMO) || f.is_null || f.siz < kLvalKopf ||
                    !f.value)
                    continue;
                const auto* p = static_cast<const unsigned char*>(f.value);
                if (!(Le32(p) & 0x80000000u) && (Le32(p + 4) >> 8) >= seiten_)
                    Unlesbar("the file is cut short: its list of tables names a page beyond its end");
            }
        }
        if (n < static_cast<int64_t>(t.num_rows)) Unlesbar("its list of tables cannot be read whole");
    }

    // A property of a column that libmdb read from the list of tables.
    static std::optional<int> ZahlEigenschaft(const MdbColumn& c, const char* name) {
        const char* v = mdb_col_get_prop(&c, name);
        if (!v) return std::nullopt;
        int n = 0;
        const char* ende = v + std::strlen(v);
        if (std::from_chars(v, ende, n).ptr != ende || ende == v) return std::nullopt;
        return n;
    }

    JetSpalte Spalte(const MdbColumn& col, const ColumnDefinition& def, const std::string& tabelle,
                     Spaltenart& art) const {
        constexpr int kLaengsterText = 255;   // characters of a text column
        // The bytes a calculated column stores besides its result (a head of
        // 20, a tail of 3), counted in its size.
        constexpr int kBerechnetZusatz = 23;
        const bool jet3 = layout_.jet3;
        JetSpalte s;
        s.name = col.name;
        art.typ = col.col_type;
        art.scale = col.col_scale;
        art.prec = col.col_prec;
        art.berechnet = !jet3 && def.Calculated();
        if (art.berechnet) {
            // The type of the result is a property of the column; the type the
            // definition gives is not the result's.
            const std::optional<int> ergebnis = ZahlEigenschaft(col, "ResultType");
            if (!ergebnis)
                NichtUebertragbar("the result type of calculated " + Wo(s.name, tabelle) + " cannot be read");
            art.typ = *ergebnis;
        }
        switch (art.typ) {
            case MDB_BOOL: s.typ = Spaltentyp::Boolean; break;
            case MDB_BYTE: s.typ = Spaltentyp::Byte; break;
            case MDB_INT: s.typ = Spaltentyp::Integer; break;
            case MDB_LONGINT:
                s.typ = !art.berechnet && col.is_long_auto ? Spaltentyp::Zaehler : Spaltentyp::Long;
                break;
            case MDB_MONEY: s.typ = Spaltentyp::Waehrung; break;
            case MDB_FLOAT: s.typ = Spaltentyp::Single; break;
            case MDB_DOUBLE: s.typ = Spaltentyp::Double; break;
            case MDB_DATETIME: s.typ = Spaltentyp::Datum; break;
            case MDB_TEXT:
                s.typ = Spaltentyp::Text;
                // Jet 4 counts bytes of UTF-16; a calculated text's size holds
                // the head and tail of its stored result besides.
                s.laenge = jet3 ? col.col_size : (col.col_size - (art.berechnet ? kBerechnetZusatz : 0)) / 2;
                if (s.laenge <= 0 || s.laenge > kLaengsterText) s.laenge = kLaengsterText;
                break;
            case MDB_REPID:
                s.typ = Spaltentyp::Text;
                s.laenge = 38;
                break;
            case MDB_MEMO: s.typ = Spaltentyp::Memo; break;
            case MDB_COMPLEX:
                NichtUebertragbar(Wo(s.name, tabelle) +
                                  " holds attachments, several values or the versions of a memo (a complex "
                                  "column), which cannot be carried over");
            // A decimal is carried as the double nearest it, its result too.
            case MDB_NUMERIC: s.typ = Spaltentyp::Double; break;
            default:
                if (!art.berechnet) {
                    switch (art.typ) {
                        case MDB_BINARY:
                            s.typ = Spaltentyp::Binaer;
                            s.laenge = col.col_size > 0 ? col.col_size : 255;
                            return s;
                        case MDB_OLE: s.typ = Spaltentyp::Ole; return s;
                        default: break;
                    }
                }
                NichtUebertragbar(std::string(art.berechnet ? "calculated " : "") + Wo(s.name, tabelle) +
                                  " has a type (" + std::to_string(art.typ) + ") that cannot be converted");
        }
        return s;
    }

    JetTabelle Tabelle(MdbTableDef& t, const std::string& name, const TableDefinition& def,
                       std::vector<Spaltenart>& arten) const {
        JetTabelle tab;
        tab.name = name;
        tab.zeilen = t.num_rows;
        // libmdb's columns (in the order of their numbers) are the definition's.
        const std::string unlesbar = "the definition of table '" + name + "' cannot be read";
        if (def.columns.size() != t.num_cols) Unlesbar(unlesbar);
        for (unsigned c = 0; c < t.num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.columns, c));
            const ColumnDefinition* d = nullptr;
            for (const ColumnDefinition& x : def.columns)
                if (x.number > kHoechsteSpaltennummer || (x.number == col->col_num && d)) Unlesbar(unlesbar);
                else if (x.number == col->col_num) d = &x;
            if (!d) Unlesbar(unlesbar);
            arten.emplace_back();
            tab.spalten.push_back(Spalte(*col, *d, name, arten.back()));
        }
        // Every primary key and unique index, with its columns; one that cannot
        // be made out is named, never left out.
        std::set<std::string> namen;
        for (const LogicalIndex& li : def.indexes) {
            if (li.type == 2) continue;   // the other end of a relationship, not an index of its own
            JetIndex ix;
            ix.name = layout_.jet3 ? Jet3Text(li.name, mdb_->f->code_page).value_or("?") : Jet4Text(li.name);
            ix.primaer = li.type == 1;
            const std::string kaputt = "index '" + ix.name + "' of table '" + name + "' cannot be read";
            if (li.dataNumber >= def.indexData.size()) Unlesbar(kaputt);
            const IndexData& daten = def.indexData[li.dataNumber];
            if (!ix.primaer && !daten.Unique()) continue;
            if (daten.columns.empty()) Unlesbar(kaputt);
            for (uint16_t nr : daten.columns) {
                size_t k = 0;
                while (k < t.num_cols && static_cast<MdbColumn*>(g_ptr_array_index(t.columns, k))->col_num != nr) ++k;
                if (k == t.num_cols)
                    Unlesbar("index '" + ix.name + "' of table '" + name + "' names a column the table does not have");
                ix.spalten.push_back(tab.spalten[k].name);
            }
            if (namen.insert(plat::LowerAscii(ix.name)).second) tab.indexe.push_back(ix);
        }
        return tab;
    }

    Variant Wert(const Spaltenart& art, const MdbField& f, const JetTabelle& tab, const std::string& spalte) const {
        if (art.berechnet) return Berechnet(art, f, tab, spalte);
        // A Boolean is its null bit: set is True.
        if (art.typ == MDB_BOOL) return Variant(!f.is_null);
        if (f.is_null) return Variant(db::kNull);
        const auto* p = static_cast<const unsigned char*>(f.value);
        const size_t n = f.siz > 0 && p ? static_cast<size_t>(f.siz) : 0;
        const std::string_view roh(reinterpret_cast<const char*>(p), n);
        const std::string kaputt = "a value of table '" + tab.name + "' cannot be read";
        switch (art.typ) {
            case MDB_NUMERIC: {
                char* s = mdb_numeric_to_string(mdb_, f.start, art.scale, art.prec);
                double v = 0;
                const std::string t = s ? s : "";
                g_free(s);
                if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc())
                    Unlesbar("a number of table '" + tab.name + "' cannot be read");
                return Variant(v);
            }
            case MDB_TEXT: return Variant(Text(roh));
            case MDB_MEMO: return Variant(Text(LangerWert(p, n, tab)));
            case MDB_OLE: return Variant(LangerWert(p, n, tab));
            case MDB_BINARY: return Variant(std::string(roh));
            default: break;
        }
        std::optional<Variant> v = Festwert(art.typ, roh, false);
        if (!v) Unlesbar(art.typ == MDB_DATETIME ? "a date of table '" + tab.name + "' lies outside the years 100 to 9999"
                                                 : kaputt);
        return *v;
    }

    // A calculated column's value: the result it keeps, in its result type.
    Variant Berechnet(const Spaltenart& art, const MdbField& f, const JetTabelle& tab, const std::string& spalte) const {
        if (f.is_null || !f.value || f.siz <= 0) return Variant(db::kNull);
        const auto* p = static_cast<const unsigned char*>(f.value);
        const auto n = static_cast<size_t>(f.siz);
        // A memo's result stands in its long value.
        const std::string gespeichert = art.typ == MDB_MEMO ? LangerWert(p, n, tab)
                                                              : std::string(reinterpret_cast<const char*>(p), n);
        std::optional<Variant> v = CalculatedValue(art.typ, gespeichert);
        if (!v) Unlesbar("a value of calculated " + Wo(spalte, tab.name) + " cannot be read");
        return *v;
    }

    std::string Text(std::string_view roh) const {
        if (mdb_->f->jet_version != MDB_VER_JET3) return Jet4Text(roh);
        auto t = Jet3Text(roh, mdb_->f->code_page);
        if (!t) Unlesbar("its text is in code page " + std::to_string(mdb_->f->code_page) + ", which cannot be read here");
        return *t;
    }

    // A memo or OLE value: its head in the row (length and flags, then the
    // page and row of its first piece), the bytes in the row itself (inline),
    // in one row of a long-value page, or in a chain of such rows, each
    // beginning with the page and row of the next.
    std::string LangerWert(const unsigned char* p, size_t n, const JetTabelle& tab) const {
        const std::string kaputt = "a memo or OLE value of table '" + tab.name + "' cannot be read";
        if (n == 0) return {};
        if (n < static_cast<size_t>(kLvalKopf) || !p) Unlesbar(kaputt);
        const uint32_t kopf = Le32(p);
        const uint32_t laenge = kopf & 0x3fffffff;
        if (kopf & 0x80000000u) return std::string(reinterpret_cast<const char*>(p) + kLvalKopf, n - kLvalKopf);
        int seiteZeile = static_cast<int>(Le32(p + 4));
        std::string wert;
        if (kopf & 0x40000000u) {
            void* buf = nullptr;
            int start = 0;
            size_t len = 0;
            if (mdb_find_pg_row(mdb_, seiteZeile, &buf, &start, &len) != 0) Unlesbar(kaputt);
            return std::string(static_cast<const char*>(buf) + start, len);
        }
        if (kopf & 0xc0000000u) Unlesbar(kaputt);
        // A chain longer than the file has pages runs in a circle.
        for (uint64_t stuecke = 0; seiteZeile != 0; ++stuecke) {
            void* buf = nullptr;
            int start = 0;
            size_t len = 0;
            if (stuecke > seiten_ || mdb_find_pg_row(mdb_, seiteZeile, &buf, &start, &len) != 0 || len < 4)
                Unlesbar(kaputt);
            const auto* b = static_cast<const unsigned char*>(buf) + start;
            if (wert.size() + (len - 4) > laenge) Unlesbar(kaputt);
            wert.append(reinterpret_cast<const char*>(b) + 4, len - 4);
            seiteZeile = static_cast<int>(Le32(b));
        }
        if (wert.size() != laenge) Unlesbar(kaputt);
        return wert;
    }

    // The tables' definitions go before the file's handle.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> handle_;
    MdbHandle* mdb_ = nullptr;
    std::string format_;
    DefinitionLayout layout_;
    std::unique_ptr<plat::FileReader> datei_;
    uint64_t seiten_ = 0;
    std::string definition_;   // the bytes of the definition read last
    std::vector<std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)>> tdefs_;
    std::vector<JetTabelle> tabellen_;
    std::vector<std::vector<Spaltenart>> arten_;
};

}  // namespace

std::unique_ptr<JetQuelle> OeffneMitLibmdb(const std::string& nativerPfad) {
    return std::make_unique<MdbQuelle>(nativerPfad);
}

}  // namespace dbconv::reader
