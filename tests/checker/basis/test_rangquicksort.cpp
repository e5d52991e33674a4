// Rangquicksort.cpp: the sort of two parallel lists (SortArrays of
// Zusatzfunktionen.h, run on ranks) with the tie order of the checker's
// quicksort, on long runs without deep recursion.
#include <algorithm>
#include <random>

#include "checker/basis/Zusatzfunktionen.h"
#include "checker/orvalis_test.h"

using namespace orvalis;
using namespace orvalis_test;

namespace {

TEST(Sortierung, SortArraysMitItems) {
    std::vector<std::u16string> k = {u"d", u"a", u"c", u"b"};
    std::vector<std::u16string> i = {u"4", u"1", u"3", u"2"};
    SortArrays(k, i);
    EXPECT_EQ(k, (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(i, (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));

    // Lists of different length, and single elements, stay as they are.
    std::vector<std::string> k2 = {"b", "a"}, i2 = {"x"};
    SortArrays(k2, i2);
    EXPECT_EQ(k2, (std::vector<std::string>{"b", "a"}));
    std::vector<std::string> k3 = {"z"}, i3 = {"y"};
    SortArrays(k3, i3);
    EXPECT_EQ(k3, std::vector<std::string>{"z"});
    std::vector<std::string> leer1, leer2;
    SortArrays(leer1, leer2);
    EXPECT_TRUE(leer1.empty());
}

TEST(Sortierung, GleicheSchluesselInDerReihenfolgeDesQuicksort) {
    // The sort is not stable; these orders follow from its steps.
    struct Fall {
        std::vector<std::string> keys;
        std::vector<std::string> items;
    };
    const Fall faelle[] = {
        {{"k", "k"}, {"2", "1"}},
        {{"k", "k", "k"}, {"3", "2", "1"}},
        {{"k", "k", "k", "k"}, {"3", "4", "1", "2"}},
        {{"a", "a", "b", "b", "b"}, {"4", "2", "5", "1", "3"}},
    };
    const std::vector<std::vector<std::string>> eingaben = {
        {"1", "2"}, {"1", "2", "3"}, {"1", "2", "3", "4"}, {"1", "2", "3", "4", "5"}};
    const std::vector<std::vector<std::string>> schluessel = {
        {"k", "k"}, {"k", "k", "k"}, {"k", "k", "k", "k"}, {"b", "a", "b", "a", "b"}};
    for (size_t n = 0; n < eingaben.size(); ++n) {
        std::vector<std::string> k = schluessel[n], i = eingaben[n];
        SortArrays(k, i);
        EXPECT_EQ(k, faelle[n].keys) << n;
        EXPECT_EQ(i, faelle[n].items) << n;
    }
}

TEST(Sortierung, WieDerSchlichteQuicksortAufZufallslistenMitVielenGleichen) {
    // Random lists, from all keys equal to all keys different, and lists made
    // of ascending runs (the findings of one test, then those of the next, on
    // the same lines), whose equal keys the steps shuffle in their own way.
    std::mt19937 zufall(4711);
    for (int fall = 0; fall < 400; ++fall) {
        const int n = 1 + static_cast<int>(zufall() % (fall < 300 ? 300 : 5000));
        const int verschiedene = 1 + static_cast<int>(zufall() % static_cast<unsigned>(n));
        std::vector<int> keys(static_cast<size_t>(n));
        if (fall % 4 == 3) {
            // Two or three runs, each ascending with repeats.
            const int runs = 2 + fall % 2;
            for (int k = 0; k < n; ++k) keys[static_cast<size_t>(k)] = (k % ((n + runs - 1) / runs)) / (1 + fall % 3);
        } else {
            for (int& k : keys) k = static_cast<int>(zufall() % static_cast<unsigned>(verschiedene));
        }
        std::vector<int> items(keys.size());
        for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int>(k);

        std::vector<int> k1 = keys, i1 = items, k2 = keys, i2 = items, k3 = keys, i3 = items;
        orvalis_test::SchlichterQuicksort(k1, 0, n - 1, i1);
        SortArrays(k2, i2);
        QuickSortArrays(k3, 0, n - 1, i3);
        ASSERT_EQ(k2, k1) << "case " << fall;
        ASSERT_EQ(i2, i1) << "case " << fall;
        ASSERT_EQ(i3, i1) << "case " << fall;
    }
}

TEST(Sortierung, LangeLaeufeOhneTiefeRekursion) {
    // 400,000 entries in two ascending runs interleaved by key: the plain
    // steps recurse once per pair here. The sort must finish, and sort.
    const int n = 400000;
    std::vector<int64_t> keys(n);
    for (int k = 0; k < n / 2; ++k) {
        keys[static_cast<size_t>(k)] = 2 * k;
        keys[static_cast<size_t>(n / 2 + k)] = 2 * k + 1;
    }
    std::vector<int32_t> items(keys.size());
    for (size_t k = 0; k < items.size(); ++k) items[k] = static_cast<int32_t>(k);
    SortArrays(keys, items);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(items[1], n / 2);
}

TEST(Sortierung, UTF16EinheitenNachCode) {
    // Keys compare unit by unit: the euro sign (U+20AC) after y with diaeresis (U+00FF).
    std::vector<std::u16string> k = {u"\u20AC", u"\u00FF", u"Z", u"a"};
    std::vector<int> i = {1, 2, 3, 4};
    SortArrays(k, i);
    EXPECT_EQ(i, (std::vector<int>{3, 4, 2, 1}));
}

}  // namespace
