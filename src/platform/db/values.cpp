// Field types and values: a column's type from its declaration, a value read
// from a statement or bound to one, and a value converted to a column's type.
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/db/dao.h"
#include "platform/db/internal.h"
#include "platform/db/jetsql.h"
#include "platform/rterror.h"
#include "platform/unicode.h"

namespace db {

// Takes the declaration's first word and the text inside its parentheses, lets CanonicalType name
// the pair, then maps that name to a DAO type and size; a null or empty declaration, or a name not
// listed here, returns FieldTypeInfo's defaults.
FieldTypeInfo TypeFromDecl(const char* decl) {
    FieldTypeInfo r;
    if (!decl || !*decl) return r;
    std::string d(decl);
    size_t open = d.find('(');
    std::string word = d.substr(0, open);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    // Trailing spaces go, then everything from the first space on, so only the leading word
    // reaches CanonicalType.
    size_t sp = word.find(' ');
    if (sp != std::string::npos) word = word.substr(0, sp);
    std::string size;
    if (open != std::string::npos) {
        size_t close = d.find(')', open);
        // Without a closing parenthesis the rest of the declaration is taken as the size.
        size = d.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    std::string canon = CanonicalType(word, size);
    if (canon.rfind("TEXT(", 0) == 0) {
        r.type = dbText;
        // Parsing starts after the five characters of "TEXT(", so "TEXT(50)" gives 50; a size that
        // doesn't parse, or isn't positive, falls back to 255.
        r.size = static_cast<int32_t>(std::strtol(canon.c_str() + 5, nullptr, 10));
        if (r.size <= 0) r.size = 255;
    } else if (canon == "LONGTEXT") { r.type = dbMemo; r.size = 0; }
    else if (canon == "TINYINT") { r.type = dbByte; r.size = 1; }
    else if (canon == "SMALLINT") { r.type = dbInteger; r.size = 2; }
    else if (canon == "INT") { r.type = dbLong; r.size = 4; }
    else if (canon == "COUNTER") { r.type = dbLong; r.size = 4; r.counter = true; }
    else if (canon == "REAL") { r.type = dbSingle; r.size = 4; }
    else if (canon == "DOUBLE") { r.type = dbDouble; r.size = 8; }
    else if (canon == "CURRENCY") { r.type = dbCurrency; r.size = 8; }
    else if (canon == "BIT") { r.type = dbBoolean; r.size = 1; }
    else if (canon == "DATETIME") { r.type = dbDate; r.size = 8; }
    else if (canon.rfind("BINARY(", 0) == 0) {
        r.type = dbBinary;
        // Seven characters skip "BINARY(", with the same fallback to 255.
        r.size = static_cast<int32_t>(std::strtol(canon.c_str() + 7, nullptr, 10));
        if (r.size <= 0) r.size = 255;
    } else if (canon == "LONGBINARY") { r.type = dbLongBinary; r.size = 0; }
    return r;
}

// Reads by the field's DAO type where one is given, else by SQLite's storage class; a stored NULL
// gives Null for every type, and dates come back as their stored text.
Variant ReadColumn(sqlite3_stmt* st, int i, int type) {
    int storage = sqlite3_column_type(st, i);
    if (storage == SQLITE_NULL) return Variant(automation::kNull);
    auto text = [&] {
        const unsigned char* p = sqlite3_column_text(st, i);
        return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i)));
    };
    switch (type) {
        case dbText:
        case dbMemo:
        case dbDate: return Variant(text());
        case dbBinary:
        case dbLongBinary: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
            const int n = sqlite3_column_bytes(st, i);
            // SQLite returns a null pointer for a zero-length blob, so both cases give an empty
            // string.
            return Variant(p && n > 0 ? std::string(p, static_cast<size_t>(n)) : std::string());
        }
        case dbByte:
        case dbInteger: return Variant(static_cast<int16_t>(sqlite3_column_int(st, i)));
        case dbLong: return Variant(static_cast<int32_t>(sqlite3_column_int64(st, i)));
        case dbSingle: return Variant(static_cast<float>(sqlite3_column_double(st, i)));
        case dbDouble:
        case dbCurrency: return Variant(sqlite3_column_double(st, i));
        // Text "true" or "false" in any case reads as that word; anything else counts true when
        // non-zero, and text SQLite can't read as a number converts to 0.0, so it reads false.
        case dbBoolean: {
            if (storage == SQLITE_TEXT) {
                std::string t = text();
                if (CompareNoCase(t, "true") == 0) return Variant(true);
                if (CompareNoCase(t, "false") == 0) return Variant(false);
            }
            return Variant(sqlite3_column_double(st, i) != 0.0);
        }
        default: break;
    }
    // An expression of a query: by what the value holds.
    switch (storage) {
        // Whole numbers that fit 32 bits come back as Long; 3000000000, for one, comes back as a
        // Double.
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, i);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                return Variant(static_cast<int32_t>(v));
            return Variant(static_cast<double>(v));
        }
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
        default: return Variant(text());
    }
}

// Binds by the type the Variant holds: True goes in as -1 and False as 0, SQLite copies the text,
// and any other held type raises a type mismatch.
void Bind(sqlite3_stmt* st, int idx, const Variant& v) {
    if (v.IsEmpty() || v.IsNull()) {
        sqlite3_bind_null(st, idx);
    } else if (auto b = v.get_if<bool>()) {
        sqlite3_bind_int(st, idx, *b ? -1 : 0);
    } else if (auto i16 = v.get_if<int16_t>()) {
        sqlite3_bind_int(st, idx, *i16);
    } else if (auto i32 = v.get_if<int32_t>()) {
        sqlite3_bind_int(st, idx, *i32);
    } else if (auto f = v.get_if<float>()) {
        sqlite3_bind_double(st, idx, *f);
    } else if (auto d = v.get_if<double>()) {
        sqlite3_bind_double(st, idx, *d);
    } else if (auto s = v.get_if<std::string>()) {
        sqlite3_bind_text(st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
        Fail(plat::errTypeMismatch, "DAO.Database");
    }
}

void BindColumn(sqlite3_stmt* st, int idx, const Variant& v, const ColMeta& c) {
    // Bytes stay bytes: bound as text, SQLite could take them for a number.
    if (c.type == dbBinary || c.type == dbLongBinary) {
        if (auto s = v.get_if<std::string>()) {
            sqlite3_bind_blob(st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            return;
        }
    }
    Bind(st, idx, v);
}

namespace {

// A value AsDouble can't read turns its type mismatch into the DAO conversion error; other errors
// propagate unchanged.
double ToNumber(const Variant& v) {
    try {
        return v.AsDouble();
    } catch (const plat::RtError& e) {
        if (e.number == plat::errTypeMismatch) Fail(errConversion, "DAO.Field");
        throw;
    }
}

// Rounds to the nearest whole number, a Boolean taken as -1 or 0, and checks it against lo..hi:
// for a Byte, 254.5 rounds to 254 and passes, 255.6 rounds to 256 and overflows.
int64_t ToWhole(const Variant& v, int64_t lo, int64_t hi) {
    double d = ToNumber(v);
    if (auto b = v.get_if<bool>()) d = *b ? -1 : 0;
    double r = std::nearbyint(d);   // half to even under the default rounding mode
    // NaN fails every comparison, so it is tested on its own.
    if (std::isnan(r) || r < static_cast<double>(lo) || r > static_cast<double>(hi))
        Fail(plat::errOverflow, "DAO.Field");
    return static_cast<int64_t>(r);
}

}  // namespace

// Converts a value to the column's type before it is written: Empty and Null become Null, objects
// are refused, texts and bytes are checked against the column's size, whole numbers are rounded
// and range-checked, and an unlisted type keeps the value.
Variant Coerce(const Variant& v, const ColMeta& c) {
    if (v.IsEmpty() || v.IsNull()) return Variant(automation::kNull);
    if (v.IsObject()) Fail(errConversion, "DAO.Field");
    switch (c.type) {
        case dbText:
        case dbMemo:
        case dbDate: {
            std::string s = v.get_if<std::string>() ? *v.get_if<std::string>() : v.AsString();
            // Text is measured with Utf8Length of the string, binary below in raw bytes.
            if (c.type == dbText && c.size > 0 && plat::Utf8Length(s) > static_cast<size_t>(c.size))
                Fail(errFieldTooSmall, "DAO.Field");
            return Variant(s);
        }
        case dbBinary:
        case dbLongBinary: {
            auto s = v.get_if<std::string>();
            // Only a string holds bytes; numbers are refused, not converted.
            if (!s) Fail(errConversion, "DAO.Field");
            if (c.type == dbBinary && c.size > 0 && s->size() > static_cast<size_t>(c.size))
                Fail(errFieldTooSmall, "DAO.Field");
            return Variant(*s);
        }
        // Byte is checked to 0..255 but held as a 16-bit integer, as ReadColumn returns it.
        case dbByte: return Variant(static_cast<int16_t>(ToWhole(v, 0, 255)));
        case dbInteger: return Variant(static_cast<int16_t>(ToWhole(v, -32768, 32767)));
        case dbLong: return Variant(static_cast<int32_t>(ToWhole(v, std::numeric_limits<int32_t>::min(),
                                                                std::numeric_limits<int32_t>::max())));
        case dbSingle: return Variant(static_cast<float>(ToNumber(v)));
        case dbDouble:
        case dbCurrency: return Variant(ToNumber(v));
        case dbBoolean: {
            if (auto b = v.get_if<bool>()) return Variant(*b);
            // The words true, yes, on and false, no, off match in any case; any other value counts
            // true when its number is non-zero, and text that isn't a number raises the conversion
            // error.
            if (auto s = v.get_if<std::string>()) {
                for (const char* t : {"true", "yes", "on"})
                    if (CompareNoCase(*s, t) == 0) return Variant(true);
                for (const char* f : {"false", "no", "off"})
                    if (CompareNoCase(*s, f) == 0) return Variant(false);
            }
            return Variant(ToNumber(v) != 0.0);
        }
        default: return v;
    }
}

}  // namespace db
