// The module state of Lodrin and its mouse-pointer procedures.
#include "installer/Lodrin.h"

#include "installer/Lodrin_intern.h"
#include "platform/ui.h"
#include "platform/vbnum.h"
#include "trace/trace.h"

namespace lodrin {

namespace {

struct Modul {
    std::string installationsVerzeichnis;
    std::optional<char> dezimalTrenner;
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

char DezimalTrenner() {
    const auto& t = Zustand().dezimalTrenner;
    return t ? *t : plat::LocaleDecimalSeparator();
}
void SetzeDezimalTrenner(std::optional<char> trenner) { Zustand().dezimalTrenner = trenner; }

void ResetModul() {
    SetzeProgrammVerzeichnis("");
    Zustand() = Modul{};
    intern::ResetStrtok();
}

void Uhrmaus() {
    trace::Proc fs(kModul, "Sub Uhrmaus");
    try {
        fs.at(10);
        plat::CurrentUi().SetMousePointer(plat::vbHourglass);
    } catch (...) {
        fs.fail();
    }
}

void ResetMaus() {
    trace::Proc fs(kModul, "Sub ResetMaus");
    try {
        fs.at(10);
        plat::CurrentUi().SetMousePointer(plat::vbDefault);
    } catch (...) {
        fs.fail();
    }
}

}  // namespace lodrin
