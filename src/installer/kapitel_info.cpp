/*
 * Reads a chapter's Info rows into a KapitelInfo. VorabGelesen keeps reads done early from unnamed
 * files, keyed by the upper-cased name, until Nehmen takes one out. Nehmen serves it only after
 * checking that the installed path names that same regular file.
 */
#include "installer/kapitel_info.h"

#include "platform/rterror.h"
#include "platform/settings.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"
#include "trace/trace.h"

namespace lodrin4 {

db::Variant KapitelInfo::Sprache(int32_t zeile) const {
    // A missing Sprache column shows up only when a row's language is asked for, not when the rows
    // are read.
    if (ohneSprache) std::rethrow_exception(ohneSprache);
    // at() raises std::out_of_range for a row number that is negative or past the rows read.
    return sprache.at(static_cast<size_t>(zeile));
}

KapitelInfo LiesKapitelInfo(db::Database& kapitel) {
    KapitelInfo info;
    db::Recordset rs = kapitel.OpenRecordset("SELECT * FROM Info");
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            ++info.zeilen;
            // After the first failure each further row is still counted, but no Sprache is asked
            // of it.
            if (info.ohneSprache) continue;
            try {
                info.sprache.push_back(rs.Fields("Sprache").Value());
            } catch (...) {
                info.ohneSprache = std::current_exception();
            }
        }
    }
    return info;
}

void VorabGelesen::Lesen(const std::string& name, plat::UnnamedFile& file, int64_t length) {
    // Work the run may go without: none of it reaches the error trace.
    const trace::Unseen beiseite;
    try {
        const std::optional<plat::FileStatus> datei = file.Status();
        // Without a status the file cannot be compared later, so nothing is kept for it.
        if (!datei) return;
        db::Database kapitel = db::Engine().OpenCopy(name, file, length, ";pwd=" + plat::WorkgroupPassword());
        // One the chapter's open would offer to convert is its turn's.
        if (plat::Val(kapitel.Version()) < 1.0) return;
        // A second read of the same name, in any case, replaces the first.
        gelesen_[plat::UCase(name)] = {LiesKapitelInfo(kapitel), *datei};
    } catch (...) {
    }
}

std::optional<KapitelInfo> VorabGelesen::Nehmen(const std::string& name, const std::string& pfad) {
    auto it = gelesen_.find(plat::UCase(name));
    if (it == gelesen_.end()) return std::nullopt;
    // The entry is moved out and erased before the path is looked at, so every outcome below
    // leaves it gone.
    Gelesen g = std::move(it->second);
    gelesen_.erase(it);
    std::optional<plat::FileStatus> steht;
    try {
        // false asks about the name itself, so a link is reported as a link and fails the Regular
        // check.
        steht = plat::Files().Status(pfad, false);
    } catch (const plat::RtError&) {
        return std::nullopt;
    }
    if (!steht || steht->kind != plat::FileStatus::Kind::Regular || !steht->SameFile(g.datei)) return std::nullopt;
    return std::move(g.info);
}

}  // namespace lodrin4
