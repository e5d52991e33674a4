#include "lodrin4/Programmstart.h"

#include "installer/Lodrin.h"
#include "platform/progenv.h"
#include "platform/qt/qtui.h"

namespace lodrin4 {

int Programmstart(const std::string& befehlszeile) {
    plat::InitProgram("Lodrin4", 4, 0, 0);
    // The Qt interface is chosen only when a display is present; registering
    // it creates nothing, so a run without a display never loads a window.
    plat::RegisterQtUi();
    return lodrin::Main(befehlszeile);
}

}  // namespace lodrin4
