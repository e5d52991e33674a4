/*
 * Locates and patches the raw bytes of a Jet 4 or ACE file. Offen opens a table through libmdb to
 * get its definition page, column numbers and row positions. TeileVon, NullBits and Spaltennummer
 * each open the file afresh and turn that into absolute file offsets, reading the page bytes
 * themselves where libmdb gives no offset. SetzeEigenschaft and BenenneEigenschaftUm search the
 * whole file's bytes for property blocks and names. Every write goes through Schreibe, which
 * overwrites bytes in place, so offsets found before a write stay valid afterwards.
 */
#include "jet_patch.h"

#include <gtest/gtest.h>

#include <glib.h>   // before mdbtools.h, which puts it inside extern "C"
#include <mdbtools.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "support/test_files.h"

namespace jetpatch {

namespace {

// Every page offset below is page number times this size.
constexpr size_t kSeite = 4096;

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// A table of the file, opened with libmdb, with its columns.
struct Offen {
    // Members are destroyed in reverse order, so the table definition t is freed before the handle
    // it was read from is closed.
    std::unique_ptr<MdbHandle, void (*)(MdbHandle*)> mdb{nullptr, mdb_close};
    std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> t{nullptr, mdb_free_tabledef};
    Offen(const std::string& datei, const std::string& tabelle) {
        mdb.reset(mdb_open(datei.c_str(), MDB_NOFLAGS));
        // Jet 3 is refused because the offsets TeileVon reads follow the Jet 4 layout.
        if (!mdb || mdb->f->jet_version == MDB_VER_JET3 || !mdb_read_catalog(mdb.get(), MDB_TABLE))
            throw std::runtime_error("not a Jet 4 or ACE file: " + datei);
        // The loop stops at the first table entry with the name.
        for (unsigned i = 0; i < mdb->num_catalog && !t; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (e->object_type == MDB_TABLE && tabelle == e->object_name) t.reset(mdb_read_table(e));
        }
        if (!t || !mdb_read_columns(t.get())) throw std::runtime_error("no table " + tabelle);
    }
    MdbColumn* Spalte(size_t i) const { return static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i)); }
    const MdbColumn& Spalte(const std::string& name) const {
        for (unsigned i = 0; i < t->num_cols; ++i)
            if (name == Spalte(i)->name) return *Spalte(i);
        throw std::runtime_error("no column " + name);
    }
};

}  // namespace

Teile TeileVon(const std::string& datei, const std::string& tabelle) {
    Offen o(datei, tabelle);
    const std::string alles = testutil::ReadBytes(datei);
    Teile teile;
    teile.definitionsseite = static_cast<uint32_t>(o.t->entry->table_pg);
    const size_t basis = size_t(teile.definitionsseite) * kSeite;
    const std::string def = alles.substr(basis, kSeite);
    // A nonzero value at offset 4 is taken as a following definition page, which these offsets
    // cannot follow.
    if (Le32(def, 4) != 0) throw std::runtime_error("a definition of more than one page");
    teile.zeilenzahl = basis + 16;
    // Column entries start at 63, after 12 bytes per index data count. With 2 data indexes they
    // start at 63 + 24 = 87.
    const uint32_t spalten = Le16(def, 45), indexe = Le32(def, 47), daten = Le32(def, 51);
    size_t pos = 63 + 12 * size_t(daten);
    std::vector<uint16_t> nummern;
    // Each 25-byte entry holds its column number at +5, which is matched to libmdb's col_num to
    // key the offset by name.
    for (uint32_t i = 0; i < spalten; ++i, pos += 25) {
        const uint16_t nr = Le16(def, pos + 5);
        for (unsigned c = 0; c < o.t->num_cols; ++c)
            if (o.Spalte(c)->col_num == nr) teile.spalten[o.Spalte(c)->name] = basis + pos;
    }
    // Skips the column names: each is a 2-byte length followed by that many bytes.
    for (uint32_t i = 0; i < spalten; ++i) pos += 2 + Le16(def, pos);
    // After the names come the 52-byte index data entries, then the 28-byte logical index entries.
    for (uint32_t i = 0; i < daten; ++i, pos += 52) teile.indexdaten.push_back(basis + pos);
    for (uint32_t i = 0; i < indexe; ++i, pos += 28) teile.indexe.push_back(basis + pos);
    if (pos > kSeite) throw std::runtime_error("a definition of more than one page");

    void* buf = nullptr;
    int start = 0;
    size_t laenge = 0;
    // The page map pointer at offset 55 holds the page in the bits above 8 and the row in the low
    // byte. 0x0302 means page 3, row 2, at 3 * 4096 + start.
    const int seiteZeile = static_cast<int>(Le32(def, 55));
    if (mdb_find_pg_row(o.mdb.get(), seiteZeile, &buf, &start, &laenge) != 0)
        throw std::runtime_error("no page map");
    teile.seitenkarte = size_t(seiteZeile >> 8) * kSeite + size_t(start);
    teile.seitenkartenlaenge = laenge;
    mdb_rewind_table(o.t.get());
    // Only repeats of the previous page are dropped, so a page the scan returns to later is listed
    // again.
    while (mdb_fetch_row(o.t.get()))
        if (teile.datenseiten.empty() || teile.datenseiten.back() != o.t->cur_phys_pg)
            teile.datenseiten.push_back(o.t->cur_phys_pg);
    return teile;
}

std::vector<std::pair<size_t, uint8_t>> NullBits(const std::string& datei, const std::string& tabelle,
                                                 const std::string& spalte) {
    Offen o(datei, tabelle);
    const int nr = o.Spalte(spalte).col_num;
    std::vector<std::pair<size_t, uint8_t>> out;
    mdb_rewind_table(o.t.get());
    while (mdb_fetch_row(o.t.get())) {
        int start = 0;
        size_t laenge = 0;
        // cur_row has already moved past the fetched row, hence the minus one.
        if (mdb_find_row(o.mdb.get(), static_cast<int>(o.t->cur_row - 1), &start, &laenge) != 0)
            throw std::runtime_error("a row cannot be found");
        // Keeps the low 13 bits, the row's offset within its page; the bits above carry flags.
        start &= 0x1fff;
        const unsigned spaltenzahl = o.mdb->pg_buf[start] | (o.mdb->pg_buf[start + 1] << 8);
        // The null mask is the last (n + 7) / 8 bytes of the row. With 10 columns it has 2 bytes,
        // and column 9 is bit 0x02 of the second byte.
        const size_t maske = size_t(start) + laenge - (spaltenzahl + 7) / 8;
        out.emplace_back(size_t(o.t->cur_phys_pg) * kSeite + maske + size_t(nr / 8), uint8_t(1u << (nr % 8)));
    }
    return out;
}

uint16_t Spaltennummer(const std::string& datei, const std::string& tabelle, const std::string& spalte) {
    return static_cast<uint16_t>(Offen(datei, tabelle).Spalte(spalte).col_num);
}

namespace {

// Appends a zero byte after each character, so "AB" becomes 41 00 42 00.
std::string Utf16(const std::string& ascii) {
    std::string s;
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
}

}  // namespace

void SetzeEigenschaft(const std::string& datei, const std::string& spalte, const std::string& eigenschaft,
                      uint16_t wert) {
    const std::string alles = testutil::ReadBytes(datei);
    // Each MR2 block is tried in turn until one holds the column and property.
    for (size_t mr2 = alles.find(std::string("MR2\0", 4)); mr2 != std::string::npos;
         mr2 = alles.find(std::string("MR2\0", 4), mr2 + 1)) {
        int nummer = -1;
        // Each chunk starts with a 4-byte length and a 2-byte type. A length below 6 or past the
        // end ends this block.
        for (size_t pos = mr2 + 4; pos + 6 <= alles.size();) {
            const uint32_t laenge = Le32(alles, pos);
            const uint16_t art = Le16(alles, pos + 4);
            if (laenge < 6 || pos + laenge > alles.size()) break;
            // Chunk 0x80 lists the property names, each as a 2-byte length and its UTF-16 text.
            // The position of the match becomes nummer.
            if (art == 0x80) {
                int k = 0;
                for (size_t q = pos + 6; q + 2 <= pos + laenge; ++k) {
                    const uint16_t n = Le16(alles, q);
                    if (alles.compare(q + 2, n, Utf16(eigenschaft)) == 0 && n == 2 * eigenschaft.size()) nummer = k;
                    q += 2 + n;
                }
            } else if (art <= 2 && nummer >= 0) {
                const uint16_t n = Le16(alles, pos + 10);
                if (n == 2 * spalte.size() && alles.compare(pos + 12, n, Utf16(spalte)) == 0) {
                    // Each record holds its length, the name index at +4, the value size at +6 and
                    // the value at +8.
                    for (size_t r = pos + 12 + n; r + 8 <= pos + laenge;) {
                        const uint16_t rl = Le16(alles, r);
                        if (rl < 8) break;
                        const uint16_t groesse = Le16(alles, r + 6);
                        if (static_cast<int>(Le16(alles, r + 4)) == nummer && (groesse == 2 || groesse == 4)) {
                            Setze16(datei, r + 8, wert);
                            // For a 4-byte value the upper half is zeroed, so the stored value
                            // equals wert.
                            if (groesse == 4) Setze16(datei, r + 10, 0);
                            return;
                        }
                        r += rl;
                    }
                }
            }
            pos += laenge;
        }
    }
    throw std::runtime_error("no property " + eigenschaft + " of column " + spalte);
}

void BenenneEigenschaftUm(const std::string& datei, const std::string& alt, const std::string& neu) {
    const std::string alles = testutil::ReadBytes(datei);
    const size_t wo = alles.find(Utf16(alt));
    // Only the first occurrence is renamed, and the padding keeps the name's length in the file.
    if (wo == std::string::npos || neu.size() > alt.size()) throw std::runtime_error("no property " + alt);
    Schreibe(datei, wo, Utf16(neu) + std::string(2 * (alt.size() - neu.size()), '\0'));
}

void Schreibe(const std::string& datei, size_t wo, const std::string& bytes) {
    // Opening for reading too keeps the file's other bytes instead of truncating it.
    std::fstream f(datei, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(wo));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + datei);
}

void Setze32(const std::string& datei, size_t wo, uint32_t v) {
    Schreibe(datei, wo, {char(v), char(v >> 8), char(v >> 16), char(v >> 24)});
}

void Setze16(const std::string& datei, size_t wo, uint16_t v) { Schreibe(datei, wo, {char(v), char(v >> 8)}); }

// Reads the whole file for one byte, so it sees every earlier write.
uint8_t Byte(const std::string& datei, size_t wo) { return static_cast<uint8_t>(testutil::ReadBytes(datei).at(wo)); }

}  // namespace jetpatch
