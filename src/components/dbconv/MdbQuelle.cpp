// The Jet source on mdbtools' libmdb. libmdb finds the tables, columns,
// indexes and rows; the values are taken from the row's stored bytes (see
// JetWerte.h), and memo and OLE values from their long-value pages, which
// this reads through libmdb's page access. libmdb's text forms are not used.
// mdbtools.h puts glib.h inside extern "C", which glib's C++ parts do not
// stand: glib first.
#include <glib.h>
#include <mdbtools.h>

#include <charconv>
#include <cstring>
#include <set>

#include "components/dbconv/JetQuelle.h"
#include "components/dbconv/JetWerte.h"
#include "platform/rterror.h"
#include "platform/text.h"

namespace dbconv {

namespace {

constexpr const char* kQuelle = "Kv4_1dbc.CAppDbConv";
constexpr int kOffsetMaske = 0x1fff;   // a row's offset on its page, without its flags
constexpr int kLvalKopf = 12;          // the part of a memo or OLE value that stands in the row

[[noreturn]] void Unlesbar(const std::string& grund) { plat::Raise(db::errUnrecognizedFormat, kQuelle, grund); }

using db::Variant;

class MdbQuelle : public JetQuelle {
public:
    explicit MdbQuelle(const std::string& pfad) : handle_(mdb_open(pfad.c_str(), MDB_NOFLAGS), mdb_close) {
        mdb_ = handle_.get();
        if (!mdb_) Unlesbar("the file cannot be read as a Jet database");
        format_ = mdb_->f->jet_version == MDB_VER_JET3 ? "Jet 3"
                  : mdb_->f->jet_version == MDB_VER_JET4 ? "Jet 4"
                                                          : "ACE";
        // An encoded file (its pages ciphered with the key of its header) is
        // read by libmdb as if it were plain: taken for what it is.
        if (mdb_->f->db_key != 0) plat::Raise(db::errInvalidPassword, kQuelle, "the file is encrypted");
        // A Jet file is made of whole pages; one that is not was cut short.
        struct stat st {};
        if (::stat(pfad.c_str(), &st) != 0 || st.st_size < 2 * mdb_->fmt->pg_size ||
            st.st_size % mdb_->fmt->pg_size != 0)
            Unlesbar("the file is cut short (not a whole number of pages)");
        seiten_ = static_cast<uint64_t>(st.st_size / mdb_->fmt->pg_size);
        LeseKatalog();
    }


    std::string Format() const override { return format_; }
    const std::vector<JetTabelle>& Tabellen() const override { return tabellen_; }

    int64_t Zeilen(size_t i, const std::function<void(const std::vector<Variant>&)>& zeile) override {
        MdbTableDef* t = tdefs_.at(i).get();
        const JetTabelle& tab = tabellen_.at(i);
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
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, f.colnum));
                werte[static_cast<size_t>(f.colnum)] = Wert(*col, f, tab);
            }
            zeile(werte);
            ++n;
        }
        return n;
    }

private:
    void LeseKatalog() {
        if (!mdb_read_catalog(mdb_, MDB_TABLE)) Unlesbar("its list of tables cannot be read");
        bool systemtabellen = false;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type != MDB_TABLE) continue;
            const std::string name = e->object_name;
            if (plat::EqualsIgnoreAsciiCase(name.substr(0, 4), "MSys")) {
                systemtabellen = true;
                continue;
            }
            if (!mdb_is_user_table(e)) continue;
            MdbTableDef* t = mdb_read_table(e);
            if (!t) Unlesbar("table '" + name + "' cannot be read");
            tdefs_.emplace_back(t, mdb_free_tabledef);
            if (!mdb_read_columns(t) || t->num_cols == 0) Unlesbar("the columns of table '" + name + "' cannot be read");
            mdb_read_indices(t);
            tabellen_.push_back(Tabelle(*t, name));
        }
        // Every Jet file lists its own system tables; a list without them was not read.
        if (!systemtabellen) Unlesbar("its list of tables cannot be read");
    }

    JetTabelle Tabelle(MdbTableDef& t, const std::string& name) const {
        JetTabelle tab;
        tab.name = name;
        tab.zeilen = t.num_rows;
        const bool jet3 = mdb_->f->jet_version == MDB_VER_JET3;
        for (unsigned c = 0; c < t.num_cols; ++c) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t.columns, c));
            JetSpalte s;
            s.name = col->name;
            switch (col->col_type) {
                case MDB_BOOL: s.typ = Spaltentyp::Boolean; break;
                case MDB_BYTE: s.typ = Spaltentyp::Byte; break;
                case MDB_INT: s.typ = Spaltentyp::Integer; break;
                case MDB_LONGINT: s.typ = col->is_long_auto ? Spaltentyp::Zaehler : Spaltentyp::Long; break;
                case MDB_COMPLEX: s.typ = Spaltentyp::Long; break;   // the key of a hidden value table
                case MDB_MONEY: s.typ = Spaltentyp::Waehrung; break;
                case MDB_FLOAT: s.typ = Spaltentyp::Single; break;
                case MDB_DOUBLE:
                case MDB_NUMERIC: s.typ = Spaltentyp::Double; break;
                case MDB_DATETIME: s.typ = Spaltentyp::Datum; break;
                case MDB_TEXT:
                    s.typ = Spaltentyp::Text;
                    s.laenge = jet3 ? col->col_size : col->col_size / 2;   // Jet 4 counts bytes of UTF-16
                    if (s.laenge <= 0) s.laenge = 255;
                    break;
                case MDB_REPID:
                    s.typ = Spaltentyp::Text;
                    s.laenge = 38;
                    break;
                case MDB_MEMO: s.typ = Spaltentyp::Memo; break;
                case MDB_BINARY:
                    s.typ = Spaltentyp::Binaer;
                    s.laenge = col->col_size > 0 ? col->col_size : 255;
                    break;
                case MDB_OLE: s.typ = Spaltentyp::Ole; break;
                default:
                    plat::Raise(db::errConversion, kQuelle,
                                "column '" + s.name + "' of table '" + name + "' has a type (" +
                                    std::to_string(col->col_type) + ") that cannot be converted");
            }
            tab.spalten.push_back(s);
        }
        std::set<std::string> namen;
        for (unsigned x = 0; x < t.num_idxs; ++x) {
            auto* ix = static_cast<MdbIndex*>(g_ptr_array_index(t.indices, x));
            const bool primaer = ix->index_type == 1;
            const bool eindeutig = (ix->flags & MDB_IDX_UNIQUE) != 0;
            // Type 2 stands for a relationship, not an index of its own.
            if (ix->index_type == 2 || !(primaer || eindeutig) || ix->num_keys == 0) continue;
            JetIndex i;
            i.name = ix->name;
            i.primaer = primaer;
            for (unsigned k = 0; k < ix->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                const int nr = ix->key_col_num[k];   // counted from 1
                if (nr < 1 || nr > static_cast<int>(t.num_cols)) Unlesbar("index '" + i.name + "' of table '" + name + "' cannot be read");
                i.spalten.push_back(tab.spalten[static_cast<size_t>(nr - 1)].name);
            }
            if (namen.insert(plat::LowerAscii(i.name)).second) tab.indexe.push_back(i);
        }
        return tab;
    }

    Variant Wert(const MdbColumn& col, const MdbField& f, const JetTabelle& tab) const {
        // A Boolean is its null bit: set is True.
        if (col.col_type == MDB_BOOL) return Variant(!f.is_null);
        if (f.is_null) return Variant(db::kNull);
        const auto* p = static_cast<const unsigned char*>(f.value);
        const size_t n = f.siz > 0 ? static_cast<size_t>(f.siz) : 0;
        const std::string_view roh(reinterpret_cast<const char*>(p), n);
        auto mindestens = [&](size_t bytes) {
            if (n < bytes || !p) Unlesbar("a value of table '" + tab.name + "' cannot be read");
        };
        switch (col.col_type) {
            case MDB_BYTE: mindestens(1); return Variant(static_cast<int16_t>(p[0]));
            case MDB_INT: mindestens(2); return Variant(static_cast<int16_t>(Le16(p)));
            case MDB_LONGINT:
            case MDB_COMPLEX: mindestens(4); return Variant(static_cast<int32_t>(Le32(p)));
            case MDB_MONEY: {
                mindestens(8);
                // Ten-thousandths of the unit: the quotient is the double nearest the decimal.
                return Variant(static_cast<double>(static_cast<int64_t>(Le64(p))) / 10000.0);
            }
            case MDB_FLOAT: {
                mindestens(4);
                const uint32_t bits = Le32(p);
                float v;
                std::memcpy(&v, &bits, 4);
                return Variant(v);
            }
            case MDB_DOUBLE: return Variant(Double(p, n, tab));
            case MDB_DATETIME: {
                auto text = DatumText(Double(p, n, tab));
                if (!text) Unlesbar("a date of table '" + tab.name + "' lies outside the years 100 to 9999");
                return Variant(*text);
            }
            case MDB_NUMERIC: {
                char* s = mdb_numeric_to_string(mdb_, f.start, col.col_scale, col.col_prec);
                double v = 0;
                const std::string t = s ? s : "";
                g_free(s);
                if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc())
                    Unlesbar("a number of table '" + tab.name + "' cannot be read");
                return Variant(v);
            }
            case MDB_TEXT: return Variant(Text(roh));
            case MDB_REPID: mindestens(16); return Variant(GuidText(p));
            case MDB_MEMO: return Variant(Text(LangerWert(p, n, tab)));
            case MDB_OLE: return Variant(LangerWert(p, n, tab));
            case MDB_BINARY: return Variant(std::string(roh));
            default: break;
        }
        Unlesbar("a value of table '" + tab.name + "' cannot be read");
    }

    double Double(const unsigned char* p, size_t n, const JetTabelle& tab) const {
        if (n < 8 || !p) Unlesbar("a value of table '" + tab.name + "' cannot be read");
        const uint64_t bits = Le64(p);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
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
    uint64_t seiten_ = 0;
    std::vector<std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)>> tdefs_;
    std::vector<JetTabelle> tabellen_;
};

}  // namespace

std::unique_ptr<JetQuelle> OeffneMitLibmdb(const std::string& nativerPfad) {
    return std::make_unique<MdbQuelle>(nativerPfad);
}

}  // namespace dbconv
