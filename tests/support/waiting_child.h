// A child process that takes a step, tells the test it is ready, and then
// waits until the test lets it go on (or kills it): a run going on beside the
// code under test, holding what it holds.
//
//   testutil::WaitingChild nebenan([&] { return testutil::HoldLocked(datei); });
//   ASSERT_GT(nebenan.Pid(), 0);      // ready: the file is locked by another process
//   ...                               // it holds the lock until LetGo, Kill or the object's end
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testutil {

class WaitingChild {
public:
    // ready: the step, in the child; false ends the child at once (Pid() is
    // then -1). then: what the child does once let go; its result is the
    // child's exit status.
    explicit WaitingChild(const std::function<bool()>& ready, const std::function<int()>& then = {}) {
        int bereit[2], weiter[2];
        if (::pipe(bereit) != 0) return;
        if (::pipe(weiter) != 0) {
            ::close(bereit[0]);
            ::close(bereit[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(bereit[0]);
            ::close(weiter[1]);
            int status = 1;
            try {
                if (ready() && ::write(bereit[1], "x", 1) == 1) {
                    char c;
                    while (::read(weiter[0], &c, 1) > 0) {
                    }
                    status = then ? then() : 0;
                }
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        ::close(bereit[1]);
        ::close(weiter[0]);
        char c;
        if (pid_ > 0 && ::read(bereit[0], &c, 1) != 1) {
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        ::close(bereit[0]);
        los_ = weiter[1];
    }
    ~WaitingChild() { LetGo(); }
    WaitingChild(const WaitingChild&) = delete;
    WaitingChild& operator=(const WaitingChild&) = delete;

    // Its process id once ready; -1 when it never got ready.
    pid_t Pid() const { return pid_; }

    // Lets it go on and waits for its end: its exit status (-1 when a signal
    // ended it, or when it is gone already).
    int LetGo() {
        if (los_ >= 0) ::close(los_);
        los_ = -1;
        int status = 0;
        const pid_t pid = pid_;
        pid_ = -1;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
        return -1;
    }

    // Ends it at once, as a program killed while it works.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        LetGo();
    }

private:
    pid_t pid_ = -1;
    int los_ = -1;
};

// Locks a whole file for writing with an open-file-description lock, as a
// writer of the file layer holds its temporary file, and keeps the file open
// (so a child holds the lock until it ends). False when it could not.
inline bool HoldLocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace testutil
