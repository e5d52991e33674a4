// What a call leaves behind of processes and of the outputs of the process
// that made it.
//
// A call made in a child process whose standard output and error are one pipe
// that the test reads to its end, as a caller of a program reads that
// program's outputs: whether the end came once the call was done, or only
// when something the call left behind let go of them.
//
//   const auto r = testutil::OutputsOf([] { return RunSomething(); });
//   EXPECT_TRUE(r.closed);   // nothing left behind holds the outputs
//   EXPECT_EQ(r.status, 0);  // what the call returned (0 to 255)
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace testutil {

struct Outputs {
    bool closed = false;  // the pipe's end came within the wait after the call
    int status = -1;      // the call's result as the child's exit status
    std::string text;     // what reached the outputs
};

// `wait`: how long, after the child has ended, its outputs may stay open
// before the test takes them for held.
inline Outputs OutputsOf(const std::function<int()>& call, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
    Outputs r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        int status = 255;
        try {
            status = call();
        } catch (...) {
        }
        ::_exit(status & 0xFF);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return r;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0) {
            r.text.append(buf, size_t(n));
        } else if (n == 0) {
            r.closed = true;
            break;
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    return r;
}

// Whether the process has ended: gone, or a zombie its parent has not reaped
// yet; looks every 10 ms, at most `looks` times, for it to go.
inline bool ProcessEnded(long pid, int looks = 200) {
    for (int i = 0; i < looks; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text)) return true;
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace testutil
