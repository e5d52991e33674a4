// The state of one call of CLodrin::KapKopieren, shared by the chapter loop
// and the steps after it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "installer/dialogtexte.h"
#include "installer/ExtractFileFromCab.h"
#include "installer/fehlerdatei.h"
#include "installer/jahr_ordner.h"
#include "installer/kapitel_info.h"
#include "installer/kapiteltitel.h"
#include "installer/zwei_stellig.h"
#include "installer/CLodrin.h"
#include "platform/db/dao.h"
#include "platform/files.h"
#include "trace/trace.h"

namespace lodrin4 {

struct KopierLauf {
    explicit KopierLauf(trace::Proc& proc) : fs(proc) {}

    trace::Proc& fs;   // the call's trace entry: statements are marked on it
    // The run places hundreds of files in the year directory: the names of
    // the folders it looks in are read once for the run.
    plat::KeptFolderNames namen;
    int16_t versJahr = 0;
    std::string stammDir, veravuvDir;
    std::string sprachOrdner;   // installation directory \ Kap_dfi
    std::string archivName;     // the CAB archive's file name in it
    std::string scratchFolder;  // the private scratch folder (it stands in for the Windows directory)
    int32_t installiert = 0;
    Fehlerdatei fehler;
    // The chapter list's titles, read at the first failed chapter.
    std::optional<Kapiteltitel> titel;
    // What the next line of the error file names: the chapter file in the
    // archive's folder, or a delivered extra file or folder that was not copied.
    std::string fehlerQuelle;
    std::set<std::string> gemeldet;   // the extra files and their folders already named
    std::string sprachBuchstabe;   // kept from one Info row and chapter to the next
    std::optional<JahrOrdner> jahrOrdner;   // the year folder of every step of the run
    // The year directory held open, for the folders of the extra files below
    // it (opened when the first extra file is copied).
    std::unique_ptr<plat::Folder> jahr;
    Dialogtexte texte;             // the dialog texts of the run, each read once
    // The archive stays open for the run: every chapter is read from it once.
    CabCache cabs;

    db::Database liste;       // "kapliz.mdb", exclusive
    db::Recordset kapitel;    // the snapshot of the year's chapters
    db::Database kapitelDb;   // the chapter installed last
    KapitelInfo info;         // its Info rows
    int32_t infoZeile = 0;    // the row the extra files are copied for
    // The Info of chapters read while the run waited for their archive's folder.
    VorabGelesen vorabGelesen;

    // The current chapter.
    db::Variant art, vkapitel, versionsjahr, ausgabejahr;
    std::string dateiName, zielPfad;
};

// Part of a text join: a Null value joins as the empty text.
std::string Text(const db::Variant& v);
// Adds one installed file to the count (a run-time error past its range).
void Zaehlen(int32_t& anzahl);

}  // namespace lodrin4
