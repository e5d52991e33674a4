#include "installer/Temporaerdateien.h"

#include <unistd.h>

#include "platform/files.h"
#include "platform/progenv.h"

namespace installer {

namespace {

// Folders below a year directory: the picture archives' folders and the
// extra files' language folders lie a few levels down.
constexpr int kTiefe = 32;

struct Lauf {
    const plat::FileSystem& dateien;
    std::function<bool(long)> laeuft;
    uint32_t benutzer;
    long selbst;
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
            const std::optional<long> schreiber = plat::TempFileWriter(name);
            if (!schreiber && tiefe <= 0) continue;
            const std::optional<plat::FileStatus> st = l.dateien.Status(pfad, false);
            if (!st) continue;
            if (st->kind == plat::FileStatus::Kind::Directory) {
                if (tiefe > 0) Aufraeumen(l, pfad, tiefe - 1);
                continue;
            }
            if (!schreiber || st->kind != plat::FileStatus::Kind::Regular || st->owner != l.benutzer) continue;
            if (*schreiber == l.selbst || l.laeuft(*schreiber)) continue;
            if (l.dateien.KillIfSame(pfad, *st)) ++l.entfernt;
        } catch (...) {
            // a name that went meanwhile, or that cannot be looked at: passed by
        }
    }
}

}  // namespace

int AlteTemporaerdateienEntfernen(const std::vector<Aufraeumort>& orte, const std::function<bool(long)>& laeuft) {
    Lauf l{plat::Files(), laeuft ? laeuft : [](long pid) { return plat::ProcessRuns(pid); },
           static_cast<uint32_t>(::geteuid()), static_cast<long>(::getpid())};
    for (const Aufraeumort& o : orte) {
        if (o.ordner.empty()) continue;   // an empty setting names no folder
        Aufraeumen(l, o.ordner, o.unterordner ? kTiefe : 0);
    }
    return l.entfernt;
}

}  // namespace installer
