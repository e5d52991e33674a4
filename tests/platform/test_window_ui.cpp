// The interface over a window backend: the box rules it hands over, pending
// messages run at most once every few milliseconds, the screen in twips, and a
// language set later reaching the backends in use.
#include "platform/window_ui.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/progenv.h"
#include "platform_test_util.h"

namespace {

using namespace std::chrono_literals;

// Records what reaches the window system.
class RecordingBackend : public plat::WindowBackend {
public:
    // Every box MessageBox received, in call order.
    std::vector<plat::BoxRequest> boxes;
    // Returned as the user's choice by every MessageBox.
    int answer = plat::vbNo;
    // Counts the DoEvents calls that got through the WindowUi's interval.
    int runs = 0;
    // The millisecond argument of each WaitEvents call.
    std::vector<int32_t> waits;
    std::vector<std::string> languages;
    // Handed back unchanged by Screen(); tests set the pixel sizes and twips per pixel.
    plat::ScreenFacts screen;

    int MessageBox(const plat::BoxRequest& box) override {
        boxes.push_back(box);
        return answer;
    }
    void DoEvents() override { ++runs; }
    void WaitEvents(int32_t ms) override { waits.push_back(ms); }
    void SetPointer(int) override {}
    plat::ScreenFacts Screen() const override { return screen; }
    void SetLanguage(const std::string& language) override { languages.push_back(language); }
    // Makes no native window and offers no extension.
    plat::NativeWindow* CreateWindow(const std::string&, plat::WindowEvents&) override { return nullptr; }
    void* Extension(const std::string&) override { return nullptr; }
};

// A clock that moves only when a test adds to now; Source captures this, so a FakeTime must
// outlive the WindowUi given its source.
struct FakeTime {
    std::chrono::steady_clock::time_point now{};
    plat::WindowUi::TimeSource Source() {
        return [this] { return now; };
    }
};

TEST(WindowUi, PendingMessagesRunAtMostOnceAnInterval) {
    auto backend = std::make_shared<RecordingBackend>();
    FakeTime time;
    plat::WindowUi ui(backend, time.Source());
    // With I = kEventInterval: a run at time 0, none up to I - 1ms, a run at exactly I. The
    // interval counts from the last run and its end is included.
    ui.DoEvents();  // the first one runs
    EXPECT_EQ(backend->runs, 1);
    for (int i = 0; i < 1000; ++i) ui.DoEvents();  // asked again and again within the interval
    EXPECT_EQ(backend->runs, 1);
    time.now += plat::WindowUi::kEventInterval - 1ms;
    ui.DoEvents();
    EXPECT_EQ(backend->runs, 1);
    time.now += 1ms;
    ui.DoEvents();
    EXPECT_EQ(backend->runs, 2);
    // A wait always lets them run, and counts as a run.
    ui.WaitEvents(50);
    EXPECT_EQ(backend->waits, std::vector<int32_t>{50});
    // At the same fake time as the wait, the run the wait counted suppresses this one.
    ui.DoEvents();
    EXPECT_EQ(backend->runs, 2);
    // 1s past the wait gives a run, so the interval is at most a second.
    time.now += 1s;
    ui.DoEvents();
    EXPECT_EQ(backend->runs, 3);
}

// BoxOf turns a MsgBox style into buttons, default and escape answers, icon and whether the box
// stays on top; an empty title falls back to the program name set here.
TEST(WindowUi, BoxesCarryTheBoxRules) {
    plat::ProgramInfo p = plat::Program();
    p.name = "ORVALIS";
    plat::SetProgram(p);
    struct Case {
        int style;
        const char* title;
        std::vector<int> buttons;
        int def, escape, icon;
        bool topMost;
        const char* shownTitle;
    };
    using namespace plat;
    // A default button past the last one, as vbDefaultButton3 on OK/Cancel, falls back to the
    // first. Escape answers Cancel where there is one, OK for a lone OK, and 0 for Yes/No and
    // Abort/Retry/Ignore. vbSystemModal and vbMsgBoxSetForeground both make the box top-most.
    const Case cases[] = {
        {vbOKOnly, "", {vbOK}, vbOK, vbOK, 0, false, "ORVALIS"},
        {vbYesNo | vbDefaultButton2, "Frage", {vbYes, vbNo}, vbNo, 0, 0, false, "Frage"},
        {vbYesNoCancel | vbQuestion | vbDefaultButton3, "", {vbYes, vbNo, vbCancel}, vbCancel, vbCancel, vbQuestion,
         false, "ORVALIS"},
        {vbAbortRetryIgnore | vbCritical | vbSystemModal, "", {vbAbort, vbRetry, vbIgnore}, vbAbort, 0, vbCritical,
         true, "ORVALIS"},
        {vbRetryCancel | vbExclamation | vbMsgBoxSetForeground, "t", {vbRetry, vbCancel}, vbRetry, vbCancel,
         vbExclamation, true, "t"},
        {vbOKCancel | vbInformation | vbDefaultButton3, "", {vbOK, vbCancel}, vbOK, vbCancel, vbInformation, false,
         "ORVALIS"},
    };
    for (const Case& c : cases) {
        // The text keeps its CR LF untouched.
        const BoxRequest b = BoxOf("Text\r\nZeile 2", c.style, c.title);
        EXPECT_EQ(b.text, "Text\r\nZeile 2");
        EXPECT_EQ(b.title, c.shownTitle) << c.style;
        EXPECT_EQ(b.buttons, c.buttons) << c.style;
        EXPECT_EQ(b.defaultAnswer, c.def) << c.style;
        EXPECT_EQ(b.escapeAnswer, c.escape) << c.style;
        EXPECT_EQ(b.icon, c.icon) << c.style;
        EXPECT_EQ(b.topMost, c.topMost) << c.style;
    }
    auto backend = std::make_shared<RecordingBackend>();
    plat::WindowUi ui(backend);
    // MsgBox returns the backend's answer, and its empty title reaches the backend already
    // replaced by the program name.
    EXPECT_EQ(ui.MsgBox("Soll der Test abgebrochen werden?", vbYesNo | vbDefaultButton2, ""), vbNo);
    ASSERT_EQ(backend->boxes.size(), 1u);
    EXPECT_EQ(backend->boxes[0].title, "ORVALIS");
}

// Twips are pixels times twips per pixel, per axis: 1280 * 12 = 15360 wide, 1024 * 10 = 10240
// high. The virtual screen stays in pixels, its negative left edge included.
TEST(WindowUi, TheScreenInTwips) {
    auto backend = std::make_shared<RecordingBackend>();
    backend->screen.widthPx = 1280;
    backend->screen.heightPx = 1024;
    backend->screen.twipsPerPixelX = 12;
    backend->screen.twipsPerPixelY = 10;
    backend->screen.virtualPx = {-1920, 0, 1280, 1200};
    plat::WindowUi ui(backend);
    EXPECT_EQ(ui.ScreenWidthTwips(), 1280 * 12);
    EXPECT_EQ(ui.ScreenHeightTwips(), 1024 * 10);
    EXPECT_EQ(ui.TwipsPerPixelX(), 12);
    EXPECT_EQ(ui.TwipsPerPixelY(), 10);
    EXPECT_EQ(ui.VirtualScreenPixels().left, -1920);
    EXPECT_EQ(ui.VirtualScreenPixels().bottom, 1200);
}

// SetUiLanguage reaches the backend of each WindowUi alive at the time, and UiLanguage keeps the
// value after the interface is gone.
TEST(WindowUi, ALanguageSetLaterReachesTheBackendsInUse) {
    auto backend = std::make_shared<RecordingBackend>();
    {
        plat::WindowUi ui(backend);
        plat::SetUiLanguage("fr");
        EXPECT_EQ(backend->languages, std::vector<std::string>{"fr"});
    }
    plat::SetUiLanguage("it");  // the interface is gone: nothing more reaches its backend
    EXPECT_EQ(backend->languages, std::vector<std::string>{"fr"});
    EXPECT_EQ(plat::UiLanguage(), "it");
    // The console's buttons follow it before the locale (nobody answers: no
    // terminal on standard input).
    const int savedStdin = ::dup(STDIN_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::close(null);
    // The locale alone says German; LC_ALL and LC_MESSAGES are unset because either would take
    // precedence over LANG.
    platform_test::ScopedEnv lang("LANG", "de_CH.UTF-8");
    platform_test::ScopedEnv all("LC_ALL", nullptr);
    platform_test::ScopedEnv messages("LC_MESSAGES", nullptr);
    testing::internal::CaptureStderr();
    plat::ConsoleUi().MsgBox("Soll der Test abgebrochen werden?", plat::vbYesNo | plat::vbDefaultButton2, "");
    // Italian from SetUiLanguage wins over the German locale; the bracketed button is the default,
    // the second one here.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Sì [No]"), std::string::npos);
    // An empty language falls back to the locale, which gives German buttons.
    plat::SetUiLanguage("");
    testing::internal::CaptureStderr();
    plat::ConsoleUi().MsgBox("Soll der Test abgebrochen werden?", plat::vbYesNo | plat::vbDefaultButton2, "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Ja [Nein]"), std::string::npos);
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
}

}  // namespace
