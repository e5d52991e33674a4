// liblodrin4's windows on Qt: the message boxes and forms of the platform, the
// info window of the suite and the error report dialog. liblodrin4 opens this
// module only when a window is to be shown with a display present.
#include <type_traits>

#include "platform/qt/qt_backend.h"
#include "suite/qt/info_window.h"
#include "trace/qt/report_dialog.h"

extern "C" __attribute__((visibility("default"))) plat::WindowBackend* lodrin_window_module(
    int version, const plat::WindowModuleStart& start, std::string& error) {
    return plat::qt::StartModuleBackend(version, start, error, [](plat::qt::QtBackend& backend) {
        lodrin4::qt::AddInfoWindowDesign(backend);
        trace::qt::AddReportWindow(backend);
    });
}
static_assert(std::is_same_v<decltype(&lodrin_window_module), plat::WindowModuleEntry>);
