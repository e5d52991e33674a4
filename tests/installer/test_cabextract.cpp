#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installer/ExtractFileFromCab.h"
#include "support/cabfixture.h"
#include "support/refusing_files.h"
#include "support/test_files.h"
#include "support/watched_files.h"

namespace {

using lodrin4::CabCache;
using lodrin4::ExtractFileFromCab;
using testutil::RefusingFiles;
using testutil::Listing;
using testutil::ReadBytes;
using testutil::WriteBytes;

// Bytes that compress like real data, different for every seed.
std::string Data(size_t size, unsigned seed) {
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

    // n chapters "N100..." of `size` bytes each (seeds from `seed` on), in a
    // gcab archive Kap.cab in this order.
    std::vector<std::pair<std::string, std::string>> GcabOfChapters(unsigned n, size_t size, unsigned seed) {
        std::vector<std::pair<std::string, std::string>> members;
        for (unsigned i = 0; i < n; ++i) members.push_back({"N" + std::to_string(100 + i) + "1112.ka1", Data(size, seed + i)});
        MakeGcab("Kap.cab", members);
        return members;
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

TEST_F(CabExtract, FindsArchiveAndMemberRegardlessOfCase) {
    MakeGcab("Kap2012.CAB", {{"N2411112.ka1", Data(70000, 1)}, {"zovo_12.mdb", Data(5000, 2)}});
    const struct {
        const char* cab;
        const char* member;
        std::string folder;
    } cases[] = {
        {"Kap2012.CAB", "@N2411112.ka1", src + "\\"},
        {"kap2012.cab", "@n2411112.KA1", src + "/"},
        {"KAP2012.cab", "@N2411112.KA1", src},
        {"kap2012.CAB", "@n2411112.ka1", tmp.path() + "\\KAP_DFI\\"},
    };
    for (const auto& c : cases) {
        std::string out = dst + "/N2411112.ka1";
        std::remove(out.c_str());
        EXPECT_NE(ExtractFileFromCab(c.cab, c.member, dst + "\\N2411112.ka1", 1, c.folder), 0) << c.cab << c.member;
        EXPECT_TRUE(ReadBytes(out) == Data(70000, 1)) << c.cab << c.member;
    }
    EXPECT_NE(ExtractFileFromCab("kap2012.cab", "@ZOVO_12.MDB", tmp.path() + "\\KA_12\\zovo_12.mdb", 1, src), 0);
    EXPECT_TRUE(ReadBytes(dst + "/zovo_12.mdb") == Data(5000, 2));
    // One folder in one spelling: the existing "ka_12" was used for "KA_12".
    EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"Kap_dfi", "inhalt", "ka_12"}));
}

TEST_F(CabExtract, FailuresGiveZeroAndLeaveNoFile) {
    MakeGcab("Kap.cab", {{"N1001112.ka1", Data(40000, 3)}});
    const std::string target = dst + "/N1001112.ka1";
    const struct {
        const char* what;
        std::string cab, member, dest, folder;
    } cases[] = {
        {"member missing", "Kap.cab", "@N9991112.ka1", target, src},
        {"archive missing", "Andere.cab", "@N1001112.ka1", target, src},
        {"no archive name", "", "@N1001112.ka1", target, src},
        {"member name without its extension", "Kap.cab", "@N1001112", target, src},
        {"destination of an empty setting", "Kap.cab", "@N1001112.ka1", "\\N1001112.ka1", src},
        {"destination is a folder", "Kap.cab", "@N1001112.ka1", dst, src},
        {"destination two levels missing", "Kap.cab", "@N1001112.ka1", dst + "/a/b/N1001112.ka1", src},
    };
    const auto before = Everything();
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileFromCab(c.cab, c.member, c.dest, 1, c.folder), 0) << c.what;
        EXPECT_EQ(Everything(), before) << c.what;
    }
}

TEST_F(CabExtract, MakesAMissingDestinationFolderOneLevelDeep) {
    MakeGcab("Kap.cab", {{"N1001112.ka1", Data(1000, 4)}});
    EXPECT_NE(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", tmp.path() + "\\ka_13\\N1001112.ka1", 1, src), 0);
    EXPECT_TRUE(ReadBytes(tmp / "ka_13/N1001112.ka1") == Data(1000, 4));
}

TEST_F(CabExtract, DamagedArchiveKeepsTheExistingFileAndLeavesNoPartialOne) {
    MakeGcab("Kap.cab", {{"N1001112.ka1", Data(300000, 5)}, {"N1011112.ka1", Data(300000, 6)}});
    WriteBytes(dst + "/N1011112.ka1", "earlier run");
    auto cab = src + "/Kap.cab";
    const struct {
        const char* what;
        void (*damage)(const std::string&);
    } cases[] = {
        {"data damaged", [](const std::string& p) { cabfix::DamageData(p); }},
        {"cut short", [](const std::string& p) { cabfix::Truncate(p, 20000); }},
        {"header cut", [](const std::string& p) { cabfix::Truncate(p, 30); }},
    };
    for (const auto& c : cases) {
        MakeGcab("Kap.cab", {{"N1001112.ka1", Data(300000, 5)}, {"N1011112.ka1", Data(300000, 6)}});
        c.damage(cab);
        const auto before = Everything();
        CabCache cabs;
        EXPECT_EQ(ExtractFileFromCab("Kap.cab", "@N1011112.ka1", dst + "/N1011112.ka1", 1, src, &cabs), 0) << c.what;
        EXPECT_EQ(ReadBytes(dst + "/N1011112.ka1"), "earlier run") << c.what;
        EXPECT_EQ(Everything(), before) << c.what;
    }
}

TEST_F(CabExtract, ReplacesAnExistingFileOnlyOnSuccess) {
    MakeGcab("Kap.cab", {{"N1001112.ka1", Data(2000, 7)}});
    const std::string target = dst + "/N1001112.ka1";
    WriteBytes(target, "old");
    EXPECT_NE(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", target, 1, src), 0);
    EXPECT_TRUE(ReadBytes(target) == Data(2000, 7));

    // A read-only file is not overwritten (the owner-write bit counts, as tests run as root).
    WriteBytes(target, "kept");
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", target, 1, src), 0);
    EXPECT_EQ(ReadBytes(target), "kept");
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "N1001112.ka1"}));
}

TEST_F(CabExtract, MemberNamesInLatin1OrUtf8AsTheArchiveMarksThem) {
    cabfix::WriteCab(src + "/roh.cab", {
                                           {"\xC4nderung.ka1", "latin1", 0x20},          // "Änderung", ISO-8859-1
                                           {"\xC3\x9C" "bersicht.ka1", "utf8", 0xA0},   // "Übersicht", marked UTF-8
                                           {"\xC3\x9C" "ber.ka1", "unmarked", 0x20},    // read as "Ãber"
                                       });
    const struct {
        const char* member;
        const char* expected;  // nullptr: no such member
    } cases[] = {
        {"@\xC3\x84nderung.ka1", "latin1"},           // Änderung
        {"@\xC3\xA4NDERUNG.KA1", "latin1"},           // äNDERUNG
        {"@\xC3\xBC" "bersicht.ka1", "utf8"},         // übersicht
        {"@\xC3\x83\xC2\x9C" "ber.ka1", "unmarked"},  // the two Latin-1 characters
        {"@\xC3\x9C" "ber.ka1", nullptr},
    };
    for (const auto& c : cases) {
        std::string out = dst + "/x";
        std::remove(out.c_str());
        int32_t r = ExtractFileFromCab("roh.cab", c.member, out, 1, src);
        if (c.expected) {
            EXPECT_NE(r, 0) << c.member;
            EXPECT_EQ(ReadBytes(out), c.expected) << c.member;
        } else {
            EXPECT_EQ(r, 0) << c.member;
        }
    }
    // gcab marks its non-ASCII names UTF-8.
    MakeGcab("g.cab", {{"\xC3\x9C" "bersicht.ka1", "gcab"}});
    EXPECT_NE(ExtractFileFromCab("g.cab", "@\xC3\xBC" "BERSICHT.KA1", dst + "/y", 1, src), 0);
    EXPECT_EQ(ReadBytes(dst + "/y"), "gcab");
}

// Several members carry the chapter's name, spelt alike or in another case:
// the first in the archive's order is taken, however the name asked for is
// spelt, with or without a cache, whatever was asked for before.
TEST_F(CabExtract, OfMembersOfOneNameTheFirstInTheArchiveIsTaken) {
    const struct {
        const char* what;
        std::vector<cabfix::Member> members;
    } archives[] = {
        {"spelt alike", {{"N1.ka1", "first"}, {"N1.ka1", "second"}, {"N1.ka1", "third"}}},
        {"the first in another case", {{"n1.KA1", "first"}, {"N1.ka1", "second"}}},
        {"an exact spelling later", {{"n1.ka1", "first"}, {"Z.ka1", "z"}, {"N1.KA1", "second"}, {"N1.ka1", "third"}}},
    };
    const char* const asked[] = {"@N1.ka1", "@n1.ka1", "@N1.KA1"};
    for (const auto& a : archives) {
        cabfix::WriteCab(src + "/roh.cab", a.members);
        for (const char* m : asked) {
            SCOPED_TRACE(std::string(a.what) + " " + m);
            EXPECT_NE(ExtractFileFromCab("roh.cab", m, dst + "/x", 1, src), 0);
            EXPECT_EQ(ReadBytes(dst + "/x"), "first");
            CabCache cabs;   // the last member first, then the name
            EXPECT_NE(ExtractFileFromCab("roh.cab", "@" + a.members.back().name, dst + "/y", 1, src, &cabs), 0);
            EXPECT_NE(ExtractFileFromCab("roh.cab", m, dst + "/x", 1, src, &cabs), 0);
            EXPECT_EQ(ReadBytes(dst + "/x"), "first");
        }
    }
}

TEST_F(CabExtract, HostileMemberNamesNeverBecomePaths) {
    cabfix::WriteCab(src + "/boese.cab", {
                                             {"..\\..\\evil.ka1", "up"},
                                             {"sub\\N1.ka1", "in a folder"},
                                             {"/abs.ka1", "absolute"},
                                             {"../x.ka1", "slash up"},
                                             {"N1.ka1", "plain"},
                                         });
    const auto before = Everything();
    // A plain name matches the plain member only, not one in a folder of the archive.
    EXPECT_NE(ExtractFileFromCab("boese.cab", "@N1.ka1", dst + "/N1.ka1", 1, src), 0);
    EXPECT_EQ(ReadBytes(dst + "/N1.ka1"), "plain");
    // Asked for by their own names, the others go to the destination given, nowhere else.
    const char* hostile[] = {"@..\\..\\evil.ka1", "@SUB\\n1.KA1", "@/abs.ka1", "@../x.ka1"};
    for (const char* m : hostile) {
        EXPECT_NE(ExtractFileFromCab("boese.cab", m, dst + "/out.ka1", 1, src), 0) << m;
    }
    EXPECT_EQ(ReadBytes(dst + "/out.ka1"), "slash up");
    auto after = before;
    after.push_back("ka_12/N1.ka1");
    after.push_back("ka_12/out.ka1");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Everything(), after);
}

class CabSet : public CabExtract {
protected:
    std::vector<cabfix::Member> members{
        {"A.ka1", Data(3000, 10)},
        {"Ueber.ka1", Data(9000, 11)},  // lies across the seam of two 4 KB blocks each side
        {"C.ka1", Data(3000, 12)},
    };
};

TEST_F(CabSet, FollowingPartsAreFoundRegardlessOfCase) {
    cabfix::WriteCabSet({src + "/Teil1.cab", src + "/TEIL2.CAB"}, {"Teil1.cab", "teil2.cab"}, members);
    CabCache cabs;
    for (const auto& m : members) {
        EXPECT_NE(ExtractFileFromCab("teil1.CAB", "@" + m.name, dst + "/" + m.name, 1, src, &cabs), 0) << m.name;
        EXPECT_TRUE(ReadBytes(dst + "/" + m.name) == m.data) << m.name;
    }
    EXPECT_EQ(cabs.GetStats().opens, 1);
}

TEST_F(CabSet, AThreePartSetIsReadThrough) {
    std::vector<cabfix::Member> many;
    for (unsigned i = 0; i < 6; ++i) many.push_back({"M" + std::to_string(i) + ".ka1", Data(5000, 20 + i)});
    cabfix::WriteCabSet({src + "/s1.cab", src + "/s2.cab", src + "/s3.cab"}, {"s1.cab", "s2.cab", "s3.cab"}, many);
    for (auto it = many.rbegin(); it != many.rend(); ++it) {
        EXPECT_NE(ExtractFileFromCab("s1.cab", "@" + it->name, dst + "/m", 1, src), 0) << it->name;
        EXPECT_TRUE(ReadBytes(dst + "/m") == it->data) << it->name;
    }
}

TEST_F(CabSet, WithoutItsNextPartOnlyTheMembersBeforeTheSeamCanBeHad) {
    const struct {
        const char* what;
        std::string nextStoredName;  // how the first part names the second
        bool writeSecond;
    } cases[] = {
        {"second part missing", "teil2.cab", false},
        {"next part named with a path", "..\\Kap_dfi\\teil2.cab", true},
        {"next part named with a drive", "C:teil2.cab", true},
        {"next part is the first again", "teil1.cab", true},
    };
    for (const auto& c : cases) {
        std::string second = tmp / "zweiter.cab";
        cabfix::WriteCabSet({src + "/teil1.cab", second}, {"teil1.cab", c.nextStoredName}, members);
        if (c.writeSecond) WriteBytes(src + "/teil2.cab", ReadBytes(second));
        std::remove(second.c_str());
        CabCache cabs;
        EXPECT_NE(ExtractFileFromCab("teil1.cab", "@A.ka1", dst + "/A.ka1", 1, src, &cabs), 0) << c.what;
        EXPECT_EQ(ExtractFileFromCab("teil1.cab", "@Ueber.ka1", dst + "/Ueber.ka1", 1, src, &cabs), 0) << c.what;
        EXPECT_EQ(ExtractFileFromCab("teil1.cab", "@C.ka1", dst + "/C.ka1", 1, src, &cabs), 0) << c.what;
        EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "A.ka1"})) << c.what;
        std::remove((dst + "/A.ka1").c_str());
        std::remove((src + "/teil2.cab").c_str());
    }
}

// Chapters are asked for in the order of the chapter list, which need not be the
// archive's: whatever the order, the archive is opened once and unpacked once.
TEST_F(CabExtract, TheCacheUnpacksTheArchiveOnceInAnyOrder) {
    std::vector<std::pair<std::string, std::string>> members;
    for (unsigned i = 0; i < 12; ++i) members.push_back({"N" + std::to_string(100 + i) + "1112.ka1", Data(50000, i)});
    MakeGcab("Kap.cab", members);
    std::vector<size_t> inOrder(members.size()), reversed, shuffled;
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    reversed.assign(inOrder.rbegin(), inOrder.rend());
    shuffled = {5, 2, 11, 0, 7, 3, 9, 1, 10, 4, 8, 6};
    const struct {
        const char* what;
        const std::vector<size_t>& order;
        size_t budget;
        int64_t restarts, spilled;
    } cases[] = {
        {"archive order", inOrder, CabCache::kDefaultSpillBudget, 0, 0},
        {"reversed", reversed, CabCache::kDefaultSpillBudget, 0, 11},
        {"shuffled", shuffled, CabCache::kDefaultSpillBudget, 0, 10},
        {"reversed, nothing kept", reversed, 0, 11, 0},
        {"reversed, two members kept", reversed, 100000, 9, 2},
    };
    for (const auto& c : cases) {
        CabCache cabs(c.budget);
        for (size_t i : c.order) {
            const auto& [name, data] = members[i];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << c.what;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == data) << c.what << " " << name;
        }
        EXPECT_EQ(cabs.GetStats().opens, 1) << c.what;
        EXPECT_EQ(cabs.GetStats().restarts, c.restarts) << c.what;
        EXPECT_EQ(cabs.GetStats().spilled, c.spilled) << c.what;
        EXPECT_EQ(cabs.GetStats().fromSpill, c.spilled) << c.what;
    }
}

// Told what the run will ask for, the cache keeps of the members it passes
// over only those still to come: members nobody asks for (nor can, behind an
// earlier member of their name) are unpacked on the way, never held. Within
// a small budget the members asked for are kept as far as it goes, and only
// past it is the folder unpacked again.
TEST_F(CabExtract, TheCacheHoldsOnlyMembersStillToBeAskedFor) {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> chapters;
    for (unsigned i = 0; i < 6; ++i) {
        chapters.push_back("N" + std::to_string(100 + i) + "1112.ka1");
        members.push_back({chapters.back(), Data(20000, 40 + i)});
        if (i >= 1 && i <= 4) members.push_back({"Junk" + std::to_string(i) + ".bin", Data(60000, 50 + i)});
    }
    MakeGcab("Kap.cab", members);
    auto content = [&](const std::string& name) {
        for (const auto& [n, d] : members)
            if (n == name) return d;
        return std::string();
    };
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    std::vector<std::string> c0Twice = reversed;
    c0Twice.push_back(chapters[0]);
    const struct {
        const char* what;
        std::optional<std::vector<std::string>> announced;
        const std::vector<std::string>& order;
        size_t budget;
        int64_t restarts, spilled, fromSpill, heldPeak;
    } cases[] = {
        {"not announced: everything passed over", std::nullopt, reversed, 1 << 20, 0, 9, 5, 5 * 20000 + 4 * 60000},
        {"announced: the chapters only", reversed, reversed, 1 << 20, 0, 5, 5, 5 * 20000},
        {"announced: a budget of two chapters", reversed, reversed, 40000, 3, 2, 2, 2 * 20000},
        {"a chapter announced twice stays until its second request", c0Twice, c0Twice, 1 << 20, 0, 5, 6, 5 * 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs(c.budget);
        if (c.announced) cabs.WillAskFor(*c.announced);
        for (const std::string& name : c.order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content(name)) << name;
        }
        EXPECT_EQ(cabs.GetStats().restarts, c.restarts);
        EXPECT_EQ(cabs.GetStats().spilled, c.spilled);
        EXPECT_EQ(cabs.GetStats().fromSpill, c.fromSpill);
        EXPECT_EQ(cabs.GetStats().heldPeak, c.heldPeak);
    }

    // A later member of a name an earlier one carries is never kept.
    cabfix::WriteCab(src + "/roh.cab", {{"A.ka1", "a"}, {"N1.ka1", "first"}, {"n1.KA1", "second"}, {"Z.ka1", "z"}});
    CabCache cabs;
    EXPECT_NE(ExtractFileFromCab("roh.cab", "@Z.ka1", dst + "/z", 1, src, &cabs), 0);
    EXPECT_EQ(cabs.GetStats().spilled, 2);
    EXPECT_EQ(cabs.GetStats().heldPeak, 1 + 5);
}

// Given a folder, the cache keeps what is still to come on the disk, in a
// file without a name there: every member announced comes from one pass over
// the folder, in any order, and nothing is held in memory. Junk nobody asks
// for is kept nowhere. Where no file can be made in the folder given, one in
// the destination's folder takes its place.
TEST_F(CabExtract, GivenAFolderTheCacheKeepsWhatIsToComeOnTheDisk) {
    std::vector<std::pair<std::string, std::string>> members;
    std::vector<std::string> chapters;
    for (unsigned i = 0; i < 8; ++i) {
        chapters.push_back("N" + std::to_string(100 + i) + "1112.ka1");
        members.push_back({chapters.back(), Data(20000, 70 + i)});
        if (i == 3) members.push_back({"Junk.bin", Data(60000, 99)});
    }
    MakeGcab("Kap.cab", members);
    auto content = [&](const std::string& name) {
        for (const auto& [n, d] : members)
            if (n == name) return d;
        return std::string();
    };
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    const std::vector<std::string> shuffled{chapters[5], chapters[1], chapters[7], chapters[0],
                                            chapters[6], chapters[3], chapters[2], chapters[4]};
    const struct {
        const char* what;
        const std::vector<std::string>& order;
        std::string folder;
        size_t budget;
        int64_t onDisk;
    } cases[] = {
        {"reversed", reversed, scratch, CabCache::kDefaultSpillBudget, 7},
        {"reversed, no memory at all", reversed, scratch, 0, 7},
        {"shuffled", shuffled, scratch, CabCache::kDefaultSpillBudget, 6},
        {"no scratch folder: the destination's folder", reversed, tmp / "fehlt", 40000, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs(c.budget);
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(c.folder);
        std::vector<std::string> written{".keep"};
        for (const std::string& name : c.order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content(name)) << name;
            // Nothing shows in the scratch folder or the destination's, at any time.
            written.insert(std::upper_bound(written.begin(), written.end(), name), name);
            EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
            EXPECT_EQ(Listing(dst), written);
        }
        EXPECT_EQ(cabs.GetStats().restarts, 0);
        EXPECT_EQ(cabs.GetStats().spilled, 0);
        EXPECT_EQ(cabs.GetStats().spilledToDisk, c.onDisk);
        EXPECT_EQ(cabs.GetStats().diskBytes, c.onDisk * 20000);
        EXPECT_EQ(cabs.GetStats().heldPeak, 0);
        EXPECT_EQ(cabs.GetStats().fromSpill, c.onDisk);
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// The places that keep what is passed over may fill up at any time, or refuse
// from the start: the next place takes the rest (the destination's folder,
// then memory within the budget, past which a folder is unpacked again), and
// no extraction fails for it, nor is anything left behind.
TEST_F(CabExtract, APlaceThatRefusesTheKeptBytesFailsNoExtraction) {
    const auto members = GcabOfChapters(12, 20000, 300);
    const std::vector<std::string> chapters = NamesOf(members);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const std::vector<std::string> reversed(chapters.rbegin(), chapters.rend());
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> rooms;   // folder, bytes its file without a name takes
        size_t budget;
        bool restarts;
    } cases[] = {
        {"the scratch folder fills after 50 kB", {{"scratch", 50000}}, CabCache::kDefaultSpillBudget, false},
        {"no file can be made in the scratch folder", {{"scratch", RefusingFiles::kCannotMake}},
         CabCache::kDefaultSpillBudget, false},
        {"both folders fill: memory takes the rest", {{"scratch", 50000}, {"ka_12", 30000}},
         CabCache::kDefaultSpillBudget, false},
        {"both folders fill and memory holds 60 kB", {{"scratch", 50000}, {"ka_12", 30000}}, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingFiles files;
        for (const auto& [folder, bytes] : c.rooms) files.UnnamedIn(folder, bytes);
        testutil::ScopedFileLayer layer(files);
        CabCache cabs(c.budget);
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (size_t k = 0; k < reversed.size(); ++k) {
            const std::string& name = reversed[k];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_EQ(LocalFault(cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == members[reversed.size() - 1 - k].second) << name;
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.restarts > 0, c.restarts);
        EXPECT_EQ(st.fromSpill, st.spilled + st.spilledToDisk);
        if (!c.restarts) {
            EXPECT_EQ(st.fromSpill, 11);
        }
        EXPECT_LE(st.heldPeak, static_cast<int64_t>(c.budget));
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);   // the chapters and ".keep", nothing else
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// A destination that cannot be written is this machine's fault, not the
// archive's: the extraction fails, the cache raises the fault as the run-time
// error it was, nothing is left of the member, and the members after it in
// the same folder come out as if nothing had happened. A fault of the archive
// raises nothing.
TEST_F(CabExtract, ADestinationThatCannotBeWrittenIsThisMachinesFault) {
    const auto members = GcabOfChapters(6, 70000, 400);
    const std::vector<std::string> chapters = NamesOf(members);
    RefusingFiles files;
    files.WritesTo("N1021112.ka1", 40000);   // the disk fills while it is written
    testutil::ScopedFileLayer layer(files);
    CabCache cabs(0);   // nothing kept: the member that failed is not unpacked again on the way
    cabs.WillAskFor(chapters);
    for (size_t i = 0; i < chapters.size(); ++i) {
        const std::string& name = chapters[i];
        const int32_t r = ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs);
        if (i == 2) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(LocalFault(cabs), 61);
            continue;
        }
        EXPECT_NE(r, 0) << name;
        EXPECT_EQ(LocalFault(cabs), 0) << name;
        EXPECT_TRUE(ReadBytes(dst + "/" + name) == members[i].second) << name;
    }
    std::vector<std::string> expected{".keep"};
    for (size_t i = 0; i < chapters.size(); ++i)
        if (i != 2) expected.push_back(chapters[i]);
    EXPECT_EQ(Listing(dst), expected);
    EXPECT_EQ(cabs.GetStats().restarts, 1);   // the folder begun afresh after the fault

    // The archive at fault: no member of the name, an archive that is not there.
    EXPECT_EQ(ExtractFileFromCab("Kap.cab", "@N9991112.ka1", dst + "/x", 1, src, &cabs), 0);
    EXPECT_EQ(LocalFault(cabs), 0);
    EXPECT_EQ(ExtractFileFromCab("Fehlt.cab", "@N1001112.ka1", dst + "/x", 1, src, &cabs), 0);
    EXPECT_EQ(LocalFault(cabs), 0);
    // A read-only file in the way.
    WriteBytes(dst + "/x", "kept");
    ::chmod((dst + "/x").c_str(), 0444);
    EXPECT_EQ(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", dst + "/x", 1, src, &cabs), 0);
    EXPECT_EQ(LocalFault(cabs), 70);
}

// A cabinet of four MS-ZIP folders, the requests moving between them: in
// turn, in blocks (the folders in reverse), or at random (each folder's
// members in another order too). Each folder is unpacked once, with what is
// passed over kept on the disk or in memory, announced or not.
TEST_F(CabExtract, EachFolderIsUnpackedOnceHoweverTheRequestsMoveBetweenFolders) {
    constexpr int kFolders = 4, kChapters = 24;
    std::vector<std::string> chapters;
    std::vector<std::string> content;
    for (int c = 0; c < kChapters; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(30000, 500 + static_cast<unsigned>(c)));
    }
    // A fixed scramble of 0 .. n-1.
    auto scramble = [](int c) { return static_cast<int>((static_cast<unsigned>(c) * 7919u + 13u) % 101u); };
    const struct {
        const char* what;
        int (*folderOf)(int chapter);
        bool scrambled;   // each folder's members in another order than the requests'
    } layouts[] = {
        {"in turn", [](int c) { return c % kFolders; }, false},
        {"in blocks, the folders in reverse", [](int c) { return kFolders - 1 - c * kFolders / kChapters; }, false},
        {"at random", [](int c) { return static_cast<int>((static_cast<unsigned>(c) * 2654435761u >> 7) % kFolders); },
         true},
    };
    const struct {
        const char* what;
        bool announced, onDisk;
    } places[] = {
        {"announced, kept on the disk", true, true},
        {"announced, kept in memory", true, false},
        {"not announced, kept in memory", false, false},
    };
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (const auto& layout : layouts) {
        std::vector<std::vector<int>> order(kFolders);
        for (int c = 0; c < kChapters; ++c) order[static_cast<size_t>(layout.folderOf(c))].push_back(c);
        std::vector<std::vector<cabfix::Member>> folders(kFolders);
        for (int f = 0; f < kFolders; ++f) {
            std::vector<int>& in = order[static_cast<size_t>(f)];
            ASSERT_FALSE(in.empty()) << layout.what;
            if (layout.scrambled)
                std::sort(in.begin(), in.end(), [&](int a, int b) { return scramble(a) < scramble(b); });
            for (int c : in) folders[static_cast<size_t>(f)].push_back({chapters[c], content[c]});
        }
        cabfix::WriteFolders(src + "/Kap.cab", folders);
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(layout.what) + ", " + place.what);
            CabCache cabs;
            if (place.announced) cabs.WillAskFor(chapters);
            if (place.onDisk) cabs.KeepOnDiskIn(scratch);
            for (int c = 0; c < kChapters; ++c) {
                ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[c], dst + "/" + chapters[c], 1, src, &cabs), 0)
                    << chapters[c];
                EXPECT_TRUE(ReadBytes(dst + "/" + chapters[c]) == content[c]) << chapters[c];
            }
            EXPECT_EQ(cabs.GetStats().folderStarts, kFolders);
            EXPECT_EQ(cabs.GetStats().restarts, 0);
            EXPECT_EQ(place.onDisk ? cabs.GetStats().spilled : cabs.GetStats().spilledToDisk, 0);
        }
    }
}

// Requests that take the folders in turn, going forward in each: every folder
// has a cursor of its own, so none is begun twice, and nothing is kept on the
// way, announced or not.
TEST_F(CabExtract, FoldersTakenInTurnAreEachBegunOnceAndNothingIsKept) {
    constexpr int kFolders = 4, kChapters = 16;
    std::vector<std::string> chapters, content;
    std::vector<std::vector<cabfix::Member>> folders(kFolders);
    for (int c = 0; c < kChapters; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(30000, 700 + static_cast<unsigned>(c)));
        folders[static_cast<size_t>(c % kFolders)].push_back({chapters.back(), content.back()});
    }
    cabfix::WriteFolders(src + "/Kap.cab", folders);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "not announced");
        CabCache cabs;
        if (announced) cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (int c = 0; c < kChapters; ++c) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[c], dst + "/" + chapters[c], 1, src, &cabs), 0);
            EXPECT_TRUE(ReadBytes(dst + "/" + chapters[c]) == content[c]) << chapters[c];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, kFolders);
        EXPECT_EQ(st.restarts, 0);
        EXPECT_EQ(st.spilled, 0);
        EXPECT_EQ(st.spilledToDisk, 0);
        EXPECT_EQ(st.diskBytes, 0);
        EXPECT_EQ(st.readAhead, announced ? kChapters - 1 : 0);
        EXPECT_EQ(st.fromReadAhead, st.readAhead);
    }
}

// Told what the run will ask for, the cache unpacks the next request in the
// background while the caller works on the one it has, with the members on
// the way to it that are still to come. A request that is not the one
// unpacked ahead still gets its own member, and what was unpacked ahead is
// kept for its request as a member passed over is; a run that keeps to the
// order said has every member after the first unpacked ahead.
TEST_F(CabExtract, TheNextRequestIsUnpackedAheadAndAnyOrderStillGetsItsMembers) {
    const auto members = GcabOfChapters(8, 40000, 800);
    const std::vector<std::string> chapters = NamesOf(members);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const struct {
        const char* what;
        std::vector<size_t> order;
        bool onDisk, saidAsAsked;
        int64_t readAhead, fromReadAhead, kept;
    } cases[] = {
        {"in the order said", {0, 1, 2, 3, 4, 5, 6, 7}, true, false, 7, 7, 0},
        {"two swapped", {0, 2, 1, 3, 4, 5, 6, 7}, true, false, 6, 4, 2},
        {"two swapped, kept in memory", {0, 2, 1, 3, 4, 5, 6, 7}, false, false, 6, 4, 2},
        {"one left out, asked for last", {0, 1, 2, 4, 5, 6, 7, 3}, true, false, 6, 5, 1},
        {"reversed", {7, 6, 5, 4, 3, 2, 1, 0}, true, false, 0, 0, 7},
        // 2 passes over 0 and 1; then 3, 4 and 5 are unpacked ahead while 0 is
        // written, and 6 and 7 while 1 is: all kept until asked for. (With a
        // place on the disk, the folder has a thread of its own instead.)
        {"said as asked, not in the archive's order", {2, 0, 1, 5, 3, 4, 7, 6}, false, true, 5, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs;
        if (c.saidAsAsked) {
            std::vector<std::string> said;
            for (size_t i : c.order) said.push_back(chapters[i]);
            cabs.WillAskFor(said);
        } else {
            cabs.WillAskFor(chapters);
        }
        if (c.onDisk) cabs.KeepOnDiskIn(scratch);
        for (size_t i : c.order) {
            const auto& [name, data] = members[i];
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == data) << name;
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, 1);
        EXPECT_EQ(st.readAhead, c.readAhead);
        EXPECT_EQ(st.fromReadAhead, c.fromReadAhead);
        EXPECT_EQ(st.spilled + st.spilledToDisk, c.kept);
        EXPECT_EQ(st.fromSpill, c.kept);
        EXPECT_EQ(c.onDisk ? st.spilled : st.spilledToDisk, 0);
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Damaged data met while unpacking ahead is met again by the member's own
// request: every request has the outcome it has when nothing is unpacked
// ahead (the same members fail, the others come out whole).
TEST_F(CabExtract, DamageMetWhileUnpackingAheadFailsTheSameRequests) {
    std::vector<std::vector<cabfix::Member>> folders(2);
    std::vector<std::string> chapters;
    for (unsigned c = 0; c < 12; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        folders[c < 6 ? 0 : 1].push_back({chapters.back(), Data(40000, 900 + c)});
    }
    cabfix::WriteFolders(src + "/Kap.cab", folders);
    cabfix::DamageData(src + "/Kap.cab");
    std::vector<std::string> orderAsked = chapters;
    orderAsked.push_back(chapters[1]);   // before the damage, asked for again
    orderAsked.push_back(chapters[4]);
    auto run = [&](bool announced, std::vector<std::string>& contents) {
        CabCache cabs;
        if (announced) cabs.WillAskFor(orderAsked);
        std::vector<int32_t> results;
        for (const std::string& name : orderAsked) {
            std::remove((dst + "/x").c_str());
            results.push_back(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/x", 1, src, &cabs) != 0);
            contents.push_back(results.back() ? ReadBytes(dst + "/x") : std::string());
        }
        EXPECT_EQ(cabs.GetStats().readAhead > 0, announced);
        return results;
    };
    std::vector<std::string> plain, ahead;
    const std::vector<int32_t> expected = run(false, plain);
    EXPECT_EQ(run(true, ahead), expected);
    EXPECT_TRUE(ahead == plain);
    // The damage fails some requests and spares others.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 1), 0);
}

// Closed, or ended, while a member is being unpacked ahead: the unpacking
// stops, nothing is left behind, and the archive is read anew after Close.
TEST_F(CabExtract, ClosingWhileUnpackingAheadStopsIt) {
    const auto members = GcabOfChapters(3, 2 << 20, 950);
    const std::vector<std::string> chapters = NamesOf(members);
    {
        CabCache cabs;
        cabs.WillAskFor(chapters);
        ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[0], dst + "/a", 1, src, &cabs), 0);
        cabs.Close();
        EXPECT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[1], dst + "/b", 1, src, &cabs), 0);
        EXPECT_TRUE(ReadBytes(dst + "/b") == members[1].second);
        EXPECT_EQ(cabs.GetStats().opens, 2);
        // and ended while the third is unpacked ahead
    }
    EXPECT_TRUE(ReadBytes(dst + "/a") == members[0].second);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "a", "b"}));
}

// A cabinet whose folders hold the chapters in the orders given (indexes into
// `chapters`), written in src as Kap.cab.
void WriteFoldersOf(const std::string& path, const std::vector<std::vector<int>>& layout,
                    const std::vector<std::string>& chapters, const std::vector<std::string>& content) {
    std::vector<std::vector<cabfix::Member>> folders;
    for (const std::vector<int>& in : layout) {
        folders.emplace_back();
        for (int c : in) folders.back().push_back({chapters[static_cast<size_t>(c)], content[static_cast<size_t>(c)]});
    }
    cabfix::WriteFolders(path, folders);
}

// Told the requests and given a place on the disk, the cache unpacks each
// folder whose members the requests take out of its order on a thread of its
// own, side by side with the others (more folders than threads wait for one),
// and puts them on the disk; a folder taken forward stays with the unpacking
// ahead. Every member comes out whole, in the order said or in another, each
// folder is begun once, and nothing shows in any folder.
TEST_F(CabExtract, FoldersAskedForOutOfTheirOrderAreUnpackedSideBySide) {
    constexpr int kFolders = 10, kEach = 3;
    std::vector<std::string> chapters, content;
    for (int c = 0; c < kFolders * kEach; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(30000, 1000 + static_cast<unsigned>(c)));
    }
    // Folder 0 holds its chapters in the requests' order; each other folder
    // holds them in reverse.
    std::vector<std::vector<int>> layout(kFolders);
    for (int c = 0; c < kFolders * kEach; ++c) layout[static_cast<size_t>(c % kFolders)].push_back(c);
    for (int f = 1; f < kFolders; ++f) std::reverse(layout[static_cast<size_t>(f)].begin(), layout[static_cast<size_t>(f)].end());
    WriteFoldersOf(src + "/Kap.cab", layout, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    std::vector<std::string> shuffled = chapters;
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::reverse(shuffled.begin(), shuffled.begin() + 12);
    for (const std::vector<std::string>* asked : {&chapters, &shuffled}) {
        SCOPED_TRACE(asked == &chapters ? "in the order said" : "in another order");
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (const std::string& name : *asked) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            const size_t c = static_cast<size_t>(std::find(chapters.begin(), chapters.end(), name) - chapters.begin());
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == content[c]) << name;
            EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        }
        // How many folders get a thread depends on the processors and on
        // when the threads end: a folder the run reaches before a thread is
        // free for it, the run unpacks itself, keeping what it passes over.
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.folderStarts, kFolders);
        EXPECT_EQ(st.restarts, 0);
        EXPECT_GT(st.inParallel, 0);
        EXPECT_EQ(st.spilled, 0);
        EXPECT_EQ(st.heldPeak, 0);
        if (asked == &chapters) {
            EXPECT_EQ(st.fromSpill, st.spilledToDisk);
        }
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Damage met by a folder's own thread ends that thread; the requests it did
// not get to are unpacked as they come and meet the damage again: every
// request has the outcome it has when the cache is told nothing.
TEST_F(CabExtract, DamageMetByAFoldersThreadFailsTheSameRequests) {
    std::vector<std::string> chapters, content;
    for (unsigned c = 0; c < 12; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(40000, 900 + c));
    }
    WriteFoldersOf(src + "/Kap.cab", {{5, 4, 3, 2, 1, 0}, {11, 10, 9, 8, 7, 6}}, chapters, content);
    cabfix::Truncate(src + "/Kap.cab", static_cast<size_t>(std::filesystem::file_size(src + "/Kap.cab") * 3 / 4));
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    auto run = [&](bool told, std::vector<std::string>& contents) {
        CabCache cabs;
        if (told) {
            cabs.WillAskFor(chapters);
            cabs.KeepOnDiskIn(scratch);
        }
        std::vector<int32_t> results;
        for (const std::string& name : chapters) {
            std::remove((dst + "/x").c_str());
            results.push_back(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/x", 1, src, &cabs) != 0);
            contents.push_back(results.back() ? ReadBytes(dst + "/x") : std::string());
        }
        EXPECT_EQ(cabs.GetStats().inParallel > 0, told);
        return results;
    };
    std::vector<std::string> plain, side;
    const std::vector<int32_t> expected = run(false, plain);
    EXPECT_EQ(run(true, side), expected);
    EXPECT_TRUE(side == plain);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// The places on the disk fill while the folders' threads write to them: the
// destination's folder takes over from the scratch folder, and when both are
// full the threads end and the run unpacks the rest itself. No extraction
// fails for it and nothing is left behind.
TEST_F(CabExtract, FoldersThreadsThatFindTheDiskFullLeaveTheRestToTheRun) {
    std::vector<std::string> chapters, content;
    for (unsigned c = 0; c < 12; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(20000, 1200 + c));
    }
    WriteFoldersOf(src + "/Kap.cab", {{5, 4, 3, 2, 1, 0}, {11, 10, 9, 8, 7, 6}}, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> rooms;
        bool all;   // the threads put every member on the disk
    } cases[] = {
        {"no file can be made in the scratch folder", {{"scratch", RefusingFiles::kCannotMake}}, true},
        {"the scratch folder fills after 50 kB", {{"scratch", 50000}}, true},
        {"both folders fill", {{"scratch", 50000}, {"ka_12", 30000}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingFiles files;
        for (const auto& [folder, bytes] : c.rooms) files.UnnamedIn(folder, bytes);
        testutil::ScopedFileLayer layer(files);
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        for (size_t k = 0; k < chapters.size(); ++k) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[k], dst + "/" + chapters[k], 1, src, &cabs), 0);
            EXPECT_EQ(LocalFault(cabs), 0);
            EXPECT_TRUE(ReadBytes(dst + "/" + chapters[k]) == content[k]) << chapters[k];
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.inParallel == 12, c.all);
        EXPECT_GT(st.inParallel, 0);
        EXPECT_EQ(Listing(dst).size(), chapters.size() + 1);
        EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
        for (const std::string& name : chapters) std::remove((dst + "/" + name).c_str());
    }
}

// Closed, or ended, while folders are unpacked on threads of their own: the
// threads stop, nothing is left behind, and the archive is read anew.
TEST_F(CabExtract, ClosingStopsTheFoldersThreads) {
    std::vector<std::string> chapters, content;
    for (unsigned c = 0; c < 6; ++c) {
        chapters.push_back("N" + std::to_string(100 + c) + "1112.ka1");
        content.push_back(Data(size_t(2) << 20, 1300 + c));
    }
    WriteFoldersOf(src + "/Kap.cab", {{2, 1, 0}, {5, 4, 3}}, chapters, content);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    {
        CabCache cabs;
        cabs.WillAskFor(chapters);
        cabs.KeepOnDiskIn(scratch);
        ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[1], dst + "/a", 1, src, &cabs), 0);
        cabs.Close();
        EXPECT_NE(ExtractFileFromCab("Kap.cab", "@" + chapters[4], dst + "/b", 1, src, &cabs), 0);
        EXPECT_TRUE(ReadBytes(dst + "/b") == content[4]);
        EXPECT_EQ(cabs.GetStats().opens, 2);
        // and ended while the threads unpack the rest
    }
    EXPECT_TRUE(ReadBytes(dst + "/a") == content[1]);
    EXPECT_EQ(Listing(dst), (std::vector<std::string>{".keep", "a", "b"}));
    EXPECT_EQ(Listing(scratch), std::vector<std::string>{".keep"});
}

// An archive (or a following part) that is a link to one elsewhere is not
// read: a delivery names its archive by a file of its own.
TEST_F(CabExtract, ALinkedArchiveIsNotRead) {
    MakeGcab("echt.cab", {{"N1001112.ka1", "kapitel"}});
    ASSERT_EQ(::symlink((src + "/echt.cab").c_str(), (src + "/Kap.cab").c_str()), 0);
    EXPECT_EQ(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", dst + "/a", 1, src), 0);
    EXPECT_EQ(Listing(dst), std::vector<std::string>{".keep"});
    EXPECT_NE(ExtractFileFromCab("echt.cab", "@N1001112.ka1", dst + "/a", 1, src), 0);
}

TEST_F(CabExtract, TheCacheReadsTheArchiveAnewAfterClose) {
    MakeGcab("Kap.cab", {{"N1001112.ka1", "first"}});
    CabCache cabs;
    EXPECT_NE(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", dst + "/a", 1, src, &cabs), 0);
    MakeGcab("Kap.cab", {{"N1001112.ka1", "second"}});
    cabs.Close();
    EXPECT_NE(ExtractFileFromCab("Kap.cab", "@N1001112.ka1", dst + "/a", 1, src, &cabs), 0);
    EXPECT_EQ(ReadBytes(dst + "/a"), "second");
    EXPECT_EQ(cabs.GetStats().opens, 2);
}

TEST_F(CabExtract, AnEmptyMemberGivesAnEmptyFile) {
    cabfix::WriteCab(src + "/roh.cab", {{"leer.ka1", ""}, {"voll.ka1", "x"}});
    WriteBytes(dst + "/leer.ka1", "old");
    EXPECT_NE(ExtractFileFromCab("roh.cab", "@leer.ka1", dst + "/leer.ka1", 1, src), 0);
    EXPECT_EQ(ReadBytes(dst + "/leer.ka1"), "");
}

}  // namespace
