// The suite's lock file "Lodrin4.lck" in the master-data directory, which
// lets one installation at a time in: opened with a reason that names it when
// it cannot be used, and telling who holds the lock. The run that takes the
// lock writes who it is into the file; a run that waits for it reads that and
// shows it.
//
//   std::unique_ptr<plat::LockFile> sperre = SperreOeffnen(stamm + "\\Lodrin4.lck");
//   if (sperre && sperre->TryLock()) InhaberEintragen(*sperre);
//   ... else: gDialog().DzText(2851) + InhaberZusatz(*sperre)
//       "Die Kapitelliste wird gerade benutzt.\r\nanna@pc7, PID 4711, 31.01.2012 14:05:09"
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace lodrin4 {

// Who holds the lock. In the file it is one line ended by a line feed:
//   user=anna;host=pc7;pid=4711;since=31.01.2012 14:05:09
// Every user who may write in the master-data folder may write into the
// file, and a waiting run may read it while the holder writes it: only a
// whole line with the four fields, a process id of digits, is taken. A value
// is shown with its control characters as blanks and cut at kWertHoechstens
// characters.
struct Sperrinhaber {
    std::string benutzer, rechner, prozess, seit;

    // This run, taking the lock now (the program's clock).
    static Sperrinhaber DieserLauf();
    // The line written into the lock file.
    std::string Eintrag() const;
    // The holder the text of a lock file names; nothing when it names none.
    static std::optional<Sperrinhaber> Lesen(std::string_view text);
    // As a run that waits shows it: "anna@pc7, PID 4711, 31.01.2012 14:05:09".
    std::string Anzeige() const;
};

// The most a waiting run reads of the lock file, and the most characters of
// a value it shows.
inline constexpr size_t kEintragHoechstens = 1024;
inline constexpr size_t kWertHoechstens = 64;

// Opens the lock file (plat::FileSystem::OpenLock); nothing where the
// master-data folder is missing (there are no lists for two runs to meet in).
// A lock file that cannot be used is a run-time error (75 for a link, a
// folder, a pipe or a device under its name, 70 for one this user may not
// write) whose reason names the file and what is wrong with it:
// "lock file /suite/stamm/Lodrin4.lck: a symbolic link stands under its name".
std::unique_ptr<plat::LockFile> SperreOeffnen(const std::string& pfad);

// Writes this run into the lock file it holds. A file that does not take it
// leaves the holder unknown to others; the run goes on.
void InhaberEintragen(plat::LockFile& sperre);
// What a waiting run adds to the text that the chapter list is in use: a
// line break and the holder the lock file names, or nothing.
std::string InhaberZusatz(plat::LockFile& sperre);

}  // namespace lodrin4
