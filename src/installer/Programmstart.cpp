#include "lodrin4/Programmstart.h"

#include "installer/Lodrin.h"
#include "platform/exit_status_guard.h"
#include "platform/form.h"
#include "platform/progenv.h"

namespace lodrin4 {

int Programmstart(const std::string& befehlszeile) {
    // The library names its window module itself, opened only when a window
    // is to be shown with a display present.
    plat::InitProgram("Lodrin4", 4, 0, 0);
    const int status = Main(befehlszeile);
    {
        // The program ends when no window of it is open any more: an info
        // window that a run-time error left shown is closed by the user
        // first. Should the display go away meanwhile, the window system
        // ends the program: with the status of the run all the same.
        plat::ExitStatusGuard guard(status);
        plat::WaitWhileWindowsOpen();
    }
    return status;
}

}  // namespace lodrin4
