// DateiVorhanden and DateiLoeschen: a file's presence by a folder listing, and
// its deletion. Neither is traced: every error becomes False.
#include "installer/Lodrin.h"
#include "platform/files.h"

namespace lodrin4 {

bool DateiVorhanden(const std::string& pfad) {
    try {
        // The folder part: everything before the last separator. A path
        // without one has none, and neither has a root-relative path such as
        // "\korvo.ini" that an empty directory setting gives: nothing is ever
        // looked for at the file system root.
        std::string ordner = GetPath(pfad);
        if (ordner.size() < 2) return false;
        ordner.pop_back();
        // The folder itself must be listed (folders included), whatever its
        // spelling: "." and ".." too ...
        if (!plat::FolderListed(ordner)) return false;
        // ... and the path must list as a normal file: no folder, no hidden file.
        return plat::Listed(pfad);
    } catch (...) {
        return false;
    }
}

bool DateiLoeschen(const std::string& pfad) {
    try {
        // The file layer refuses a file whose owner-write bit is clear, also
        // for root, as the original refused read-only files.
        plat::Files().Kill(pfad);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace lodrin4
