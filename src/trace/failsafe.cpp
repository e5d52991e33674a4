// Placeholder until the trace module is built: keeps the call protocol only.
#include "platform/rterror.h"
#include "trace/trace.h"

namespace trace {
void fsPUSH(const std::string&, const std::string&, const std::string&) {}
void fsPOP(const std::string&, const std::string&, const std::string&) {}
std::optional<int> fsERROR(const std::string&, const std::string&) {
    plat::Err().Clear();
    return 0;
}
}  // namespace trace
