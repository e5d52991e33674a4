// Values of a Jet or ACE file as the engine keeps them: the pieces of the
// conversion that read the stored bytes themselves, rather than libmdb's text
// forms (which lose dates outside 1900 to 2699 and read text through a
// character set the environment may change).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/dao.h"

namespace dbconv::reader {

// The types of a Jet column as the file stores them (libmdb's MDB_BOOL ...).
enum JetTyp : int {
    kJetBoolean = 0x01, kJetByte = 0x02, kJetInteger = 0x03, kJetLong = 0x04, kJetWaehrung = 0x05,
    kJetSingle = 0x06, kJetDouble = 0x07, kJetDatum = 0x08, kJetBinaer = 0x09, kJetText = 0x0a,
    kJetOle = 0x0b, kJetMemo = 0x0c, kJetGuid = 0x0f, kJetDezimal = 0x10, kJetKomplex = 0x12,
};

// A date as the engine keeps it, "yyyy-mm-dd hh:nn:ss", from the stored
// 8-byte value: days since 30 December 1899, the fraction the time of day
// (for a day before that, the whole part counts back and the fraction still
// forward: -1.25 is 29 December 1899, 06:00). Seconds are rounded. Nothing
// for a value outside the years 100 to 9999, which Jet does not store.
std::optional<std::string> DatumText(double tage);

// Text of a Jet 4 or ACE file: UTF-16LE, or, after the mark FF FE, the
// compressed form (runs of one byte a character, each 0x00 switching between
// that and two bytes a character). Malformed input gives U+FFFD.
std::string Jet4Text(std::string_view bytes);

// Text of a Jet 3 file in the file's code page (1252 and 850 from our own
// tables, any other through the system's converter, U+FFFD for a byte it
// cannot read). Nothing when the code page is unknown to the system.
std::optional<std::string> Jet3Text(std::string_view bytes, int codePage);

// The result a calculated column (ACE 2010 and later) keeps of its
// expression: the stored value is 16 bytes of the engine's own, the length of
// the result (32-bit), the result in the form a column of its type stores it,
// and a few bytes more. Nothing when the value is too short for its head or
// the length reaches beyond the value.
std::optional<std::string_view> CalculatedResult(std::string_view stored);

// A value of a type of fixed size (byte, integer, long, currency, single,
// double, date, GUID) as the engine takes it, from its stored bytes: currency
// as the double nearest its ten-thousandths, a date as DatumText, a GUID as
// GuidText. Nothing for another type, a date outside the years Jet stores, or
// bytes too few (or, when `genau`, other than the type's size).
std::optional<db::Variant> Festwert(int typ, std::string_view bytes, bool genau);

// A decimal as a calculated column keeps its result: 16 bytes, a type word,
// the scale (0 to 28), the sign (0 or 0x80 for a negative number) and the
// magnitude, 96 bits (its high 32, then its low 64, each little-endian); as
// the double nearest it, as a decimal column is carried. Nothing for bytes
// of another size, scale or sign.
std::optional<double> DecimalValue(std::string_view bytes);

// The value a calculated column keeps of its result (CalculatedResult), in
// the result's type: a Yes/No from its one byte, a text or memo from its
// (compressed) UTF-16, a decimal as DecimalValue, any other of its size
// exactly. Nothing when it cannot be read so.
std::optional<db::Variant> CalculatedValue(int ergebnistyp, std::string_view stored);

// A replication ID (GUID) as text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidText(const unsigned char* b16);

// Little-endian values of the stored bytes.
inline uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Le64(const unsigned char* p) { return uint64_t(Le32(p)) | (uint64_t(Le32(p + 4)) << 32); }

}  // namespace dbconv::reader
