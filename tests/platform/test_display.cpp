// Whether a display is present: the platforms asked for, kept only where their
// display is named and answers.
#include "platform/display.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: the four environment values, what each stubbed connection returns, and the
// platform list expected, in order.
struct Case {
    const char* name;
    std::string display, wayland, qtPlatform, session;
    bool xAnswers, waylandAnswers;
    std::vector<std::string> expected;
};

TEST(DisplayPlatforms, KeepsWhatCanBeOpened) {
    using V = std::vector<std::string>;
    // In "a list with options", "wayland;xcb:nomitshm" is asked for, no Wayland display is named
    // and only X answers, so wayland drops out and xcb is kept with its ":nomitshm" suffix.
    const Case cases[] = {
        {"no display named", "", "", "", "", true, true, V{}},
        {"no display named, offscreen asked", "", "", "offscreen", "", true, true, V{}},
        {"X answers", ":0", "", "", "", true, false, V{"xcb"}},
        {"X named but unreachable", ":987", "", "", "", false, false, V{}},
        {"unreachable X, offscreen asked", ":987", "", "offscreen", "", false, false, V{"offscreen"}},
        {"X asked but only Wayland answers", ":987", "wayland-0", "xcb", "", false, true, V{}},
        {"both answer, X session", ":0", "wayland-0", "", "x11", true, true, V{"xcb", "wayland"}},
        {"both answer, Wayland session", ":0", "wayland-0", "", "wayland", true, true, V{"wayland", "xcb"}},
        {"Wayland answers, X does not", ":0", "wayland-0", "", "", false, true, V{"wayland"}},
        {"Wayland named but X unset", "", "wayland-1", "", "", true, false, V{}},
        {"a list with options", ":0", "", "wayland;xcb:nomitshm", "", true, false, V{"xcb:nomitshm"}},
    };
    for (const Case& c : cases) {
        // The counters start at zero for each row, so the at-most-once checks hold per case.
        int xTries = 0, waylandTries = 0;
        plat::DisplayEnvironment env;
        env.display = c.display;
        env.waylandDisplay = c.wayland;
        env.qtPlatform = c.qtPlatform;
        env.sessionType = c.session;
        // The stubs capture the counters and the row by reference; all three live only for this
        // iteration, as env does.
        env.connectX = [&] { ++xTries; return c.xAnswers; };
        env.connectWayland = [&] { ++waylandTries; return c.waylandAnswers; };
        EXPECT_EQ(plat::DisplayPlatforms(env), c.expected) << c.name;
        // A second try of either connection fails here, so the result must come from one attempt
        // per display.
        EXPECT_LE(xTries, 1) << c.name;  // one connection each at most
        EXPECT_LE(waylandTries, 1) << c.name;
        // An unnamed display is never tried, even where its stub would answer, as in the first two
        // rows.
        if (c.display.empty()) {
            EXPECT_EQ(xTries, 0) << c.name;
        }
        if (c.wayland.empty()) {
            EXPECT_EQ(waylandTries, 0) << c.name;
        }
    }
}

// The real connection: a display that does not exist is no display, whatever
// DISPLAY says.
TEST(DisplayPlatforms, ANamedDisplayThatDoesNotExistIsNone) {
    // This case reads the process environment and uses the real connections rather than stubs.
    platform_test::ScopedEnv d("DISPLAY", ":987");
    platform_test::ScopedEnv w("WAYLAND_DISPLAY", "no-such-wayland-display");
    platform_test::ScopedEnv q("QT_QPA_PLATFORM", nullptr);
    EXPECT_TRUE(plat::ReachableDisplayPlatforms().empty());
}

}  // namespace
