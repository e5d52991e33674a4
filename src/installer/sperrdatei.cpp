/*
 * Writes and parses the lock holder's line, and opens the lock file with a reasoned error. Eintrag
 * joins the four fields under their kFelder names after Geschrieben masks separators and control
 * bytes. Lesen accepts only a first whole line with exactly those four fields in order and a pid
 * of digits, and cleans each value through Gezeigt. SperreOeffnen turns an access or permission
 * failure into a ReasonedError whose text comes from WasDaSteht. InhaberEintragen and
 * InhaberZusatz are the writing and the reading side over the same LockFile.
 */
#include "installer/sperrdatei.h"

#include <vector>

#include "installer/fehlerdatei.h"
#include "platform/identity.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/unicode.h"

namespace lodrin4 {

namespace {

// The fields of the line, in their order.
constexpr const char* kFelder[] = {"user", "host", "pid", "since"};

// A value for the line: nothing in it may end a field or the line.
std::string Geschrieben(const std::string& wert) {
    std::string out = wert;
    for (char& c : out)
        if (c == ';' || c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// A value as it is shown: one line, at most kWertHoechstens characters.
std::string Gezeigt(std::string_view wert) {
    const std::string zeile = EineZeile(std::string(wert));
    size_t i = 0;
    // Counts code points, not bytes: i moves on by each unit's size until kWertHoechstens units
    // are taken, so the cut never splits a UTF-8 sequence.
    for (size_t n = 0; i < zeile.size() && n < kWertHoechstens; ++n) i += plat::DecodeUtf8(zeile, i).size;
    return zeile.substr(0, i);
}

// What stands under the lock file's name, for the reason of a refusal.
std::string WasDaSteht(const std::string& pfad, int32_t nummer) {
    std::optional<plat::FileStatus> st;
    try {
        // Looks at the name itself, without following a link. A failed look leaves no status, and
        // the error number alone picks the reason.
        st = plat::Files().Status(pfad, false);
    } catch (const plat::RtError&) {
    }
    if (st && st->kind == plat::FileStatus::Kind::Link) return "a symbolic link stands under its name";
    if (st && st->kind == plat::FileStatus::Kind::Directory) return "a folder stands under its name";
    if (st && st->kind == plat::FileStatus::Kind::Other) return "a pipe, a device or a socket stands under its name";
    if (nummer == plat::errPermission) return "this user may not write it";
    return "it cannot be opened as a file";
}

}  // namespace

Sperrinhaber Sperrinhaber::DieserLauf() {
    return Sperrinhaber{plat::UserName(), plat::HostName(), std::to_string(plat::ProcessId()), DatumZeitText()};
}

std::string Sperrinhaber::Eintrag() const {
    const std::string* werte[] = {&benutzer, &rechner, &prozess, &seit};
    std::string out;
    for (size_t i = 0; i < 4; ++i) out += std::string(i ? ";" : "") + kFelder[i] + "=" + Geschrieben(*werte[i]);
    return out + "\n";
}

std::optional<Sperrinhaber> Sperrinhaber::Lesen(std::string_view text) {
    const size_t ende = text.find('\n');
    if (ende == std::string_view::npos) return std::nullopt;   // no whole line (yet)
    const std::string_view zeile = text.substr(0, ende);
    const std::vector<std::string_view> teile = plat::SplitAt(zeile, ';');
    // More or fewer than four parts, as a raw ";" in a value would give, means the line is not
    // taken.
    if (teile.size() != 4) return std::nullopt;
    std::string werte[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::string kopf = std::string(kFelder[i]) + "=";
        // Each field must stand in kFelder order with its name spelled exactly as written; a line
        // starting "host=" fails at once.
        if (teile[i].substr(0, kopf.size()) != kopf) return std::nullopt;
        werte[i] = Gezeigt(teile[i].substr(kopf.size()));
    }
    // The pid must be 1 to 10 digits. The check runs after Gezeigt, so a pid whose control bytes
    // became blanks fails here.
    if (werte[2].empty() || werte[2].size() > 10 || werte[2].find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return Sperrinhaber{werte[0], werte[1], werte[2], werte[3]};
}

std::string Sperrinhaber::Anzeige() const { return benutzer + "@" + rechner + ", PID " + prozess + ", " + seit; }

std::unique_ptr<plat::LockFile> SperreOeffnen(const std::string& pfad) {
    try {
        return plat::Files().OpenLock(pfad);
    } catch (const plat::RtError& e) {
        // A missing folder is not an error here: the caller gets no lock file instead.
        if (e.number == plat::errPathNotFound) return nullptr;
        // Errors other than these two numbers pass unchanged; only these two get a reason naming
        // the file.
        if (e.number != plat::errPathFileAccess && e.number != plat::errPermission) throw;
        throw plat::ReasonedError(e.number, e.source,
                                  "lock file " + plat::NativePath(pfad) + ": " + WasDaSteht(pfad, e.number));
    }
}

void InhaberEintragen(plat::LockFile& sperre) {
    try {
        sperre.WriteHolder(Sperrinhaber::DieserLauf().Eintrag());
    } catch (...) {
        // The lock holds all the same; a waiting run shows no holder.
    }
}

std::string InhaberZusatz(plat::LockFile& sperre) {
    // At most kEintragHoechstens bytes are read, however long the file is; text with no valid
    // holder line adds nothing.
    const std::optional<Sperrinhaber> inhaber = Sperrinhaber::Lesen(sperre.ReadHolder(kEintragHoechstens));
    // The holder goes on a line of its own after the in-use text, with CR LF as the break.
    return inhaber ? "\r\n" + inhaber->Anzeige() : std::string();
}

}  // namespace lodrin4
