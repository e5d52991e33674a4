// The conversion of one database from Windows, in place: the Jet or ACE file
// at a path becomes a database of this engine under the same name.
//
//   auto e = dbconv::WandleDatenbank("/suite/stamm/KvKaplst.mdb", plat::WorkgroupPassword());
//   if (e.art == dbconv::Ergebnis::Art::Gewandelt) ...   // e.original: ".../KvKaplst.mdb.jet"
//
// The new database is written under a hidden temporary name beside the file,
// with the workgroup password as its database password, every user table with
// its columns, rows (in the table's order), primary key and unique indexes.
// The Jet file is read by the reader program under limits (BoundedReader.h).
// It is checked (each table holds every row read, and at least as many as the
// source table's definition counts: a count that fell behind loses nothing,
// rows missing are damage), the original is kept beside it under its
// name with ".jet" added (or ".2.jet", ".3.jet" ... when that name is taken:
// nothing is ever overwritten), and the new file is renamed into place. A
// conversion that fails leaves the original untouched and nothing else behind;
// the result says why.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "components/dbconv/BoundedReader.h"
#include "components/dbconv/JetQuelle.h"
#include "platform/rterror.h"

namespace dbconv {

struct Ergebnis {
    enum class Art {
        Gewandelt,        // converted (or, for a workgroup file, replaced)
        SchonUnseres,     // a file of this engine already: left as it is
        Fehlgeschlagen,   // not converted; `fehler` says why
    };
    Art art = Art::Fehlgeschlagen;
    std::string format;     // the source's format ("Jet 3", "Jet 4", "ACE")
    std::string original;   // where the original is kept (native path)
    plat::RtError fehler;   // number and reason (English) of a failure
};

// Opens a Jet source at a native path (the bounded reader, or a test's own).
using Quellenoeffner = std::function<std::unique_ptr<JetQuelle>(const std::string& nativerPfad)>;

// Converts the database at the path (the original's form or native), with
// the workgroup password as the new database's password: without a password
// nothing is converted (3029), as a file of this engine already is left alone.
// Failures: 3024 missing, 3343 not a Jet or ACE file or unreadable or rows
// lost or the reader stopped, 3031 encrypted, 3421 a column that cannot be
// carried over (a complex column, a type without a counterpart), 53 the
// reader not installed, and what the engine or the file system answer while
// writing (3026 no room, 70 ...).
Ergebnis WandleDatenbank(const std::string& pfad, const std::string& workgroupPassword,
                         const Quellenoeffner& oeffner = [](const std::string& p) { return OpenBounded(p); });

// Replaces a Jet workgroup file by a workgroup file of this engine holding the
// one user "Korvo" with the password (the Jet file's accounts are not carried
// over), kept and swapped as a converted database. 3029 without a password.
Ergebnis ErsetzeArbeitsgruppe(const std::string& pfad, const std::string& workgroupPassword);

// The user of the suite's workgroup.
inline constexpr const char* kKorvoBenutzer = "Korvo";

}  // namespace dbconv
