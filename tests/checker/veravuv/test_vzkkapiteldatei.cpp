// VZKKapiteldatei.cpp: where a catalogue chapter stands, its file name and
// path in the catalogue folder and its key in a container. Reading chapters
// from a folder and from a container: test_vzkveravuv.cpp.
#include <gtest/gtest.h>

#include "checker/veravuv/VZKKapiteldatei.h"
#include "support/vzk_chapters.h"

using namespace orvalis;

namespace {

TEST(Kapiteldatei, NamenUndSchluessel) {
    EXPECT_EQ(Kapiteldateiname(241, 2012, 2), "N122241.nvk");
    EXPECT_EQ(Kapiteldateiname(241, 2005, 1), vzk::FileName(241, 2005, 1));
    EXPECT_EQ(Kapiteldateiname(5, 1999, 3), "N9935.nvk");
    EXPECT_EQ(Kapiteldateipfad("C:\\kat", 241, 2012, 1), "C:\\kat\\N121241.nvk");
    EXPECT_EQ(Kapiteldateipfad("C:\\kat\\", 241, 2012, 1), "C:\\kat\\N121241.nvk");
    EXPECT_EQ(Kapiteldateipfad("/kat/", 241, 2012, 1), "/kat/N121241.nvk");
    EXPECT_EQ(Sammeldateischluessel(241, 2012, 1), "20121241");
}

}  // namespace
