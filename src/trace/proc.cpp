#include "trace/trace.h"

#include <exception>

#include "platform/rterror.h"

namespace trace {

Proc::Proc(const char* module, std::string label) : module_(module), label_(std::move(label)) {
    fsPUSH(module_, label_, std::string());
}

Proc::~Proc() {
    try {
        fsPOP(module_, label_, std::string());
    } catch (...) {
        // The trace never hands a failure to its caller.
    }
}

void Proc::fail() {
    plat::Err().Set(std::current_exception(), line_);
    fsERROR(module_, label_);
}

}  // namespace trace
