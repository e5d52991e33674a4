// The module state of Lodrin and its mouse-pointer procedures.
#include "installer/Lodrin.h"

#include "installer/Lodrin_intern.h"
#include "platform/ui.h"
#include "platform/numformat.h"
#include "platform/vbnum.h"
#include "trace/trace.h"

namespace lodrin4 {

namespace {

struct Modul {
    std::string installationsVerzeichnis;
};

Modul& Zustand() {
    static Modul m;
    return m;
}

}  // namespace

// The program directory lives where the error report reads it, so both see
// one value.
std::string gProgrammVerzeichnis() { return trace::ProgrammVerzeichnis(); }
void SetzeProgrammVerzeichnis(const std::string& verzeichnis) { trace::SetProgrammVerzeichnis(verzeichnis); }

std::string gInstallationsVerzeichnis() { return Zustand().installationsVerzeichnis; }
void SetzeInstallationsVerzeichnis(const std::string& verzeichnis) {
    Zustand().installationsVerzeichnis = verzeichnis;
}

char DezimalTrenner() { return plat::UserNumberFormat().DecimalChar(); }

void ResetModul() {
    SetzeProgrammVerzeichnis("");
    Zustand() = Modul{};
    ResetStrtok();
}

namespace {
// The body of Uhrmaus and ResetMaus: one pointer for the whole program.
void Mauszeiger(const char* label, int zeiger) {
    trace::Proc fs(kModul, label);
    try {
        fs.at(10);
        plat::CurrentUi().SetMousePointer(zeiger);
    } catch (...) {
        fs.fail();
    }
}
}  // namespace

void Uhrmaus() { Mauszeiger("Sub Uhrmaus", plat::vbHourglass); }
void ResetMaus() { Mauszeiger("Sub ResetMaus", plat::vbDefault); }

}  // namespace lodrin4
