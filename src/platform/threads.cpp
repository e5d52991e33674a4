#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cerrno>

#include <utility>

namespace plat {

namespace {

// The signals a thread brings on itself: a fault of its own code, a trap, an
// abort. Blocking them would not keep them from the thread; it would only
// keep the program's handlers (and the sanitizers') from seeing them.
constexpr int kOwnSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// The calling thread's mask with every asynchronous signal blocked, while the
// object lives; the mask before comes back after.
class AsynchronousSignalsBlocked {
public:
    AsynchronousSignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        for (int s : kOwnSignals) sigdelset(&all, s);
        blocked_ = ::pthread_sigmask(SIG_BLOCK, &all, &before_) == 0;
    }
    ~AsynchronousSignalsBlocked() {
        if (blocked_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    AsynchronousSignalsBlocked(const AsynchronousSignalsBlocked&) = delete;
    AsynchronousSignalsBlocked& operator=(const AsynchronousSignalsBlocked&) = delete;

private:
    sigset_t before_;
    bool blocked_ = false;
};

}  // namespace

std::thread StartThread(std::function<void()> body) {
    const AsynchronousSignalsBlocked blocked;
    return std::thread(std::move(body));
}

unsigned UsableProcessors() {
    // The set grows until it holds every processor the system numbers.
    for (int count = CPU_SETSIZE; count <= (1 << 16); count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (!set) break;
        const size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, set);
        const bool read = ::sched_getaffinity(0, size, set) == 0;
        const int n = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return n > 0 ? static_cast<unsigned>(n) : 1;
        if (errno != EINVAL) break;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace plat
