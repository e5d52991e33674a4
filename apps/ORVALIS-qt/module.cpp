// ORVALIS's windows on Qt: the message boxes of the platform and the checker's
// progress window and about box. ORVALIS opens this module only when a window
// is to be shown with a display present; a silent run never does.
#include <type_traits>

#include "checker/fenster/qt/QtFenster.h"
#include "platform/qt/qt_backend.h"

extern "C" __attribute__((visibility("default"))) plat::WindowBackend* lodrin_window_module(
    int version, const plat::WindowModuleStart& start, std::string& error) {
    return plat::qt::StartModuleBackend(version, start, error, orvalis::qt::AddFensterteile);
}
static_assert(std::is_same_v<decltype(&lodrin_window_module), plat::WindowModuleEntry>);
