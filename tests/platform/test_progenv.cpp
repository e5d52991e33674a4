#include "platform/progenv.h"
#include "platform_test_util.h"
#include "support/outputs_of.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using platform_test::ScopedEnv;
using platform_test::TempFolder;
using platform_test::WriteBytes;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = plat::Program(); }
    void TearDown() override { plat::SetProgram(saved_); }
    plat::ProgramInfo saved_;
};

TEST_F(ProgramTest, InitProgramTakesTheExecutablesFolder) {
    plat::InitProgram("Lodrin4", 4, 1, 27);
    const auto& p = plat::Program();
    auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(p.folder, exe.parent_path().string());
    EXPECT_NE(p.folder.back(), '/');
    EXPECT_EQ(p.name, "Lodrin4");
    EXPECT_EQ(p.major, 4);
    EXPECT_EQ(p.minor, 1);
    EXPECT_EQ(p.revision, 27);
}

TEST(Clock, RealAndFixedClock) {
    const auto& real = plat::CurrentClock();
    uint32_t a = real.TickCount();
    uint32_t b = real.TickCount();
    EXPECT_LE(b - a, 10000u);  // unsigned difference: correct across the wrap
    auto now = real.Now();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);

    plat::FixedClock fixed;
    fixed.ticks = 4294967295u;
    fixed.now = {2024, 2, 29, 23, 59, 58};
    plat::SetClock(&fixed);
    EXPECT_EQ(plat::CurrentClock().TickCount(), 4294967295u);
    EXPECT_EQ(plat::CurrentClock().Now().day, 29);
    plat::SetClock(nullptr);
    EXPECT_EQ(&plat::CurrentClock(), &real);
}

TEST(StartProcess, ArgumentVectorNeverAShell) {
    TempFolder t;
    struct Case {
        std::vector<std::string> argv;
        int expected;
    } cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"test", "a b", "=", "a b"}, 0},        // one argument, blanks and all
        {{"test", "$HOME", "=", "$HOME"}, 0},    // nothing is expanded
        {{"no-such-program-platio"}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? std::string("(empty)") : c.argv[0]);
        EXPECT_EQ(plat::StartProcess(c.argv, true), c.expected);
    }
    std::string odd = t / "x; touch injected";
    EXPECT_EQ(plat::StartProcess({"touch", odd}, true), 0);
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists("injected"));
    // Not waiting: returns once started.
    EXPECT_EQ(plat::StartProcess({"true"}, false), 0);
    EXPECT_EQ(plat::StartProcess({"no-such-program-platio"}, false), -1);
}

// A program waited for with a limit: its exit status and its input within the
// limit; past it, the program and what it started end, and the call says so.
TEST(RunProcessWithin, ExitStatusInputAndTheLimit) {
    TempFolder t;
    WriteBytes(t / "input", "Nachricht\n");
    const int in = ::open((t / "input").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", "cat > \"$0\"", t / "copy"}, 10000, in), 0);
    ::close(in);
    EXPECT_EQ(platform_test::ReadBytes(t / "copy"), "Nachricht\n");
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", "exit 3"}, 10000), 3);
    EXPECT_EQ(plat::RunProcessWithin({"no-such-program-platio"}, 10000), -1);

    // A program that never returns, and a program it started in the background.
    const std::string script = "sleep 60 & echo $! > \"$0.child\"; echo $$ > \"$0.pid\"; wait";
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", script, t / "hang"}, 300), plat::kProcessTimedOut);
    const long shell = std::stol(platform_test::ReadBytes(t / "hang.pid"));
    const long child = std::stol(platform_test::ReadBytes(t / "hang.child"));
    EXPECT_TRUE(testutil::ProcessEnded(shell));
    EXPECT_TRUE(testutil::ProcessEnded(child));
    // One that ignores the request to end is made to.
    const std::string stubborn = "trap '' TERM; echo $$ > \"$0.pid\"; while :; do sleep 1; done";
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", stubborn, t / "stubborn"}, 300), plat::kProcessTimedOut);
    EXPECT_TRUE(testutil::ProcessEnded(std::stol(platform_test::ReadBytes(t / "stubborn.pid"))));
}

// Past the limit every process of the program's group ends, also one that
// ignores the request to end while the program itself obeys it at once.
TEST(RunProcessWithin, NothingOfItsGroupOutlivesTheLimit) {
    TempFolder t;
    const std::string script = "( trap '' TERM; exec sleep 600 ) & echo $! > \"$0.child\"; wait";
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", script, t / "hang"}, 300), plat::kProcessTimedOut);
    const long child = std::stol(platform_test::ReadBytes(t / "hang.child"));
    EXPECT_TRUE(testutil::ProcessEnded(child));
    if (!testutil::ProcessEnded(child, 1)) ::kill(static_cast<pid_t>(child), SIGKILL);
}

// The program's standard output goes nowhere and its standard error to the
// caller's text, never to this process's own outputs: what it leaves running
// after it ended in time (and which is left alone) holds none of them open.
TEST(RunProcessWithin, ItsProcessesHoldNoneOfOurOutputs) {
    TempFolder t;
    const std::string script =
        "sleep 600 & echo $! > \"$0.child\"; echo Ausgabe; echo Meldung 1 >&2; echo Meldung 2 >&2; exit 4";
    std::string messages;
    const auto run = testutil::OutputsOf([&] {
        return plat::RunProcessWithin({"sh", "-c", script, t / "left"}, 10000, -1, &messages) == 4 &&
                       messages == "Meldung 1\nMeldung 2\n"
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(run.closed) << "a process the program left holds our outputs";
    EXPECT_EQ(run.status, 0) << "exit status or messages not as written";
    EXPECT_EQ(run.text, "");
    const long child = std::stol(platform_test::ReadBytes(t / "left.child"));
    EXPECT_FALSE(testutil::ProcessEnded(child, 1));  // left running
    ::kill(static_cast<pid_t>(child), SIGKILL);
    // Much to say: the program never waits on a full pipe, and the caller
    // keeps the first part.
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x >&2"}, 10000, -1, &messages), 0);
    EXPECT_EQ(messages, std::string(plat::kKeptErrorOutput, 'x'));
}

TEST(Display, PresentWhenEitherVariableIsSet) {
    struct Case {
        const char* display;
        const char* wayland;
        bool present;
    } cases[] = {
        {nullptr, nullptr, false}, {"", "", false}, {":0", nullptr, true}, {nullptr, "wayland-0", true}, {"", "w", true},
    };
    for (const auto& c : cases) {
        ScopedEnv d("DISPLAY", c.display);
        ScopedEnv w("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(plat::DisplayPresent(), c.present);
    }
}

TEST(ShellOpen, PrintsNativePathWithoutDisplay) {
    ScopedEnv d("DISPLAY", nullptr);
    ScopedEnv w("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStdout();
    bool ok = plat::ShellOpen("C\\Rapporte\\liste.pdf");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, "C/Rapporte/liste.pdf\n");
    EXPECT_FALSE(plat::ShellOpen(""));
    EXPECT_FALSE(plat::ShellOpen("\\from-empty-setting.pdf"));
}

}  // namespace
