// The one getter body of the constants classes: entry trace, the one
// assignment (statement 10), exit trace; a run-time error goes to the error
// trace and the getter still leaves through its normal exit with what the
// result held (the type's empty value when the error came before the assignment).
#pragma once
#include <string>

#include "trace/trace.h"

namespace constants::detail {

template <typename R, typename F>
R TracedGet(const char* module, const char* label, F&& value) {
    R result{};
    trace::Proc fs(module, std::string("Property (Get) ") + label);
    try {
        fs.at(10);
        result = value();
    } catch (...) {
        fs.fail();
    }
    return result;
}

}  // namespace constants::detail
