// The year folder of an installation: where a version year's chapter files,
// their extra files, the year databases and the picture archives go. It is
// the catalogue folder (VeravuvPfad), a separator, KAT_JAHR_DIR ("ka_") and the
// year's two digits: "...\ka_12" for 2012. The original's steps spelled it
// three ways ("ka_", "Ka_", "KA_"), which named one folder on a file system
// that ignores case; every step here takes it from one object. The folder is
// resolved once, when it is first found to exist (the first chapter's
// extraction may make it), so that a folder present in two spellings never
// splits a year's files; until then a step uses the path as built.
#pragma once
#include <cstdint>
#include <string>

namespace lodrin4 {

class JahrOrdner {
public:
    JahrOrdner(std::string katalogOrdner, int32_t versionsjahr);

    // The path as a step builds it, reading KAT_JAHR_DIR as the step did.
    std::string Gebaut() const;
    // The folder every step uses: as resolved once it exists, else as built.
    std::string Pfad();

private:
    std::string katalog_;
    int32_t jahr_;
    std::string aufgeloest_;
};

}  // namespace lodrin4
