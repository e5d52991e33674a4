// What the run said it will ask the cabinet cache for: each name as often as
// it was said, regardless of case and of a leading "@"; a member is worth
// keeping only while a request for it is still to come (told nothing: until
// it is served), and never a later member of a name an earlier one carries;
// the run's place among the requests found only among the next ones said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/cab_requests.h"
#include "platform/files.h"

namespace {

using lodrin4::cab::CabSet;
using lodrin4::cab::Requests;

// Members of an archive, in its order, without an archive behind them.
void Add(CabSet& set, const std::string& name, uint32_t length) {
    lodrin4::cab::Member m;
    m.name = name;
    m.folded = plat::FoldCase(name);
    m.length = length;
    set.byName.emplace(m.folded, set.members.size());  // the first of a name only
    set.members.push_back(m);
}

std::u32string F(const std::string& name) { return plat::FoldCase(name); }

TEST(CabRequests, EachNameAsOftenAsSaidRegardlessOfCaseAndTheLeadingAt) {
    Requests r;
    EXPECT_FALSE(r.Announced());
    r.Announce({"@N2411112.KA1", "zovo_12.mdb", "n2411112.ka1"});
    EXPECT_TRUE(r.Announced());
    EXPECT_EQ(r.Order(), (std::vector<std::u32string>{F("n2411112.ka1"), F("zovo_12.mdb"), F("n2411112.ka1")}));
    EXPECT_EQ(r.StillToCome(F("N2411112.ka1")), 2);
    EXPECT_EQ(r.StillToCome(F("zovo_12.mdb")), 1);
    EXPECT_EQ(r.StillToCome(F("vizer_12.mdb")), 0);
    for (int i = 0; i < 3; ++i) r.Served(F("n2411112.ka1"));  // once more than said
    r.Served(F("vizer_12.mdb"));                                // never said
    EXPECT_EQ(r.StillToCome(F("n2411112.ka1")), 0);
    EXPECT_EQ(r.StillToCome(F("vizer_12.mdb")), 0);
}

TEST(CabRequests, AMemberIsWorthKeepingWhileARequestForItIsStillToCome) {
    CabSet set;
    Add(set, "A.ka1", 10);
    Add(set, "B.ka1", 20);
    Add(set, "a.KA1", 30);  // a later member of the first one's name: never asked for

    Requests told;  // told nothing: every member not yet served
    EXPECT_TRUE(told.Wanted(set, 0));
    EXPECT_FALSE(told.Wanted(set, 2));
    set.members[0].served = true;
    EXPECT_FALSE(told.Wanted(set, 0));
    set.members[0].served = false;

    Requests r;
    r.Announce({"a.ka1", "A.KA1", "b.ka1"});
    EXPECT_TRUE(r.Wanted(set, 0));
    EXPECT_TRUE(r.Wanted(set, 1));
    EXPECT_FALSE(r.Wanted(set, 2));
    EXPECT_EQ(r.BytesToCome(set), 2 * 10 + 20);
    r.Served(F("a.ka1"));
    EXPECT_TRUE(r.Wanted(set, 0));
    r.Served(F("a.ka1"));
    EXPECT_FALSE(r.Wanted(set, 0));
    EXPECT_EQ(r.BytesToCome(set), 20);
}

TEST(CabRequests, TheRunsPlaceIsFoundOnlyAmongTheNextRequestsSaid) {
    Requests r;
    r.Announce({"a", "b", "c", "d"});
    EXPECT_FALSE(r.Reached(F("c"), 2));  // beyond the next two
    EXPECT_EQ(r.Next(), 0u);
    EXPECT_TRUE(r.Reached(F("B"), 2));
    EXPECT_EQ(r.Next(), 2u);
    EXPECT_FALSE(r.Reached(F("a"), 4));  // behind the run
    EXPECT_TRUE(r.Reached(F("d"), 2));
    EXPECT_EQ(r.Next(), 4u);
    EXPECT_FALSE(r.Reached(F("d"), 8));  // past the end
}

}  // namespace
