// What goes to a thread: a folder only where much of it would be passed over
// before it is asked for; a few small members out of order (the year
// databases at a cabinet's start, asked for last) are kept by the run's own
// pass, and every other member goes straight from the unpacking to its
// destination, never through the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cab_extract_env.h"
#include "installer/cab_plan.h"
#include "platform/files.h"

namespace cab_test {

namespace {

// A cabinet of folders of members of 10 kB, each folder's in the order given
// (names "m<n>"), as the set lists them.
lodrin4::cab::CabSet Folders(const std::vector<std::vector<int>>& layout) {
    lodrin4::cab::CabSet set;
    set.folderCount = layout.size();
    for (size_t f = 0; f < layout.size(); ++f) {
        uint32_t offset = 0;
        for (int n : layout[f]) {
            lodrin4::cab::Member m;
            m.name = "m" + std::to_string(n);
            m.folded = plat::FoldCase(m.name);
            m.folder = static_cast<int>(f);
            m.offset = offset;
            m.length = 10000;
            offset += m.length;
            set.byName.emplace(m.folded, set.members.size());
            set.members.push_back(std::move(m));
        }
    }
    return set;
}

std::vector<std::u32string> Asked(const std::vector<int>& order) {
    std::vector<std::u32string> out;
    for (int n : order) out.push_back(plat::FoldCase("m" + std::to_string(n)));
    return out;
}

}  // namespace

// The run's own pass, request by request: a folder is worth a thread where it
// would keep a quarter of the folder's bytes or more at one time.
TEST(FoldersWorthAThread, WhereTheRunsOwnPassWouldKeepAQuarterOfTheFolderAtOneTime) {
    const struct {
        const char* what;
        std::vector<std::vector<int>> layout;
        std::vector<int> asked;
        size_t from;
        std::vector<int> worth;
    } cases[] = {
        {"in order", {{0, 1, 2, 3, 4, 5, 6, 7}}, {0, 1, 2, 3, 4, 5, 6, 7}, 0, {}},
        {"two small ones at the start, asked for last", {{8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15}},
         {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 8, 9}, 0, {}},
        {"in pairs the wrong way round: one kept at a time", {{0, 1, 2, 3, 4, 5, 6, 7}}, {1, 0, 3, 2, 5, 4, 7, 6}, 0, {}},
        {"in reverse", {{7, 6, 5, 4, 3, 2, 1, 0}}, {0, 1, 2, 3, 4, 5, 6, 7}, 0, {0}},
        {"four folders, two of them scrambled", {{0, 1, 2, 3}, {7, 5, 6, 4}, {8, 9, 10, 11}, {15, 14, 13, 12}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0, {1, 3}},
        {"reversed, but the run has come past it", {{3, 2, 1, 0}, {4, 5, 6, 7}}, {0, 1, 2, 3, 4, 5, 6, 7}, 4, {}},
        {"names the cabinet does not hold", {{0, 1}}, {5, 6, 1, 0}, 0, {0}},
    };
    for (const auto& c : cases) {
        const lodrin4::cab::CabSet set = Folders(c.layout);
        EXPECT_EQ(lodrin4::cab::FoldersWorthAThread(set, Asked(c.asked), c.from), c.worth) << c.what;
    }
}

TEST_F(CabExtract, AFolderGetsAThreadOnlyWhereMuchOfItIsAskedForOutOfItsOrder) {
    // 40 chapters of 30 kB, and two year databases of 5 kB before them.
    Chapters made = MakeChapters(40, 30000, 4000);
    made.names.insert(made.names.begin(), {"zovo_12.mdb", "Vizer12.mdb"});
    made.contents.insert(made.contents.begin(), {Data(5000, 4100), Data(5000, 4101)});
    std::vector<std::string> listOrder(made.names.begin() + 2, made.names.end());
    listOrder.push_back("zovo_12.mdb");
    listOrder.push_back("Vizer12.mdb");
    const std::vector<std::string> reversed(listOrder.rbegin() + 2, listOrder.rend());
    std::vector<std::string> reversedThenYears = reversed;
    reversedThenYears.push_back("zovo_12.mdb");
    reversedThenYears.push_back("Vizer12.mdb");
    std::vector<int> all(made.names.size());
    for (size_t k = 0; k < all.size(); ++k) all[k] = static_cast<int>(k);
    WriteFoldersOf(src + "/Kap.cab", {all}, made.names, made.contents);
    const std::string scratch = tmp / "scratch";
    WriteBytes(scratch + "/.keep", "");
    const struct {
        const char* what;
        const std::vector<std::string>& order;
        bool thread;
    } cases[] = {
        {"the list's order: the year databases at the start, asked for last", listOrder, false},
        {"the reverse of the cabinet's order", reversedThenYears, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CabCache cabs;
        cabs.WillAskFor(c.order);
        cabs.KeepOnDiskIn(scratch);
        for (const std::string& name : c.order) {
            ASSERT_NE(ExtractFileFromCab("Kap.cab", "@" + name, dst + "/" + name, 1, src, &cabs), 0) << name;
            const size_t k = static_cast<size_t>(std::find(made.names.begin(), made.names.end(), name) - made.names.begin());
            EXPECT_TRUE(ReadBytes(dst + "/" + name) == made.contents[k]) << name;
        }
        const CabCache::Stats& st = cabs.GetStats();
        EXPECT_EQ(st.inParallel > 0, c.thread);
        EXPECT_EQ(st.restarts, 0);
        if (!c.thread) {
            // The year databases alone were kept; every chapter came from the
            // unpacking (the first) or from memory, unpacked ahead.
            EXPECT_EQ(st.spilledToDisk, 2);
            EXPECT_EQ(st.diskBytes, 10000);
            EXPECT_EQ(st.spillPeak, 10000);
            EXPECT_EQ(st.fromReadAhead, 39);
        }
        for (const std::string& name : made.names) std::remove((dst + "/" + name).c_str());
    }
}

}  // namespace cab_test
