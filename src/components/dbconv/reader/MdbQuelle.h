// The Jet source on mdbtools' libmdb, as the reader program runs it (never in
// a program that has anything else to lose: libmdb is not made for damaged
// files; see BoundedReader.h).
#pragma once
#include <memory>
#include <string>

#include "components/dbconv/JetQuelle.h"

namespace dbconv::reader {

// Opens a file with libmdb (native path). Raises 3343 for a file it cannot
// read (not Jet, cut short, damaged), 3031 for an encrypted one, 3421 for a
// column that cannot be carried over (a complex column, a calculated one whose
// result has no counterpart, a type without one).
std::unique_ptr<JetQuelle> OeffneMitLibmdb(const std::string& nativerPfad);

}  // namespace dbconv::reader
