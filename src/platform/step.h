// One step of a routine whose failing steps are skipped: a failure of any
// kind ends that step alone, nothing is reported, and the routine goes on
// with its next step. The trace kit, the system information and the suite's
// connection strings work this way.
#pragma once

namespace plat {

// Runs the step; whatever it throws is dropped.
template <typename F>
void Step(F&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace plat
