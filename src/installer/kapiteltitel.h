// The chapter titles of the chapter list (tblGesamtKapLst of "kapliz.mdb"),
// read once for a run in which chapters failed, so that each failed chapter's
// line in the error file costs a look-up rather than a query that reads the
// whole list (the list carries no index on its keys):
//
//   Kapiteltitel titel(liste);
//   std::optional<std::string> t = titel.Titel(art, vkapitel, versionsjahr, ausgabejahr, 2);
//
// A title is found as the query "KapText of the rows whose Art, VKapitel,
// Versionsjahr, Ausgabejahr and VSprache equal the chapter's" finds it: the
// values compare as the engine compares them (texts regardless of case,
// numbers by value; db::EqualityKey), a Null matches a Null, and of several
// rows the first in the list's order gives the title.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/dao.h"

namespace lodrin4 {

class Kapiteltitel {
public:
    // Reads the list; the engine's errors (a missing table or column) pass to
    // the caller, as the query would have raised them.
    explicit Kapiteltitel(db::Database& liste);

    // The chapter's title in the language; "" when its KapText is Null,
    // nothing when no row of the chapter has that language.
    std::optional<std::string> Titel(const db::Variant& art, const db::Variant& vkapitel,
                                     const db::Variant& versionsjahr, const db::Variant& ausgabejahr,
                                     int16_t sprache) const;

private:
    std::string Schluessel(const db::Variant* const werte[5]) const;

    std::vector<int> typen_;   // the column types of the five keys
    std::unordered_map<std::string, std::string> titel_;
};

}  // namespace lodrin4
