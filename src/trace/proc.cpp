#include "trace/trace.h"

#include <exception>

#include "platform/rterror.h"

namespace trace {

namespace {

thread_local int unseen = 0;   // the Unseen scopes alive on this thread

}  // namespace

Unseen::Unseen() { ++unseen; }
Unseen::~Unseen() { --unseen; }

Proc::Proc(const char* module, std::string label)
    : module_(module), label_(std::move(label)), seen_(unseen == 0) {
    if (seen_) fsPUSH(module_, label_, std::string());
}

Proc::~Proc() {
    if (!seen_) return;
    try {
        fsPOP(module_, label_, std::string());
    } catch (...) {
        // The trace never hands a failure to its caller.
    }
}

void Proc::fail() {
    if (!seen_) return;   // the procedure goes on as after any error: through its normal exit
    plat::Err().Set(std::current_exception(), line_);
    fsERROR(module_, label_);
}

}  // namespace trace
