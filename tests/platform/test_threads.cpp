// The threads the programs start hold every asynchronous signal from their
// first instruction, and the processors are counted by the process's affinity.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <thread>

#include "platform/threads.h"

namespace {

sigset_t MaskOfThisThread() {
    sigset_t mask;
    sigemptyset(&mask);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return mask;
}

TEST(StartThread, TheThreadBlocksEveryAsynchronousSignalAndTheCallerKeepsItsMask) {
    // The caller holds one signal back itself: that stays as it is.
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
    const sigset_t callers = MaskOfThisThread();

    sigset_t seen;
    sigemptyset(&seen);
    std::thread t = plat::StartThread([&] { seen = MaskOfThisThread(); });
    t.join();
    const struct {
        int signal;
        bool blocked;
    } cases[] = {
        {SIGTERM, true}, {SIGINT, true},  {SIGHUP, true},  {SIGQUIT, true}, {SIGUSR1, true},
        {SIGUSR2, true}, {SIGCHLD, true}, {SIGPIPE, true}, {SIGALRM, true}, {SIGWINCH, true},
        {SIGRTMIN + 1, true},
        // What a thread brings on itself reaches it (and the handlers of the program).
        {SIGSEGV, false}, {SIGBUS, false}, {SIGFPE, false}, {SIGILL, false}, {SIGABRT, false},
    };
    for (const auto& c : cases) EXPECT_EQ(sigismember(&seen, c.signal) == 1, c.blocked) << c.signal;

    const sigset_t after = MaskOfThisThread();
    for (int s = 1; s < SIGRTMAX; ++s) EXPECT_EQ(sigismember(&after, s), sigismember(&callers, s)) << s;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(UsableProcessors, CountsTheProcessorsTheProcessMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(plat::UsableProcessors(), static_cast<unsigned>(CPU_COUNT(&all)));

    // As under `taskset -c N`: one processor, whatever the machine has.
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(plat::UsableProcessors(), 1u);
    ::sched_setaffinity(0, sizeof all, &all);
}

}  // namespace
