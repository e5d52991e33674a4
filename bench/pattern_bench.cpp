// Benchmark of Dir's wildcard match on the shapes that cost most: a
// 250-character name against patterns with many stars that do not match.
// The yardstick is a plain comparison of the same name regardless of case,
// which every listing pays for a name anyway.
//
//   pattern_bench [REPETITIONS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double MicrosPerCall(int reps, F f) {
    volatile bool sink = false;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) sink = sink ^ f();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / reps;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::string name(250, 'a');
    const std::string other(250, 'A');
    const double yard = MicrosPerCall(reps, [&] { return plat::EqualsIgnoreCase(name, other + "x"); });
    std::printf("name of 250 characters, %d repetitions\n", reps);
    std::printf("%-28s %12s %10s\n", "pattern", "us per match", "ratio");
    std::printf("%-28s %12.2f %10.1f\n", "(case-blind comparison)", yard, 1.0);
    bool slow = false;
    for (const char* p : {"*a*a*a*a*b", "*a*a*a*a*a*b", "*a*a*a*a*a*a*a*a*a*a*b", "*?*?*?*?*?*b", "a*"}) {
        const double us = MicrosPerCall(reps, [&] { return plat::MatchesPattern(name, p); });
        std::printf("%-28s %12.2f %10.1f\n", p, us, us / yard);
        if (us >= 1000.0) slow = true;
    }
    std::printf("%s\n", slow ? "GOAL MISSED: a match took a millisecond or more" : "goal met: every match under a millisecond");
    return slow ? 1 : 0;
}
