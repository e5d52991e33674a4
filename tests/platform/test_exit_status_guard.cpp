// An exit that the window system forces while a guard is armed ends the
// program with the guard's status; before and after, exit keeps its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/exit_status_guard.h"

namespace {

// The exit status of a child that runs the step.
int StatusOf(const std::function<void()>& schritt) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        schritt();
        ::_exit(99);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ExitStatusGuard, AnExitWhileArmedEndsWithTheGuardsStatus) {
    EXPECT_EQ(StatusOf([] {
                  plat::ExitStatusGuard guard(2);
                  std::exit(1);   // as Qt's X11 platform does when the display goes away
              }),
              2);
    EXPECT_EQ(StatusOf([] {
                  plat::ExitStatusGuard guard(0);
                  std::exit(1);
              }),
              0);
}

TEST(ExitStatusGuard, UnarmedTheExitKeepsItsOwnStatus) {
    EXPECT_EQ(StatusOf([] { std::exit(1); }), 1);
    EXPECT_EQ(StatusOf([] {
                  { plat::ExitStatusGuard guard(2); }
                  std::exit(3);
              }),
              3);
}

// What the program printed before is not lost.
TEST(ExitStatusGuard, OutputIsFlushedFirst) {
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    const int status = StatusOf([&] {
        ::close(rohr[0]);
        ::dup2(rohr[1], 1);
        plat::ExitStatusGuard guard(4);
        std::printf("gepuffert");
        std::exit(1);
    });
    ::close(rohr[1]);
    char b[32] = {};
    const ssize_t n = ::read(rohr[0], b, sizeof b);
    ::close(rohr[0]);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(std::string(b, n > 0 ? static_cast<size_t>(n) : 0), "gepuffert");
}

}  // namespace
