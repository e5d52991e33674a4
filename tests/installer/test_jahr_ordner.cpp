// The year folder: built from the catalogue folder, KAT_JAHR_DIR and the
// year's two digits, and resolved once, when it first exists, whatever its
// spelling on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/jahr_ordner.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using lodrin4::JahrOrdner;

TEST(JahrOrdner, BuiltFromTheCatalogueFolderAndTheYearsTwoDigits) {
    const struct {
        const char* katalog;
        int32_t jahr;
        const char* gebaut;
    } faelle[] = {
        {"/kat", 2012, "/kat\\ka_12"},
        {"/kat", 2005, "/kat\\ka_05"},
        {"/kat", 1999, "/kat\\ka_99"},
        {"/kat\\", 2012, "/kat\\\\ka_12"},   // joined unchanged: a doubled separator
        {"", 2012, "\\ka_12"},                // an empty setting names no folder
    };
    for (const auto& f : faelle) EXPECT_EQ(JahrOrdner(f.katalog, f.jahr).Gebaut(), f.gebaut) << f.katalog << f.jahr;
}

TEST(JahrOrdner, ResolvedOnceWhenItFirstExistsWhateverItsSpelling) {
    testutil::TempFolder t;
    const std::string katalog = t / "katalog";
    fs::create_directories(katalog);
    JahrOrdner jahr(katalog, 2012);
    // Missing: the built path, as the first chapter's extraction makes it.
    EXPECT_EQ(jahr.Pfad(), katalog + "\\ka_12");
    fs::create_directories(katalog + "/Ka_12");
    EXPECT_EQ(jahr.Pfad(), katalog + "/Ka_12");
    // A second spelling made later does not split the year.
    fs::create_directories(katalog + "/KA_12");
    EXPECT_EQ(jahr.Pfad(), katalog + "/Ka_12");
    // Another object of the same year resolves on its own.
    fs::remove(katalog + "/Ka_12");
    EXPECT_EQ(JahrOrdner(katalog + "\\", 2012).Pfad(), katalog + "/KA_12");
}

}  // namespace
