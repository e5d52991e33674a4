// What the run reads of an installed chapter: the rows of its Info table, of
// which the extra files of a chapter of kind "L" take the language (Sprache).
// The rows are read whole right after the chapter's open, as the snapshot of
// them holds them anyway.
//
// Where the run waits for a chapter's member while the archive's folder is
// unpacked on a thread of its own (a cabinet in reverse), it reads meanwhile
// the Info of the chapters that thread has already kept, each from the file
// without a name that becomes the chapter's file when its turn comes
// (VorabGelesen). That Info serves the chapter's turn only where the file
// under the chapter's name is then that very file, not through a link: the
// bytes that were read are the bytes installed. Everything else (a chapter
// that would not open, one installed another way) is read at its turn.
//
//     VorabGelesen vorab;
//     cabs.WhileWaiting([&](const std::string& name, plat::UnnamedFile& f, int64_t n) { vorab.Lesen(name, f, n); });
//     ... the chapter installed to pfad ...
//     std::optional<KapitelInfo> info = vorab.Nehmen(dateiName, pfad);   // else DbOeffnen, LiesKapitelInfo
#pragma once
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/dao.h"
#include "platform/files.h"

namespace lodrin4 {

struct KapitelInfo {
    int32_t zeilen = 0;                 // rows of Info
    std::vector<db::Variant> sprache;   // each row's Sprache
    // What asking a row for Sprache raised (an Info without that column).
    std::exception_ptr ohneSprache;
    // The row's Sprache; raises what asking for it raised.
    db::Variant Sprache(int32_t zeile) const;
};

// The Info rows of an open chapter: raises what opening them raises.
KapitelInfo LiesKapitelInfo(db::Database& kapitel);

class VorabGelesen {
public:
    // Reads the Info of the chapter file `name`, whose bytes are the first
    // `length` of `file`, as the chapter's own open would read them: nothing
    // is kept where they would not open so (the chapter's turn then says
    // why). Raises nothing; leaves no pending error.
    void Lesen(const std::string& name, plat::UnnamedFile& file, int64_t length);
    // The Info read of the chapter file `name`, where `pfad` names, itself and
    // not through a link, the file it was read from; taken out either way.
    std::optional<KapitelInfo> Nehmen(const std::string& name, const std::string& pfad);

private:
    struct Gelesen {
        KapitelInfo info;
        plat::FileStatus datei;
    };
    std::map<std::string, Gelesen> gelesen_;   // by the name in upper case
};

}  // namespace lodrin4
