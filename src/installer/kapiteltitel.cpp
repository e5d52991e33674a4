/*
 * Loads every row of tblGesamtKapLst once into a hash map keyed by an encoding of the five key
 * columns. Titel encodes the values it is asked for the same way and looks the title up.
 */
#include "installer/kapiteltitel.h"

#include "platform/db/equalitykey.h"

namespace lodrin4 {

namespace {

// The key columns in key order; typen_, every Schluessel and both callers follow this order.
const char* const kSpalten[5] = {"Art", "VKapitel", "Versionsjahr", "Ausgabejahr", "VSprache"};

}  // namespace

Kapiteltitel::Kapiteltitel(db::Database& liste) {
    db::Recordset rs = liste.OpenRecordset(
        "SELECT Art, VKapitel, Versionsjahr, Ausgabejahr, VSprache, KapText FROM tblGesamtKapLst", db::dbOpenSnapshot);
    // The column types are taken once from the list, so that a lookup's values, which come from
    // elsewhere, are keyed by the types of the list's columns.
    for (const char* s : kSpalten) typen_.push_back(rs.Fields(s).Type());
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            db::Variant w[5];
            const db::Variant* werte[5];
            for (int i = 0; i < 5; ++i) {
                w[i] = rs.Fields(kSpalten[i]).Value();
                werte[i] = &w[i];
            }
            const db::Variant t = rs.Fields("KapText").Value();
            titel_.emplace(Schluessel(werte), t.IsNull() ? std::string() : t.AsString());   // the first row's stays
        }
    }
    rs.Close();
}

std::string Kapiteltitel::Schluessel(const db::Variant* const werte[5]) const {
    std::string k;
    for (int i = 0; i < 5; ++i) {
        const std::string teil = db::EqualityKey(*werte[i], typen_[i]);
        // Each part carries its length, so neighbouring parts cannot blur: "ab" then "c" gives
        // "2:ab1:c", while "a" then "bc" gives "1:a2:bc".
        k += std::to_string(teil.size()) + ":" + teil;
    }
    return k;
}

std::optional<std::string> Kapiteltitel::Titel(const db::Variant& art, const db::Variant& vkapitel,
                                                const db::Variant& versionsjahr, const db::Variant& ausgabejahr,
                                                int16_t sprache) const {
    // The language arrives as an int16_t and is wrapped in a Variant, then keyed with VSprache's
    // column type like the other four.
    const db::Variant sprachwert(sprache);
    const db::Variant* const werte[5] = {&art, &vkapitel, &versionsjahr, &ausgabejahr, &sprachwert};
    auto it = titel_.find(Schluessel(werte));
    if (it == titel_.end()) return std::nullopt;
    return it->second;
}

}  // namespace lodrin4
