// The number of the run-time error a call raises, 0 when it raises none.
#pragma once
#include <cstdint>

#include "platform/rterror.h"

namespace testutil {

template <class F>
int32_t ErrorOf(F&& f) {
    try {
        f();
    } catch (const plat::RtError& e) {
        return e.number;
    }
    return 0;
}

}  // namespace testutil
