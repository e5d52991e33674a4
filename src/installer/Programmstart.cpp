#include "lodrin4/Programmstart.h"

#include "installer/Lodrin.h"
#include "platform/progenv.h"

namespace lodrin4 {

int Programmstart(const std::string& befehlszeile) {
    // The library names its window module itself, opened only when a window
    // is to be shown with a display present.
    plat::InitProgram("Lodrin4", 4, 0, 0);
    return lodrin::Main(befehlszeile);
}

}  // namespace lodrin4
