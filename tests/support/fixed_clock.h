// A clock for tests that says what it is told: its tick count and its local
// date and time. Installed with plat::SetClock.
#pragma once
#include <cstdint>

#include "platform/progenv.h"

namespace testutil {

class FixedClock : public plat::Clock {
public:
    plat::LocalTime now;
    uint32_t ticks = 0;
    uint32_t TickCount() const override { return ticks; }
    plat::LocalTime Now() const override { return now; }
};

}  // namespace testutil
