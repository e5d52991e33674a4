// Where a program's windows come from: no module is looked for without a
// display that answers; one that cannot be found is named, and the run goes
// on with the console; the folders it is looked for in lie beside the code.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/window_module.h"
#include "platform_test_util.h"

namespace {

using platform_test::ScopedEnv;

TEST(WindowModule, AModuleThatIsNotThereIsNamedEachTimeItIsAskedFor) {
    for (int i = 0; i < 2; ++i) {
        std::string error;
        EXPECT_EQ(plat::OpenWindowModule("no-such-module.so", plat::WindowModuleStart{}, error), nullptr);
        EXPECT_EQ(error, "no-such-module.so not found");
    }
}

TEST(WindowModule, TheConsoleWithoutADisplayAndWithoutTheModule) {
    {
        // No display: the module is not even looked for, so nothing is said.
        ScopedEnv d("DISPLAY", nullptr);
        ScopedEnv w("WAYLAND_DISPLAY", nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::MakeDisplayUi("no-such-module.so")->Kind(), "console");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    {
        // A display that answers (the offscreen platform does), but no module.
        ScopedEnv d("DISPLAY", ":0");
        ScopedEnv q("QT_QPA_PLATFORM", "offscreen");
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::MakeDisplayUi("no-such-module.so")->Kind(), "console");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(": no windows (no-such-module.so not found); messages go to the console\n"),
                  std::string::npos)
            << said;
    }
}

TEST(WindowModule, ItIsLookedForBesideTheCodeFirst) {
    const std::vector<std::string> folders = plat::WindowModuleFolders();
    ASSERT_GE(folders.size(), 3u);
    const std::string own = plat::DirName(plat::CodeFile());
    EXPECT_EQ(folders.front(), own);
    EXPECT_EQ(folders[1], own + "/lodrin4");
    EXPECT_EQ(folders.back(), own + "/../lib");
}

}  // namespace
