#include "installer/Temporaerdateien.h"

#include "platform/files.h"

namespace lodrin4 {

namespace {

// Folders below a year directory: the picture archives' folders and the
// extra files' language folders lie a few levels down.
constexpr int kTiefe = 32;

struct Lauf {
    const plat::FileSystem& dateien;
    int entfernt = 0;
};

void Aufraeumen(Lauf& l, const std::string& ordner, int tiefe) {
    std::vector<std::string> namen;
    try {
        namen = l.dateien.List(ordner + "\\*", plat::attrDirectory | plat::attrHidden | plat::attrSystem);
    } catch (...) {
        return;
    }
    for (const std::string& name : namen) {
        try {
            const std::string pfad = ordner + "\\" + name;
            const bool temporaer = plat::IsTempFileName(name);
            if (!temporaer && tiefe <= 0) continue;
            const std::optional<plat::FileStatus> st = l.dateien.Status(pfad, false);
            if (!st) continue;
            if (st->kind == plat::FileStatus::Kind::Directory) {
                if (tiefe > 0) Aufraeumen(l, pfad, tiefe - 1);
                continue;
            }
            if (temporaer && st->kind == plat::FileStatus::Kind::Regular && l.dateien.RemoveLeftoverTemp(pfad))
                ++l.entfernt;
        } catch (...) {
            // a name that went meanwhile, or that cannot be looked at: passed by
        }
    }
}

}  // namespace

int AlteTemporaerdateienEntfernen(const std::vector<Aufraeumort>& orte) {
    Lauf l{plat::Files()};
    for (const Aufraeumort& o : orte) {
        if (o.ordner.empty()) continue;   // an empty setting names no folder
        Aufraeumen(l, o.ordner, o.unterordner ? kTiefe : 0);
    }
    return l.entfernt;
}

}  // namespace lodrin4
