// liblodrin4's windows (message boxes, the info window, the error report)
// live in the module lodrin4-qt.so beside the library. Named when the library
// is loaded; opened only when a window is to be shown with a display present,
// so a program of the suite that shows none maps no Qt library.
#include "platform/window_module.h"

namespace {

const bool kNamed = [] {
    plat::SetWindowModule("lodrin4-qt.so");
    return true;
}();

}  // namespace
