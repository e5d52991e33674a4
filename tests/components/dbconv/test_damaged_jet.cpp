// Damaged copies of the three Jet test databases, made by code: cut at page
// boundaries (a spread over each file, among them the cuts that once gave a
// conversion with tables missing or sent libmdb into an endless loop) and with
// pages of seeded bytes. Each copy is either converted with every table of the
// whole file and every row (a cut copy with exactly its rows and values), or
// refused with the copy unchanged and nothing left beside it; no conversion
// crashes, hangs or writes to the terminal, and the reader's messages stay few.
// The copies are shared out among several tests that CTest runs side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "components/dbconv/Wandlung.h"
#include "libmdb_reference.h"
#include "platform/db/dao.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using dbconv::Ergebnis;

namespace {

const std::string kPasswort = "Kv4pw";
constexpr int kSchnitte = 60;   // cuts a file
constexpr int kTeile = 8;       // tests the copies of one file and kind are shared out among
// A sanitizer build, several times slower, converts every second copy; the
// plain build converts them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kJedeKopie = 2;
#else
constexpr size_t kJedeKopie = 1;
#endif

struct Datei {
    const char* name;
    size_t seite;
    std::vector<size_t> schnitte;   // cuts (in pages) that must be among them
    int verfaelschungen;            // pages of seeded bytes (fewer of the large file, each a longer conversion)
};
const Datei kDateien[] = {
    {"nwind.mdb", 2048, {22, 590, 736}, 40},
    {"DateTestDatabase.mdb", 4096, {19, 22}, 120},
    {"ASampleDatabase.accdb", 4096, {107}, 120},
};

// A converted database as text: each table with its columns, then its rows
// (or only as many empty lines as it has rows).
using Inhalt = std::map<std::string, std::vector<std::string>>;

Inhalt InhaltVon(const std::string& pfad, bool nurZeilenzahl = false) {
    Inhalt out;
    db::Database d = db::Engine().OpenDatabase(pfad, false, true, ";pwd=" + kPasswort);
    std::vector<std::string> tabellen;
    {
        // The engine keeps its own facts in tables of its own.
        db::Recordset rs = d.OpenRecordset("SELECT name FROM sqlite_master WHERE type = 'table'", db::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string n = rs.Fields(0).Value().AsString();
            if (n.rfind("lodrin_", 0) != 0 && n.rfind("sqlite_", 0) != 0) tabellen.push_back(n);
        }
    }
    for (const std::string& t : tabellen) {
        if (nurZeilenzahl) {
            db::Recordset n = d.OpenRecordset("SELECT COUNT(*) FROM [" + t + "]", db::dbOpenSnapshot);
            out[t].resize(static_cast<size_t>(n.Fields(0).Value().AsLong()) + 1);
            continue;
        }
        db::Recordset rs = d.OpenRecordset("[" + t + "]", db::dbOpenTable);
        std::vector<std::string>& zeilen = out[t];
        std::string kopf;
        for (int i = 0; i < rs.FieldCount(); ++i) kopf += rs.Fields(i).Name() + "|";
        zeilen.push_back(kopf);
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string z;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const db::Variant v = rs.Fields(i).Value();
                z += (v.IsNull() ? std::string("<null>") : v.AsString()) + "|";
            }
            zeilen.push_back(z);
        }
    }
    return out;
}

// The rows of each table of the whole file, as libmdb reads them, once a file.
const std::map<std::string, size_t>& Zeilenzahlen(const Datei& f) {
    static std::map<std::string, std::map<std::string, size_t>> zahlen;
    auto it = zahlen.find(f.name);
    if (it != zahlen.end()) return it->second;
    std::map<std::string, size_t> z;
    for (const jetref::Table& t : jetref::Read(jetfix::Path(f.name))) z[t.name] = t.rows.size();
    return zahlen[f.name] = std::move(z);
}

// The whole file converted, once a file (only a cut copy that converts needs it).
const Inhalt& Vorlage(const Datei& f) {
    static std::map<std::string, Inhalt> vorlagen;
    auto it = vorlagen.find(f.name);
    if (it != vorlagen.end()) return it->second;
    testutil::TempFolder dir;
    const std::string pfad = jetfix::CopyInto(f.name, dir.path());
    const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort);
    EXPECT_EQ(e.art, Ergebnis::Art::Gewandelt) << e.fehler.description;
    Inhalt inhalt = e.art == Ergebnis::Art::Gewandelt ? InhaltVon(pfad) : Inhalt{};
    db::Engine().Reset();
    return vorlagen[f.name] = std::move(inhalt);
}

struct Kopie {
    std::string was;
    std::string bytes;
    bool geschnitten;
};

std::vector<Kopie> Kopien(const Datei& f, bool schnitte, int teil) {
    const std::string ganz = testutil::ReadBytes(jetfix::Path(f.name));
    const size_t seiten = ganz.size() / f.seite;
    std::vector<Kopie> alle;
    if (schnitte) {
        std::set<size_t> s(f.schnitte.begin(), f.schnitte.end());
        for (int i = 1; i <= kSchnitte; ++i) s.insert(seiten * size_t(i) / (kSchnitte + 1));
        for (size_t n : s)
            if (n > 0 && n < seiten) alle.push_back({"cut at page " + std::to_string(n), ganz.substr(0, n * f.seite), true});
    } else {
        std::mt19937 zufall(20240611u + static_cast<unsigned>(f.seite) + static_cast<unsigned>(seiten));
        for (int i = 0; i < f.verfaelschungen; ++i) {
            std::string b = ganz;
            const size_t seite = std::uniform_int_distribution<size_t>(0, seiten - 1)(zufall);
            const int anzahl = std::uniform_int_distribution<int>(1, 16)(zufall);
            std::string was = "page " + std::to_string(seite) + ":";
            for (int k = 0; k < anzahl; ++k) {
                const size_t wo = seite * f.seite + std::uniform_int_distribution<size_t>(0, f.seite - 1)(zufall);
                b[wo] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(zufall));
                was += " " + std::to_string(wo % f.seite);
            }
            alle.push_back({was, b, false});
        }
    }
    std::vector<Kopie> meine;
    for (size_t i = 0; i < alle.size(); ++i)
        if (static_cast<int>(i % kTeile) == teil && (i / kTeile) % kJedeKopie == 0) meine.push_back(std::move(alle[i]));
    return meine;
}

struct Fall {
    size_t datei;
    bool schnitte;
    int teil;
};

class Beschaedigt : public ::testing::TestWithParam<Fall> {
protected:
    void SetUp() override { db::Engine().Reset(); }
    void TearDown() override { db::Engine().Reset(); }
};

TEST_P(Beschaedigt, IsConvertedWholeOrRefusedAsItWas) {
    const Datei& f = kDateien[GetParam().datei];
    const std::map<std::string, size_t>& zeilenzahlen = Zeilenzahlen(f);
    ASSERT_FALSE(zeilenzahlen.empty());
    dbconv::ReaderLimits grenzen = dbconv::LimitsFor(0);
    grenzen.cpuSeconds = 5;   // a reader in a loop is stopped sooner than by the floor
    grenzen.waitSeconds = 20;
    int gewandelt = 0, abgelehnt = 0;
    for (const Kopie& k : Kopien(f, GetParam().schnitte, GetParam().teil)) {
        SCOPED_TRACE(std::string(f.name) + ", " + k.was);
        testutil::TempFolder dir;
        const std::string pfad = dir / f.name;
        testutil::WriteBytes(pfad, k.bytes);
        size_t meldungen = 0;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const Ergebnis e = dbconv::WandleDatenbank(pfad, kPasswort, [&](const std::string& p) {
            dbconv::ReaderSetup s;
            s.limits = grenzen;
            s.messages = [&](const std::string& m) {
                ++meldungen;
                // A sanitizer build's reader reports its own faults among its messages.
                EXPECT_EQ(m.find("AddressSanitizer"), std::string::npos) << m;
                EXPECT_EQ(m.find("runtime error:"), std::string::npos) << m;
            };
            return dbconv::OpenBounded(p, s);
        });
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_LE(meldungen, 65u);
        if (e.art == Ergebnis::Art::Gewandelt) {
            ++gewandelt;
            EXPECT_EQ(testutil::ReadBytes(pfad + ".jet"), k.bytes);
            const Inhalt inhalt = InhaltVon(pfad, !k.geschnitten);
            if (k.geschnitten) {
                EXPECT_TRUE(inhalt == Vorlage(f));
            } else {
                // Seeded bytes may change values (a name too), never take a table or a row away.
                ASSERT_EQ(inhalt.size(), zeilenzahlen.size());
                auto v = zeilenzahlen.begin();
                for (auto i = inhalt.begin(); i != inhalt.end(); ++i, ++v) EXPECT_GE(i->second.size(), v->second + 1);
            }
            db::Engine().Reset();
        } else {
            ++abgelehnt;
            // Mostly 3343; a value longer than its column, or a key twice under a
            // unique index, is refused by the engine with its own number.
            EXPECT_NE(e.fehler.number, 0);
            EXPECT_FALSE(e.fehler.description.empty());
            EXPECT_EQ(testutil::ReadBytes(pfad), k.bytes);
            EXPECT_EQ(testutil::Listing(dir.path()), (std::vector<std::string>{f.name}));
        }
    }
    RecordProperty("converted", gewandelt);
    RecordProperty("refused", abgelehnt);
}

std::vector<Fall> Faelle() {
    std::vector<Fall> out;
    for (size_t d = 0; d < std::size(kDateien); ++d)
        for (bool schnitte : {true, false})
            for (int t = 0; t < kTeile; ++t) out.push_back({d, schnitte, t});
    return out;
}

std::string Name(const ::testing::TestParamInfo<Fall>& i) {
    std::string n = kDateien[i.param.datei].name;
    n = n.substr(0, n.find('.'));
    return n + (i.param.schnitte ? "_cuts_" : "_pages_") + std::to_string(i.param.teil);
}

INSTANTIATE_TEST_SUITE_P(Kopien, Beschaedigt, ::testing::ValuesIn(Faelle()), Name);

}  // namespace
