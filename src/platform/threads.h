// The threads the programs start, and the processors they may run on.
//
// A signal sent to the process (SIGTERM, SIGHUP, SIGINT, ...) is taken by
// one of its threads that does not block it. A thread of the program's own
// blocks every asynchronous signal, so such a signal always reaches the
// thread that expects it (the main thread), and a while in which the main
// thread holds the signals back (the database swap's hold) holds for the
// whole process. The signals a thread brings on itself (a fault, an abort)
// stay unblocked.
//
//     std::thread t = plat::StartThread([&] { Work(); });
//     ...
//     t.join();
#pragma once
#include <functional>
#include <thread>

namespace plat {

// Starts a thread that runs `body`. Its signal mask is set before it exists
// (blocked in the calling thread around its creation, so it inherits the
// mask and never runs a moment without it); the caller's own mask is left
// as it was. Throws as std::thread does when no thread can be had.
std::thread StartThread(std::function<void()> body);

// How many processors this process may run on (its affinity: `taskset -c 0`
// gives 1), at least 1.
unsigned UsableProcessors();

}  // namespace plat
