// The highest page a usage map names: of the first kind from its start page
// and bitmap, of the second from its map pages; a map of no kind, one too
// short, or one naming a map page the file does not hold, refused.
#include <gtest/gtest.h>

#include <map>

#include "components/dbconv/reader/UsageMap.h"

namespace {

using dbconv::reader::HighestMappedPage;

std::string Inline(uint32_t start, const std::string& bits) {
    std::string m(5, '\0');
    for (int i = 0; i < 4; ++i) m[1 + i] = static_cast<char>(start >> (8 * i));
    return m + bits;
}

TEST(UsageMap, TheFirstKindNamesPagesFromItsStart) {
    auto keine = [](uint32_t) -> std::optional<std::string> { return std::nullopt; };
    EXPECT_EQ(HighestMappedPage(Inline(100, std::string("\x01\x00\x00", 3)), 4096, keine), 100u);
    EXPECT_EQ(HighestMappedPage(Inline(100, std::string("\x01\x00\x80", 3)), 4096, keine), 123u);
    EXPECT_EQ(HighestMappedPage(Inline(7, std::string(4, '\0')), 4096, keine), 0u);
    EXPECT_EQ(HighestMappedPage(Inline(7, ""), 4096, keine), 0u);
    EXPECT_FALSE(HighestMappedPage(std::string("\x00\x01\x00", 3), 4096, keine));
    EXPECT_FALSE(HighestMappedPage(std::string("\x02\x01\x00\x00\x00\x01", 6), 4096, keine));
    EXPECT_FALSE(HighestMappedPage("", 4096, keine));
}

TEST(UsageMap, TheSecondKindNamesPagesThroughItsMapPages) {
    const size_t seite = 2048;
    const uint64_t strecke = (seite - 4) * 8;
    std::map<uint32_t, std::string> seiten;
    auto lies = [&](uint32_t nr) -> std::optional<std::string> {
        auto it = seiten.find(nr);
        if (it == seiten.end()) return std::nullopt;
        return it->second;
    };
    std::string karte(1 + 4 * 3, '\0');
    karte[0] = 1;
    karte[1 + 4 * 0] = 40;   // the first stretch's map page: 40
    karte[1 + 4 * 2] = 41;   // the second stretch has none, the third's: 41
    seiten[40] = std::string(seite, '\0');
    seiten[40][4 + 2] = 0x01;   // page 16
    seiten[41] = std::string(seite, '\0');
    seiten[41][4 + 0] = 0x04;   // page 2 of the third stretch
    EXPECT_EQ(HighestMappedPage(karte, seite, lies), 2 * strecke + 2);
    seiten[41][4] = 0;
    EXPECT_EQ(HighestMappedPage(karte, seite, lies), 16u);
    seiten.erase(41);   // beyond the file's end
    EXPECT_FALSE(HighestMappedPage(karte, seite, lies));
}

}  // namespace
