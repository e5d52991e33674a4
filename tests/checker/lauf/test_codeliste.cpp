// Codeliste.h: a list of entries found by their code, with the entries of a
// sequence before an index and the beginnings of its codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "checker/lauf/Inhaltslisten.h"

using namespace orvalis;

namespace {

TEST(Codelisten, FrueheregleicheReihenfolgenUndSucheNachAusserDerOrdnung) {
    // The entries before an index that have a sequence, counted through the
    // table, and a list whose codes come out of order still finds the first.
    Codeliste<PSLEintrag> liste;
    const std::vector<std::pair<const char16_t*, int32_t>> eintraege = {
        {u"EG", 10}, {u"OG1", 0}, {u"OG2", 10}, {u"DG", 10}, {u"UG", 20}, {u"AA", 10}, {u"ZZ", 0},
        {u"B1", 10}, {u"B2", 10}, {u"B3", 20}, {u"B0", 10}};
    for (const auto& e : eintraege) liste.push_back(PSLEintrag{e.first, e.second});
    for (size_t bis = 0; bis <= eintraege.size(); ++bis) {
        for (int32_t q : {10, 20, 30}) {
            size_t n = 0;
            for (size_t k = 0; k < bis; ++k) n += eintraege[k].second == q;
            EXPECT_EQ(liste.MitReihenfolgeVor(q, bis), n) << bis << " " << q;
        }
    }
    for (size_t k = 0; k < eintraege.size(); ++k) EXPECT_EQ(liste.Suche(eintraege[k].first), static_cast<int32_t>(k));
    EXPECT_EQ(liste.Suche(u"XX"), -1);
    EXPECT_TRUE(liste.MitAnfang(u"O"));
    EXPECT_TRUE(liste.MitAnfang(u"OG2"));
    EXPECT_FALSE(liste.MitAnfang(u"OG3"));
    liste.push_back(PSLEintrag{u"OG3", 0});  // after the table of beginnings was made
    EXPECT_TRUE(liste.MitAnfang(u"OG3"));
}

}  // namespace
