#include "platform/progenv.h"
#include "platform/ui.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using platform_test::ScopedEnv;

// Standard input from /dev/null for one scope, so the console box can never
// wait for a person even when the tests run at a terminal.
class StdinFromNull {
public:
    StdinFromNull() : saved_(::dup(STDIN_FILENO)) {
        int fd = ::open("/dev/null", O_RDONLY);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    ~StdinFromNull() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = plat::Program();
        plat::ProgramInfo p = saved_;
        p.name = "Lodrin4";
        plat::SetProgram(p);
    }
    void TearDown() override {
        plat::SetProgram(saved_);
        plat::SetUi(nullptr);
    }
    plat::ProgramInfo saved_;
};

TEST(UiRules, ButtonsAndDefaultAnswer) {
    using namespace plat;
    struct Case {
        int style;
        std::vector<int> buttons;
        int defaultAnswer;
    } cases[] = {
        {vbOKOnly, {vbOK}, vbOK},
        {vbOKOnly | vbCritical, {vbOK}, vbOK},
        {vbOKCancel, {vbOK, vbCancel}, vbOK},
        {vbOKCancel | vbDefaultButton2, {vbOK, vbCancel}, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore},
        {vbYesNoCancel | vbQuestion, {vbYes, vbNo, vbCancel}, vbYes},
        {vbYesNo | vbDefaultButton2 | vbExclamation, {vbYes, vbNo}, vbNo},
        {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, vbYes},  // beyond the last button: the first
        {vbRetryCancel | vbInformation | vbSystemModal, {vbRetry, vbCancel}, vbRetry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ButtonsOf(c.style), c.buttons) << "style " << c.style;
        EXPECT_EQ(DefaultAnswerOf(c.style), c.defaultAnswer) << "style " << c.style;
    }
}

TEST_F(UiTest, BoxTitleFallsBackToProgramName) {
    EXPECT_EQ(plat::BoxTitle(""), "Lodrin4");
    EXPECT_EQ(plat::BoxTitle("Installation"), "Installation");
}

TEST_F(UiTest, ConsoleAnswersDefaultButtonAndPrintsTitle) {
    StdinFromNull noInput;
    plat::ConsoleUi ui;
    struct Case {
        const char* prompt;
        int style;
        const char* title;
        int answer;
        const char* shownTitle;
    } cases[] = {
        {"Weiter?", plat::vbYesNo | plat::vbDefaultButton2, "Frage", plat::vbNo, "[Frage] Weiter?"},
        {"Fertig.", plat::vbOKOnly, "", plat::vbOK, "[Lodrin4] Fertig."},
        {"Nochmals?", plat::vbRetryCancel, "T", plat::vbRetry, "[T] Nochmals?"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        int a = ui.MsgBox(c.prompt, c.style, c.title);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(a, c.answer);
        EXPECT_NE(err.find(c.shownTitle), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    ui.MsgBox("x", plat::vbYesNoCancel, "t");
    std::string err = testing::internal::GetCapturedStderr();
    for (const char* b : {"Yes", "No", "Cancel"}) EXPECT_NE(err.find(b), std::string::npos) << b;
    ui.DoEvents();
    ui.SetMousePointer(plat::vbHourglass);
    EXPECT_EQ(ui.GetMousePointer(), plat::vbHourglass);
    EXPECT_EQ(ui.Kind(), "console");
}

TEST(UiConsole, CtrlCSetsTheInterruptFlagOnce) {
    plat::ConsoleUi::InstallInterruptHandler();
    plat::ConsoleUi::TakeInterrupt();
    EXPECT_FALSE(plat::ConsoleUi::TakeInterrupt());
    std::raise(SIGINT);
    EXPECT_TRUE(plat::ConsoleUi::TakeInterrupt());
    EXPECT_FALSE(plat::ConsoleUi::TakeInterrupt());
    std::signal(SIGINT, SIG_DFL);
}

TEST_F(UiTest, ScriptedRecordsAndAnswers) {
    plat::ScriptedUi ui;
    ui.answers = {plat::vbNo, plat::vbCancel};
    EXPECT_EQ(ui.MsgBox("eins", plat::vbYesNo, "A"), plat::vbNo);
    EXPECT_EQ(ui.MsgBox("zwei", plat::vbYesNoCancel, ""), plat::vbCancel);
    EXPECT_EQ(ui.MsgBox("drei", plat::vbOKCancel | plat::vbDefaultButton2, "C"), plat::vbCancel);  // default
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].prompt, "eins");
    EXPECT_EQ(ui.boxes[0].style, plat::vbYesNo);
    EXPECT_EQ(ui.boxes[0].answer, plat::vbNo);
    EXPECT_EQ(ui.boxes[0].title, "A");
    EXPECT_EQ(ui.boxes[0].shownTitle, "A");
    EXPECT_EQ(ui.boxes[1].title, "");  // as given
    EXPECT_EQ(ui.boxes[1].shownTitle, "Lodrin4");
    EXPECT_EQ(ui.boxes[2].answer, plat::vbCancel);
    EXPECT_TRUE(ui.answers.empty());

    std::vector<int> seen;
    ui.onDoEvents = [&](int n) { seen.push_back(n); };
    ui.DoEvents();
    ui.DoEvents();
    EXPECT_EQ(ui.doEventsCount, 2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    ui.SetMousePointer(plat::vbHourglass);
    ui.SetMousePointer(plat::vbDefault);
    EXPECT_EQ(ui.pointerChanges, (std::vector<int>{plat::vbHourglass, plat::vbDefault}));
    EXPECT_EQ(ui.GetMousePointer(), plat::vbDefault);

    ui.screenW = 1280 * 15;
    ui.screenH = 1024 * 15;
    auto r = ui.VirtualScreenPixels();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
}

TEST_F(UiTest, CurrentUiChoice) {
    auto scripted = std::make_shared<plat::ScriptedUi>();
    plat::SetUi(scripted);
    EXPECT_EQ(&plat::CurrentUi(), scripted.get());

    auto registered = plat::RegisteredQtUiFactory();  // the Qt layer's, when linked in
    auto qtStandIn = std::make_shared<plat::ScriptedUi>();
    plat::RegisterQtUiFactory([qtStandIn] { return qtStandIn; });
    {
        ScopedEnv d("DISPLAY", nullptr);
        ScopedEnv w("WAYLAND_DISPLAY", nullptr);
        plat::SetUi(nullptr);
        EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    }
    {
        ScopedEnv d("DISPLAY", ":99");
        plat::SetUi(nullptr);
        EXPECT_EQ(&plat::CurrentUi(), qtStandIn.get());
    }
    plat::RegisterQtUiFactory(nullptr);
    {
        ScopedEnv d("DISPLAY", ":99");
        plat::SetUi(nullptr);
        EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    }
    plat::RegisterQtUiFactory(registered);
}

}  // namespace
