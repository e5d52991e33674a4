#include "platform/exit_status_guard.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

constexpr int kUnarmed = -1;
std::atomic<int> gStatus{kUnarmed};

// Runs among the handlers of exit(): armed, it ends the program there.
void AtExit() {
    const int status = gStatus.load();
    if (status == kUnarmed) return;
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace

ExitStatusGuard::ExitStatusGuard(int status) {
    // Registered once, at the first guard: handlers registered later (by the
    // window system) run before it, and it ends the exit.
    static const bool registered = std::atexit(AtExit) == 0;
    (void)registered;
    gStatus.store(status < 0 ? 0 : status);
}

ExitStatusGuard::~ExitStatusGuard() { gStatus.store(kUnarmed); }

}  // namespace plat
