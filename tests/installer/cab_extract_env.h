// The surroundings of the cabinet extraction's tests: an archive folder and a
// destination folder in a temporary folder, archives made by gcab or by our
// own writer (cabfixture.h), and data that compresses like real chapters.
#pragma once
#include <gtest/gtest.h>
#include <mspack.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/ExtractFileFromCab.h"
#include "installer/cab_places.h"
#include "platform/rterror.h"
#include "support/cabfixture.h"
#include "support/refusing_files.h"
#include "support/test_files.h"
#include "support/watched_files.h"

namespace cab_test {

using lodrin4::CabCache;
using lodrin4::ExtractFileFromCab;
using testutil::Listing;
using testutil::ReadBytes;
using testutil::RefusingFiles;
using testutil::WriteBytes;

// Bytes that compress like real data, different for every seed.
inline std::string Data(size_t size, unsigned seed) {
    std::string s;
    s.reserve(size);
    unsigned x = seed * 2654435761u + 1;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        s += "Pos " + std::to_string(seed) + "." + std::to_string(s.size()) + " " + std::to_string(x >> 20) + ";";
    }
    s.resize(size);
    return s;
}

// What libmspack gives for the member asked for alone, with a decompressor of
// its own (checksums checked, as by default; its input read in pieces as
// large as the cache has it read them), written to `out`: its bytes, or
// nothing where it refuses it.
inline std::optional<std::string> LibmspackAlone(const std::string& cab, const std::string& name,
                                                 const std::string& out) {
    mscab_decompressor* d = mspack_create_cab_decompressor(nullptr);
    d->set_param(d, MSCABD_PARAM_DECOMPBUF, 65536);
    mscabd_cabinet* c = d->open(d, cab.c_str());
    bool ok = false;
    for (mscabd_file* f = c ? c->files : nullptr; f && !ok; f = f->next)
        if (name == f->filename) ok = d->extract(d, f, out.c_str()) == MSPACK_ERR_OK;
    if (c) d->close(d, c);
    mspack_destroy_cab_decompressor(d);
    if (!ok) return std::nullopt;
    return ReadBytes(out);
}

// The bytes of a member kept on the places, read back.
inline std::string KeptBytes(lodrin4::cab::Places& places, const lodrin4::cab::Kept& kept) {
    std::string out;
    for (const lodrin4::cab::Piece& p : kept.pieces) {
        std::string b(static_cast<size_t>(p.length), '\0');
        places.Read(p, 0, b.data(), b.size());
        out += b;
    }
    return out;
}

class CabExtract : public ::testing::Test {
protected:
    testutil::TempFolder tmp{"cabextract"};
    std::string src = tmp / "Kap_dfi";
    std::string dst = tmp / "ka_12";

    void SetUp() override {
        WriteBytes(src + "/.keep", "");
        WriteBytes(dst + "/.keep", "");
    }

    // A gcab archive of these members (name, data) in src.
    void MakeGcab(const std::string& cabName, const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<std::string> names;
        for (const auto& [n, d] : members) {
            WriteBytes(tmp / ("inhalt/" + n), d);
            names.push_back(n);
        }
        cabfix::Gcab(src + "/" + cabName, tmp / "inhalt", names);
    }

    // Chapter i's file name: "N100..." on.
    static std::string ChapterName(unsigned i) { return "N" + std::to_string(100 + i) + "1112.ka1"; }

    // n chapters: their names, and contents of `size` bytes (seeds from `seed` on).
    struct Chapters {
        std::vector<std::string> names, contents;
    };
    static Chapters MakeChapters(unsigned n, size_t size, unsigned seed) {
        Chapters c;
        for (unsigned i = 0; i < n; ++i) {
            c.names.push_back(ChapterName(i));
            c.contents.push_back(Data(size, seed + i));
        }
        return c;
    }

    // n chapters "N100..." of `size` bytes each (seeds from `seed` on), in a
    // gcab archive Kap.cab in this order.
    std::vector<std::pair<std::string, std::string>> GcabOfChapters(unsigned n, size_t size, unsigned seed) {
        std::vector<std::pair<std::string, std::string>> members;
        for (unsigned i = 0; i < n; ++i) members.push_back({ChapterName(i), Data(size, seed + i)});
        MakeGcab("Kap.cab", members);
        return members;
    }

    // What each of the requests gave, asked for in turn out of Kap.cab: whether
    // it succeeded, and the bytes written (empty for a failure).
    struct Outcomes {
        std::vector<int32_t> results;
        std::vector<std::string> contents;
    };
    Outcomes AskFor(const std::vector<std::string>& names, CabCache& cabs) {
        Outcomes o;
        for (const std::string& name : names) {
            std::remove((dst + "/x").c_str());
            o.results.push_back(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/x", 1, src, &cabs) != 0);
            o.contents.push_back(o.results.back() ? ReadBytes(dst + "/x") : std::string());
        }
        return o;
    }
    static std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, std::string>>& members) {
        std::vector<std::string> out;
        for (const auto& m : members) out.push_back(m.first);
        return out;
    }

    // Every name below the temporary folder, hidden ones included.
    std::vector<std::string> Everything() { return Listing(tmp.path(), true); }

    // The error number the cache raises for the last extraction's fault; 0 when none.
    static int32_t LocalFault(const CabCache& cabs) {
        try {
            cabs.RaiseLocalFault();
        } catch (const lodrin4::RtError& e) {
            return e.number;
        }
        return 0;
    }
};

// A cabinet whose folders hold the chapters in the orders given (indexes into
// `chapters`), written in src as Kap.cab.
inline void WriteFoldersOf(const std::string& path, const std::vector<std::vector<int>>& layout,
                           const std::vector<std::string>& chapters, const std::vector<std::string>& content) {
    std::vector<std::vector<cabfix::Member>> folders;
    for (const std::vector<int>& in : layout) {
        folders.emplace_back();
        for (int c : in) folders.back().push_back({chapters[static_cast<size_t>(c)], content[static_cast<size_t>(c)]});
    }
    cabfix::WriteFolders(path, folders);
}

}  // namespace cab_test
