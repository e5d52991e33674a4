#include "platform/progenv.h"
#include "platform_test_util.h"
#include "support/outputs_of.h"
#include "support/recording_files.h"
#include "support/watched_files.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

    testutil::FixedClock fixed;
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

// What a child started by SpawnChild reports of itself: its process and
// group and the signals it has blocked and ignored (hexadecimal masks), as
// the system shows them to a program that leaves them as it found them; and,
// as a shell sees them, its open descriptors, two variables and what it read
// on its standard input.
struct ChildReport {
    std::string pid, group, blocked, ignored, descriptors, home, foo, input;
    int status = -1;
};

// The lines the program (the argument vector appended) writes to its output.
std::vector<std::string> Lines(plat::ChildStart start, const std::vector<std::string>& argv, const std::string& out,
                               int& status) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    start.output = fd;
    start.argv.insert(start.argv.end(), argv.begin(), argv.end());
    const pid_t pid = plat::SpawnChild(start);
    ::close(fd);
    std::vector<std::string> lines;
    if (pid < 0) return lines;
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    status = WIFEXITED(raw) && status == 0 ? WEXITSTATUS(raw) : -1;
    std::istringstream in(platform_test::ReadBytes(out));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

ChildReport Report(const plat::ChildStart& start, const std::string& cat, const std::string& sh,
                   const std::string& folder) {
    ChildReport r;
    r.status = 0;
    plat::ChildStart c = start;
    c.argv = {cat};
    for (const std::string& l : Lines(c, {"/proc/self/status", "/proc/self/stat"}, folder + "/status", r.status)) {
        const std::string value = l.substr(l.find_last_of(" \t") + 1);
        if (l.rfind("SigBlk:", 0) == 0) r.blocked = value;
        if (l.rfind("SigIgn:", 0) == 0) r.ignored = value;
        if (l.rfind("Pid:", 0) == 0) r.pid = value;
        if (l.find(") ") != std::string::npos) {   // "pid (cat) state ppid pgrp ..."
            std::istringstream fields(l.substr(l.rfind(") ") + 2));
            std::string state, parent;
            fields >> state >> parent >> r.group;
        }
    }
    c.argv = {sh};
    const std::vector<std::string> lines =
        Lines(c, {"-c", "ls /proc/$$/fd | tr '\\n' ' '; echo; echo \"$HOME\"; echo \"$FOO\"; cat"},
              folder + "/shell", r.status);
    if (lines.size() < 3) return r;
    r.descriptors = lines[0];
    r.home = lines[1];
    r.foo = lines[2];
    for (size_t i = 3; i < lines.size(); ++i) r.input += lines[i] + "\n";
    return r;
}

bool HasSignal(const std::string& mask, int signal) {
    return (std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1;
}

// Every program is started one way: with an argument vector, looked for in
// PATH or not, with this process's environment or the one given, its streams
// as asked, in a process group of its own and with the signals of a fresh
// program when asked, and no other descriptor of this process open in it.
TEST(SpawnChild, WhatTheChildGets) {
    TempFolder t;
    ScopedEnv home("HOME", "/home/platio");
    ScopedEnv foo("FOO", "ours");
    const int stray = ::open("/dev/null", O_RDONLY);   // not closed at exec
    ASSERT_GE(stray, 3);
    // Ignored and blocked here: a child inherits both unless it starts fresh.
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGUSR1, &ignore, &before);
    sigset_t usr2, mask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &usr2, &mask);

    plat::ChildStart plain;
    plain.argv = {"sh"};
    const ChildReport p = Report(plain, "cat", "sh", t.path());
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.group, std::to_string(::getpgrp()));
    EXPECT_TRUE(HasSignal(p.blocked, SIGUSR2)) << p.blocked;
    EXPECT_TRUE(HasSignal(p.ignored, SIGUSR1)) << p.ignored;
    EXPECT_EQ(p.descriptors, "0 1 2 ");
    EXPECT_EQ(p.home, "/home/platio");
    EXPECT_EQ(p.foo, "ours");

    plat::ChildStart fresh;
    fresh.searchPath = false;
    fresh.environment = std::vector<std::string>{"FOO=given", "PATH=/usr/bin:/bin"};
    fresh.input = plat::kNoStream;
    fresh.ownGroup = true;
    fresh.freshSignals = true;
    const ChildReport f = Report(fresh, "/bin/cat", "/bin/sh", t.path());
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.group, f.pid);
    EXPECT_FALSE(HasSignal(f.blocked, SIGUSR2)) << f.blocked;
    EXPECT_FALSE(HasSignal(f.ignored, SIGUSR1)) << f.ignored;
    EXPECT_EQ(f.descriptors, "0 1 2 ");
    EXPECT_EQ(f.home, "");
    EXPECT_EQ(f.foo, "given");
    EXPECT_EQ(f.input, "");

    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGUSR1, &before, nullptr);
    ::close(stray);

    // Without the search a bare name is no path; the reason is the system's.
    plat::ChildStart bare;
    bare.argv = {"sh"};
    bare.searchPath = false;
    int failure = 0;
    EXPECT_EQ(plat::SpawnChild(bare, &failure), -1);
    EXPECT_EQ(failure, ENOENT);
    EXPECT_EQ(plat::SpawnChild(plat::ChildStart{}, &failure), -1);
}

// What ships with the code is looked for beside it: its own folder first,
// then the folders given, each once; a regular file, one that may run where
// a program is looked for, and asked of the file layer.
TEST(ShippedFiles, FoundBesideTheCodeThroughTheFileLayer) {
    const std::string own = plat::DirName(plat::CodeFile());
    EXPECT_EQ(plat::FoldersBesideCode({"../lib", "../lib", "../libexec/lodrin4"}),
              (std::vector<std::string>{own, own + "/../lib", own + "/../libexec/lodrin4"}));
    TempFolder t;
    std::filesystem::create_directories(t / "a/helper");
    std::filesystem::create_directories(t / "b");
    std::filesystem::create_directories(t / "c");
    WriteBytes(t / "b/helper", "not runnable");
    ::chmod((t / "b/helper").c_str(), 0644);
    WriteBytes(t / "c/helper", "#!/bin/sh\n");
    ::chmod((t / "c/helper").c_str(), 0755);
    const std::vector<std::string> folders{t / "missing", t / "a", t / "b", t / "c"};
    testutil::RecordingFiles files;
    {
        testutil::ScopedFileLayer layer(files);
        EXPECT_EQ(plat::FindInFolders(folders, "helper", true), t / "c/helper");
        EXPECT_EQ(plat::FindInFolders(folders, "helper", false), t / "b/helper");
        EXPECT_EQ(plat::FindInFolders(folders, "nowhere", false), std::nullopt);
    }
    EXPECT_EQ(files.Of("Status").front(), "Status " + (t / "missing/helper"));
}

// A program waited for with a limit: its exit status and its input within the
// limit; past it, the program and what it started end, and the call says so.
TEST(RunProcessWithin, ExitStatusInputAndTheLimit) {
    TempFolder t;
    // Its input read as a file: from its start, as often as it likes.
    const std::string input = "Nachricht\n" + std::string(200000, 'x') + "\n";
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", "cat > \"$0\"; cat /dev/stdin >> \"$0\"",
                                      t / "copy"},
                                     10000, &input),
              0);
    EXPECT_EQ(platform_test::ReadBytes(t / "copy"), input + input);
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
        return plat::RunProcessWithin({"sh", "-c", script, t / "left"}, 10000, nullptr, &messages) == 4 &&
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
    EXPECT_EQ(plat::RunProcessWithin({"sh", "-c", "head -c 200000 /dev/zero | tr '\\0' x >&2"}, 10000, nullptr, &messages), 0);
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
