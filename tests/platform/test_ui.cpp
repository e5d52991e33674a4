/*
 * Tests the message box layer: the rules that turn a style into buttons and a default answer, the
 * console box that writes a prompt to standard error and reads answers from standard input, its
 * SIGINT handler and interrupt flag, a scripted box that records calls, and how CurrentUi picks a
 * console or a registered window module. Helper classes point standard input at /dev/null or a
 * pseudo-terminal and set locale variables for one scope, restoring them in their destructors, so
 * each case controls what the box sees. UiTest renames the program for box titles and clears any
 * chosen UI afterwards.
 */
#include "platform/progenv.h"
#include "platform/ui.h"
#include "platform_test_util.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

using platform_test::ScopedEnv;

// Standard input from /dev/null for one scope, so the console box can never
// wait for a person even when the tests run at a terminal.
class StdinFromNull {
public:
    // dup keeps the real standard input so the destructor can put it back with dup2; the /dev/null
    // descriptor is closed once it has been copied onto descriptor 0.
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

// Standard input from a terminal for one scope, with the given text already
// typed, so the console box reads a person's answers.
class StdinFromTerminal {
public:
    // openpty gives a master and slave pair; the slave becomes standard input, and text written to
    // the master reads as if typed. If openpty fails, master_ stays -1, standard input is left as
    // it was, and ok() returns false.
    explicit StdinFromTerminal(const std::string& typed) : saved_(::dup(STDIN_FILENO)) {
        int slave = -1;
        if (::openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
        ::dup2(slave, STDIN_FILENO);
        ::close(slave);
        if (::write(master_, typed.data(), typed.size()) != ssize_t(typed.size())) ADD_FAILURE() << "typing";
    }
    ~StdinFromTerminal() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        // The master exists only when openpty succeeded, so it is closed only then.
        if (master_ >= 0) ::close(master_);
    }
    bool ok() const { return master_ >= 0; }

private:
    int saved_;
    int master_ = -1;
};

// The user's locale for messages for one scope ("" for none set).
class ScopedLanguage {
public:
    // Each of LC_ALL, LC_MESSAGES and LANG is held by its own ScopedEnv, so all three are restored
    // together when the object leaves scope; tests pass nullptr for a variable that should not be
    // set.
    explicit ScopedLanguage(const char* lcAll, const char* lcMessages = nullptr, const char* lang = nullptr)
        : all_("LC_ALL", lcAll), messages_("LC_MESSAGES", lcMessages), lang_("LANG", lang) {}

private:
    ScopedEnv all_, messages_, lang_;
};

// What a console box prints and answers.
struct ConsoleRun {
    int answer;
    std::string printed;
};
// Standard error is captured around one MsgBox call, so everything the console box prints comes
// back with its answer.
ConsoleRun RunConsoleBox(const std::string& prompt, int style, const std::string& title = "T") {
    plat::ConsoleUi ui;
    testing::internal::CaptureStderr();
    int a = ui.MsgBox(prompt, style, title);
    return {a, testing::internal::GetCapturedStderr()};
}

// True only when a function handler is in place; the default and the ignore dispositions both
// count as none.
bool InterruptHandlerInPlace() {
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    return current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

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

// The low style bits choose the button set and vbDefaultButtonN picks the Nth button as the
// default answer; icon and modality bits change neither. A default beyond the set falls back to
// the first, so vbYesNo | vbDefaultButton3 gives vbYes.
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

// With standard input at /dev/null nothing can be typed, so each box answers its default. The
// output is the title in brackets (the program name when empty), the prompt, the buttons with the
// default bracketed, and the answer after an arrow.
TEST_F(UiTest, ConsoleAnswersDefaultButtonAndPrintsTitle) {
    StdinFromNull noInput;
    ScopedLanguage english(nullptr);
    struct Case {
        const char* prompt;
        int style;
        const char* title;
        int answer;
        const char* printed;
    } cases[] = {
        {"Weiter?", plat::vbYesNo | plat::vbDefaultButton2, "Frage", plat::vbNo, "[Frage] Weiter?\n  Yes [No]\n  -> No\n"},
        {"Fertig.", plat::vbOKOnly, "", plat::vbOK, "[Lodrin4] Fertig.\n  [OK]\n  -> OK\n"},
        {"Nochmals?", plat::vbRetryCancel, "T", plat::vbRetry, "[T] Nochmals?\n  [Retry] Cancel\n  -> Retry\n"},
        {"x", plat::vbYesNoCancel, "t", plat::vbYes, "[t] x\n  [Yes] No Cancel\n  -> Yes\n"},
    };
    for (const auto& c : cases) {
        ConsoleRun run = RunConsoleBox(c.prompt, c.style, c.title);
        EXPECT_EQ(run.answer, c.answer);
        EXPECT_EQ(run.printed, c.printed);
    }
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG: the third case has LC_MESSAGES fr_CH over
// LANG de_CH and prints French. "C" and a language without texts, such as pt_BR, give English.
TEST_F(UiTest, ConsoleButtonsSpeakTheUsersLanguage) {
    StdinFromNull noInput;
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int style;
        const char* buttons;
    } cases[] = {
        {"de_CH.UTF-8", nullptr, nullptr, plat::vbYesNo, "[Ja] Nein"},
        {nullptr, nullptr, "de_DE", plat::vbOKCancel | plat::vbDefaultButton2, "OK [Abbrechen]"},
        {nullptr, "fr_CH.UTF-8", "de_CH.UTF-8", plat::vbAbortRetryIgnore, "[Abandonner] Réessayer Ignorer"},
        {nullptr, nullptr, "fr_FR@euro", plat::vbYesNoCancel | plat::vbDefaultButton3, "Oui Non [Annuler]"},
        {nullptr, nullptr, "it_CH.UTF-8", plat::vbYesNo, "[Sì] No"},
        {"it_IT", nullptr, "de_CH", plat::vbAbortRetryIgnore, "[Interrompi] Riprova Ignora"},
        {"C", nullptr, "de_CH", plat::vbYesNo, "[Yes] No"},
        {nullptr, nullptr, "pt_BR.UTF-8", plat::vbRetryCancel, "[Retry] Cancel"},
        {nullptr, nullptr, nullptr, plat::vbYesNo, "[Yes] No"},
    };
    for (const auto& c : cases) {
        ScopedLanguage language(c.lcAll, c.lcMessages, c.lang);
        ConsoleRun run = RunConsoleBox("Frage", c.style);
        // Only the button line is checked, found by the newline and two spaces before it.
        EXPECT_NE(run.printed.find(std::string("\n  ") + c.buttons + "\n"), std::string::npos) << run.printed;
    }
}

// Letters and surrounding blanks of a typed answer are matched regardless of case; text that names
// no button, or the start of two ("i" for Interrompi and Ignora), is asked for again. Prompts are
// counted by the ": " each one prints.
TEST_F(UiTest, ConsoleTypedAnswersNameOneButton) {
    struct Case {
        const char* lang;
        int style;
        const char* typed;
        int answer;
        int asked;  // how often the prompt for an answer was shown
    } cases[] = {
        {"de_CH", plat::vbYesNo, "n\n", plat::vbNo, 1},
        {"de_CH", plat::vbYesNo | plat::vbDefaultButton2, "\n", plat::vbNo, 1},  // Enter: the default
        {"de_CH", plat::vbYesNo, "x\nJA\n", plat::vbYes, 2},                     // no such button: asked again
        {"it_CH", plat::vbAbortRetryIgnore, "i\nig\n", plat::vbIgnore, 2},        // "i" names two buttons
        {"it_CH", plat::vbAbortRetryIgnore, "  Interrompi \n", plat::vbAbort, 1},
        {"fr_CH", plat::vbRetryCancel | plat::vbDefaultButton2, "r\n", plat::vbRetry, 1},
        // Ctrl+D: ends the typed line, then the input; at the start it takes the default.
        {"en_GB", plat::vbYesNoCancel, "c\x04\x04", plat::vbCancel, 1},
        {"en_GB", plat::vbYesNo | plat::vbDefaultButton2, "\x04", plat::vbNo, 1},
    };
    for (const auto& c : cases) {
        ScopedLanguage language(nullptr, nullptr, c.lang);
        // A new pseudo-terminal per case, so typing left over from one case cannot reach the next.
        StdinFromTerminal terminal(c.typed);
        ASSERT_TRUE(terminal.ok());
        ConsoleRun run = RunConsoleBox("Frage", c.style);
        EXPECT_EQ(run.answer, c.answer) << c.lang << " '" << c.typed << "'";
        size_t asked = 0;
        for (size_t p = run.printed.find(": "); p != std::string::npos; p = run.printed.find(": ", p + 1)) ++asked;
        EXPECT_EQ(int(asked), c.asked) << run.printed;
    }
}

TEST_F(UiTest, ConsolePrintsBoxTextsAsPlainLines) {
    StdinFromNull noInput;
    ScopedLanguage english(nullptr);
    // Control characters in title and prompt come out as \xNN text and CR LF as a line break, so
    // escape sequences are shown rather than acted on by the terminal.
    ConsoleRun run = RunConsoleBox("Datei entpackt:\r\n\x1B]0;x\x07name.cab\r\nfertig", plat::vbOKOnly, "Kopie \x1B[2J");
    EXPECT_EQ(run.printed, "[Kopie \\x1B[2J] Datei entpackt:\n\\x1B]0;x\\x07name.cab\nfertig\n  [OK]\n  -> OK\n");
}

// A second install returns false; TakeInterrupt returns the flag and clears it, so one raised
// SIGINT is seen exactly once.
TEST(UiConsole, CtrlCSetsTheInterruptFlagOnce) {
    ASSERT_TRUE(plat::ConsoleUi::InstallInterruptHandler());
    EXPECT_FALSE(plat::ConsoleUi::InstallInterruptHandler());  // in place already
    EXPECT_FALSE(plat::ConsoleUi::TakeInterrupt());
    std::raise(SIGINT);
    EXPECT_TRUE(plat::ConsoleUi::TakeInterrupt());
    EXPECT_FALSE(plat::ConsoleUi::TakeInterrupt());
    plat::ConsoleUi::RemoveInterruptHandler();
    EXPECT_FALSE(InterruptHandlerInPlace());
}

// Does nothing; its address shows which handler RemoveInterruptHandler puts back.
extern "C" void CountingHandler(int) {}

TEST(UiConsole, RemovingPutsBackWhatCtrlCDidBefore) {
    std::signal(SIGINT, CountingHandler);
    plat::ConsoleUi::InstallInterruptHandler();
    plat::ConsoleUi::RemoveInterruptHandler();
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    EXPECT_EQ(current.sa_handler, &CountingHandler);
    std::signal(SIGINT, SIG_DFL);
}

// Runs in a child process. Without a terminal the first SIGINT only sets the flag, and the second
// must end the child by SIGINT, so _Exit(0) is never reached; _Exit(1) marks a first press that
// was lost.
TEST(UiConsoleDeathTest, SecondCtrlCEndsTheProgramWithoutATerminal) {
    // Nobody can answer at standard input: the first Ctrl+C is Esc, the second
    // ends the program as an interrupt (status 130 in the shell).
    EXPECT_EXIT(
        {
            StdinFromNull noInput;
            plat::ConsoleUi::InstallInterruptHandler();
            std::raise(SIGINT);
            if (!plat::ConsoleUi::TakeInterrupt()) std::_Exit(1);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

// Each install starts afresh: a press taken in an earlier round does not count toward the
// second-press exit, so three rounds of one press each all go on.
TEST(UiConsole, CtrlCPressesAreCountedOnlyWhileTheHandlerIsInPlace) {
    StdinFromNull noInput;
    for (int round = 0; round < 3; ++round) {
        plat::ConsoleUi::InstallInterruptHandler();
        std::raise(SIGINT);  // one press per window: the program goes on
        EXPECT_TRUE(plat::ConsoleUi::TakeInterrupt());
        plat::ConsoleUi::RemoveInterruptHandler();
    }
}

// With a terminal at standard input repeated SIGINTs never end the program; each sets the flag
// again.
TEST(UiConsole, AtATerminalEveryCtrlCIsEsc) {
    StdinFromTerminal terminal("");
    ASSERT_TRUE(terminal.ok());
    plat::ConsoleUi::InstallInterruptHandler();
    for (int i = 0; i < 3; ++i) {
        std::raise(SIGINT);
        EXPECT_TRUE(plat::ConsoleUi::TakeInterrupt());
    }
    plat::ConsoleUi::RemoveInterruptHandler();
}

// Answers are taken from the front of the queue; once it is empty the style's default is used,
// here vbCancel from vbDefaultButton2. title keeps what was passed, shownTitle what the box showed
// after the fallback.
TEST_F(UiTest, ScriptedRecordsAndAnswers) {
    testutil::ScriptedUi ui;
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
    // The callback receives the running count, 1 and then 2.
    ui.onDoEvents = [&](int n) { seen.push_back(n); };
    ui.DoEvents();
    ui.DoEvents();
    EXPECT_EQ(ui.doEventsCount, 2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    ui.SetMousePointer(plat::vbHourglass);
    ui.SetMousePointer(plat::vbDefault);
    EXPECT_EQ(ui.pointerChanges, (std::vector<int>{plat::vbHourglass, plat::vbDefault}));
    EXPECT_EQ(ui.GetMousePointer(), plat::vbDefault);

    // The screen size is given at 15 units per pixel, so 1280 * 15 comes back as 1280 pixels.
    ui.screenW = 1280 * 15;
    ui.screenH = 1024 * 15;
    auto r = ui.VirtualScreenPixels();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.bottom, 1024);
}

TEST_F(UiTest, CurrentUiChoice) {
    auto scripted = std::make_shared<testutil::ScriptedUi>();
    plat::SetUi(scripted);
    EXPECT_EQ(&plat::CurrentUi(), scripted.get());

    // Saved so the program's own factory is put back at the end.
    auto registered = plat::RegisteredWindowModuleFactory();  // the program's, when it named its module
    auto moduleStandIn = std::make_shared<testutil::ScriptedUi>();
    plat::RegisterWindowModuleFactory([moduleStandIn] { return moduleStandIn; });
    {
        // With neither display variable set the console is chosen even though a factory is
        // registered; SetUi(nullptr) before each check makes CurrentUi choose anew.
        ScopedEnv d("DISPLAY", nullptr);
        ScopedEnv w("WAYLAND_DISPLAY", nullptr);
        plat::SetUi(nullptr);
        EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    }
    {
        // A display and a registered factory: the factory's object is used.
        ScopedEnv d("DISPLAY", ":99");
        plat::SetUi(nullptr);
        EXPECT_EQ(&plat::CurrentUi(), moduleStandIn.get());
    }
    // A display but no factory: the console again.
    plat::RegisterWindowModuleFactory(nullptr);
    {
        ScopedEnv d("DISPLAY", ":99");
        plat::SetUi(nullptr);
        EXPECT_EQ(plat::CurrentUi().Kind(), "console");
    }
    plat::RegisterWindowModuleFactory(registered);
}

}  // namespace
