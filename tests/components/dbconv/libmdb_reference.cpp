/*
 * Reads every user table of a Jet file through libmdb into its name, its column names and types,
 * and its rows as text, to serve as the reference for comparison. Each column is bound to its own
 * buffer, which libmdb fills on every fetch. OLE values are read in full instead.
 */
#include "libmdb_reference.h"

// mdbtools.h puts glib.h inside extern "C", which glib's C++ parts do not
// stand: glib first.
#include <glib.h>
#include <mdbtools.h>

#include <cstdlib>
#include <memory>

namespace jetref {

std::vector<Table> Read(const std::string& path) {
    std::vector<Table> out;
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    // A file that libmdb cannot open gives no tables.
    if (!mdb) return out;
    // Room for the longest value of the test databases (libmdb cuts a longer one,
    // which the comparison would show); libmdb allocates it for every text it reads.
    constexpr size_t kPuffer = 64u << 10;
    mdb_set_bind_size(mdb, kPuffer);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    // Dates come out in the fixed format above and booleans as numbers, so values compare as text.
    mdb_set_boolean_fmt_numbers(mdb);
    if (mdb_read_catalog(mdb, MDB_TABLE)) {
        for (unsigned i = 0; i < mdb->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            // System tables are skipped, and so is any table libmdb cannot read.
            if (e->object_type != MDB_TABLE || !mdb_is_user_table(e)) continue;
            MdbTableDef* t = mdb_read_table(e);
            if (!t) continue;
            mdb_read_columns(t);
            Table tab;
            tab.name = e->object_name;
            std::vector<std::unique_ptr<char[]>> puffer;
            for (unsigned c = 0; c < t->num_cols; ++c) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
                tab.columns.push_back(col->name);
                tab.types.push_back(col->col_type);
                // The buffers are zeroed and kept until the table is done, since every fetch
                // writes into them. Column numbers passed to libmdb start at 1.
                puffer.emplace_back(new char[kPuffer]());
                mdb_bind_column(t, static_cast<int>(c + 1), puffer.back().get(), nullptr);
            }
            mdb_rewind_table(t);
            while (mdb_fetch_row(t)) {
                std::vector<std::string> row;
                for (unsigned c = 0; c < t->num_cols; ++c) {
                    auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, c));
                    if (col->col_type == MDB_OLE) {
                        std::string bytes;
                        // An OLE value with no length stays empty. Any other is read whole, and
                        // libmdb's copy is freed with free().
                        if (col->cur_value_len > 0) {
                            size_t n = 0;
                            void* p = mdb_ole_read_full(mdb, col, &n);
                            bytes.assign(static_cast<const char*>(p), n);
                            std::free(p);
                        }
                        row.push_back(bytes);
                    } else {
                        row.emplace_back(puffer[c].get());
                    }
                }
                tab.rows.push_back(std::move(row));
            }
            mdb_free_tabledef(t);
            out.push_back(std::move(tab));
        }
    }
    mdb_close(mdb);
    return out;
}

}  // namespace jetref
