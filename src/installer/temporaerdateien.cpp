#include "installer/temporaerdateien.h"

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

// One reading of each folder tells what every name in it is: a year folder
// that holds thousands of files costs no look at each of them.
void Aufraeumen(Lauf& l, plat::Folder& ordner, int tiefe) {
    std::vector<std::string> unterordner, temporaere;
    try {
        ordner.EachEntry([&](std::string_view name, plat::FileStatus::Kind art) {
            if (name.find('\\') != std::string_view::npos) return;   // no name of the original's form
            if (art == plat::FileStatus::Kind::Directory && tiefe > 0)
                unterordner.emplace_back(name);
            else if (art == plat::FileStatus::Kind::Regular && plat::IsTempFileName(name))
                temporaere.emplace_back(name);
        });
    } catch (...) {
        return;
    }
    for (const std::string& name : temporaere) {
        try {
            if (l.dateien.RemoveLeftoverTemp(ordner.Path() + "/" + name)) ++l.entfernt;
        } catch (...) {
            // a name that went meanwhile, or that cannot be looked at: passed by
        }
    }
    for (const std::string& name : unterordner) {
        try {
            Aufraeumen(l, *ordner.Sub(name), tiefe - 1);   // never through a link
        } catch (...) {
        }
    }
}

}  // namespace

int AlteTemporaerdateienEntfernen(const std::vector<Aufraeumort>& orte) {
    Lauf l{plat::Files()};
    for (const Aufraeumort& o : orte) {
        if (o.ordner.empty()) continue;   // an empty setting names no folder
        std::unique_ptr<plat::Folder> ordner;
        try {
            ordner = l.dateien.OpenFolder(o.ordner);
        } catch (...) {
            continue;   // missing, or no folder
        }
        Aufraeumen(l, *ordner, o.unterordner ? kTiefe : 0);
    }
    return l.entfernt;
}

}  // namespace lodrin4
