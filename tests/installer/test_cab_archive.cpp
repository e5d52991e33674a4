// What a cabinet set and a linked archive give: the following parts found
// regardless of case, a set read through or cut short, a link not read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "support/counting_reads.h"

namespace cab_test {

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

// libmspack reads a member's entry and its name one field at a time; the
// archive's header is read in a few reads however many members it lists,
// and the parts of a set, read the same way, still give every member whole.
TEST_F(CabSet, AHeaderOfManyMembersIsReadInAFewReads) {
    std::vector<cabfix::Member> many;
    for (unsigned i = 0; i < 600; ++i) many.push_back({"Kapitel" + std::to_string(i) + ".ka1", Data(40 + i % 7, i)});
    cabfix::WriteCabSet({src + "/teil1.cab", src + "/teil2.cab"}, {"teil1.cab", "teil2.cab"}, many);
    testutil::CountingReads counting;
    const testutil::ScopedFileLayer layer(counting);
    for (const size_t k : {size_t(599), size_t(0), size_t(300)}) {
        CabCache cabs;
        const int before = counting.reads.load();
        ASSERT_NE(ExtractFileFromCab("teil1.cab", "@" + many[k].name, dst + "/m", 1, src, &cabs), 0) << k;
        EXPECT_TRUE(ReadBytes(dst + "/m") == many[k].data) << k;
        EXPECT_LT(counting.reads.load() - before, 40) << k;   // some 1,200 reads of the header's fields alone
    }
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

}  // namespace cab_test
