// The folder names a run keeps: a new name found regardless of case from one
// reading of its folder, the layer's own changes entered, another program's
// change seen by the folder's times.
#include "platform/files.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform_test::TempFolder;
using platform_test::WriteBytes;
namespace fs = std::filesystem;

const plat::FileSystem& F() { return plat::Files(); }

// While a run keeps folder names, a new name is found regardless of case from
// one reading of its folder; the layer's own changes are entered, another
// program's change has the folder read again.
TEST(FilesResolve, KeptFolderNamesSeeTheLayersOwnChangesAndOthers) {
    TempFolder t;
    WriteBytes(t / "jahr/Alt.ka1", "alt");
    const std::string jahr = t.path() + "\\JAHR\\";
    // Another program's change must come at a later tick of the file times than
    // the folder's reading: it is seen by the change of the folder's times.
    auto spaeter = [] { ::usleep(30000); };
    for (bool behalten : {false, true}) {
        SCOPED_TRACE(behalten);
        std::optional<plat::KeptFolderNames> lauf;
        if (behalten) lauf.emplace();
        spaeter();
        EXPECT_EQ(F().Resolve(jahr + "ALT.KA1"), t / "jahr/Alt.ka1");
        F().WriteAtomic(jahr + "Neu.ka1", "neu");
        EXPECT_EQ(F().Resolve(jahr + "NEU.KA1"), t / "jahr/Neu.ka1");
        F().Rename(jahr + "Neu.ka1", jahr + "Anders.ka1");
        EXPECT_EQ(F().Resolve(jahr + "neu.ka1"), t / "jahr/neu.ka1");
        EXPECT_EQ(F().Resolve(jahr + "anders.KA1"), t / "jahr/Anders.ka1");
        F().MkDir(jahr + "L102");
        EXPECT_EQ(F().Resolve(jahr + "l102\\d"), t / "jahr/L102/d");
        F().Kill(jahr + "anders.ka1");
        EXPECT_EQ(F().Resolve(jahr + "ANDERS.KA1"), t / "jahr/ANDERS.KA1");
        spaeter();
        WriteBytes(t / "jahr/Fremd.ka1", "fremd");
        EXPECT_EQ(F().Resolve(jahr + "FREMD.KA1"), t / "jahr/Fremd.ka1");
        spaeter();
        fs::remove(t / "jahr/Fremd.ka1");
        EXPECT_EQ(F().Resolve(jahr + "fremd.ka1"), t / "jahr/fremd.ka1");
        F().RmDir(jahr + "l102");
    }
}

// A walk through a folder's entries while a run keeps folder names serves
// the later look-ups in it (the folder is not read again for them), and
// another program's change after the walk is still seen.
TEST(FilesResolve, AWalkThroughAFolderServesTheKeptNames) {
    TempFolder t;
    WriteBytes(t / "jahr/Alt.ka1", "alt");
    const std::string jahr = t.path() + "\\JAHR\\";
    const plat::KeptFolderNames lauf;
    std::vector<std::string> gesehen;
    F().OpenFolder(jahr)->EachEntry([&](std::string_view n, plat::FileStatus::Kind) { gesehen.emplace_back(n); });
    EXPECT_EQ(gesehen, std::vector<std::string>{"Alt.ka1"});
    EXPECT_EQ(F().Resolve(jahr + "ALT.KA1"), t / "jahr/Alt.ka1");
    F().WriteAtomic(jahr + "Neu.ka1", "neu");
    EXPECT_EQ(F().Resolve(jahr + "NEU.KA1"), t / "jahr/Neu.ka1");
    ::usleep(30000);
    WriteBytes(t / "jahr/Fremd.ka1", "fremd");
    EXPECT_EQ(F().Resolve(jahr + "FREMD.KA1"), t / "jahr/Fremd.ka1");
}

}  // namespace
