// One member out of an archive: found regardless of case, written whole or
// not at all, and what fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cab_extract_env.h"

namespace cab_test {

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

}  // namespace cab_test
