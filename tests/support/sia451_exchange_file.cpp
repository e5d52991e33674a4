/*
 * Builds the lines of a test exchange file. The constructor fills a header and an end record with
 * fixed field values, Add appends the records between them, and Lines writes A, then the added
 * records ordered by a sort key, then a copy of Z with the record count. Text joins those lines,
 * and LineOf and LineOfRecord search them after that ordering. The free makers each append one G
 * record through Add, and the reference they answer lasts only until the next Add, since the
 * vector may reallocate.
 */
#include "support/sia451_exchange_file.h"

#include <algorithm>
#include <stdexcept>

#include "checker/technisch/TestTechnisch.h"

namespace sia451 {
namespace {

// The record as the technical test holds it: one character per byte.
std::u16string AsChars(const std::string& bytes) {
    // Each byte widens to one code unit of the same value, so a byte above 127 stays one character
    // and is not decoded as UTF-8.
    std::u16string s;
    s.reserve(bytes.size());
    for (unsigned char c : bytes) s.push_back(static_cast<char16_t>(c));
    return s;
}

}  // namespace

ExchangeFile::ExchangeFile(int32_t formatversion, int32_t language)
    : header('A'), trailer('Z'), formatversion_(formatversion) {
    const std::string lang = std::to_string(language);
    // Format version 0 writes "00", and any other version is zero-padded to two digits. The last
    // Set writes a blank at column 256, which pads the record with spaces to 256 columns.
    header.Field("A:2", "141226")
        .Field("A:3", "451-92")
        .Field("A:4", formatversion == 0 ? "00" : Digits(formatversion, 2))
        .Field("A:11", lang)
        .Field("A:13", "B")
        .Field("A:14", "A")
        .Number("A:19", 1)
        .Field("A:21-22", "P2026")
        .Field("A:23", "Schulhaus Riedmatt")
        .Field("A:24a-d", "DOK-0001")
        .Field("A:24e", "Baumeisterarbeiten")
        .Field("A:24f", "Muster Software AG")
        .Field("A:24g", "Version 4.2")
        .Field("A:24h", "Devis Plus")
        .Set(256, " ");
    // The record count Z:15 is not set here; Lines writes it into a copy.
    trailer.Field("Z:2", "141226")
        .Field("Z:3", "141226")
        .Set(62, "-")
        .Number("Z:19", 1)
        .Field("Z:21-22", "P2026")
        .Field("Z:23", "Schulhaus Riedmatt")
        .Field("Z:24e", "Baumeisterarbeiten")
        .Field("Z:24f", "Muster Software AG")
        .Set(256, " ");
}

Record& ExchangeFile::Add(char letter, char subtype) {
    records.emplace_back(letter, subtype);
    return records.back();
}

Record& ExchangeFile::Add(const Record& record) {
    records.push_back(record);
    return records.back();
}

std::vector<std::string> ExchangeFile::Lines() const {
    // The record pointer stays valid because records is not changed while Lines runs.
    struct Entry {
        std::u16string key;
        const Record* record;
    };
    std::vector<Entry> middle;
    middle.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        std::u16string s;
        if (r.Letter() == 'U') {
            // U records keep their order among themselves, after A to G.
            const std::string nr = std::to_string(i);
            // The index is right-aligned in 55 columns, so string order equals index order: index
            // 7 gives "U", 54 blanks, "7", which sorts before the key of index 12.
            s = u"U" + std::u16string(55 - std::min<size_t>(55, nr.size()), u' ') + AsChars(nr);
        } else {
            s = orvalis::Sortierschluessel(AsChars(r.Text()));
        }
        // For a nonzero version only key characters 0 to 9 and 45 to 49 count. A U key then
        // shrinks to "U" and 14 blanks for indexes of up to six digits, so U records tie and keep
        // their added order.
        if (formatversion_ != 0) s = s.substr(0, 10) + s.substr(45, 5);
        middle.push_back(Entry{std::move(s), &r});
    }
    // stable_sort keeps records with equal keys in their added order.
    if (sort)
        std::stable_sort(middle.begin(), middle.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });

    std::vector<std::string> lines;
    lines.reserve(records.size() + 2);
    lines.push_back(header.Text());
    for (const Entry& e : middle) lines.push_back(e.record->Text());
    // The trailer is copied, so Lines stays const and repeated calls give the same Z.
    Record z = trailer;
    // The count includes A and Z, so 3 added records give 5.
    if (fillInCount) z.Number("Z:15", static_cast<int64_t>(records.size()) + 2);
    lines.push_back(z.Text());
    return lines;
}

std::string ExchangeFile::Text(const std::string& lineEnd) const {
    std::string text;
    // Every line, the last included, is followed by lineEnd.
    for (const std::string& z : Lines()) text += z + lineEnd;
    return text;
}

int32_t LineOfRecord(const ExchangeFile& d, char letter, char subtype, int32_t column, const std::string& text) {
    return d.LineOf([&](const std::string& r) {
        // The letter is in column 1 and the subtype in column 42 (index 41), and the size check
        // comes before r[41] is read. The text is matched from the given 1-based column.
        return !r.empty() && r[0] == letter && r.size() >= 42 && r[41] == subtype &&
               r.compare(static_cast<size_t>(column) - 1, text.size(), text) == 0;
    });
}

std::string WithCheckDigit(const std::string& body) {
    int32_t sum = 0;
    int32_t weight = 3;
    // Weights run 3, 1, 3 from the rightmost digit. For "000002" the sum is 6 and (10-6)%10 gives
    // 4, so the answer is "0000024". The outer %10 turns a sum ending in 0 into digit 0, and an
    // empty body gives "0".
    for (size_t k = body.size(); k-- > 0;) {
        const char c = body[k];
        if (c < '0' || c > '9') throw std::invalid_argument("running number of digits only: " + body);
        sum += (c - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return body + static_cast<char>('0' + (10 - sum % 10) % 10);
}

Record& Kapitel(ExchangeFile& d, int32_t chapter, int32_t year, const std::string& title) {
    // Each number is zero-padded to its field's width, and a title longer than G1:23 throws
    // length_error.
    return d.Add('G', '1').Number("G1:2a", chapter).Number("G1:2c", year).Field("G1:23", title);
}

Record& Position(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& title) {
    return d.Add('G', '2').Number("G2:2a", chapter).Number("G2:3", position).Field("G2:23", title);
}

Record& Variablenzeile(ExchangeFile& d, int32_t chapter, int32_t position, int32_t variable, int32_t line,
                       const std::string& text, int32_t insertColumn, const std::string& alternative) {
    Record& r = d.Add('G', '3')
                    .Number("G3:2a", chapter)
                    .Number("G3:3", position)
                    .Number("G3:4", variable)
                    .Number("G3:5", line)
                    .Field("G3:23", text);
    // Insertion column 0 and an empty alternative leave those fields unwritten.
    if (insertColumn != 0) r.Number("G3:24d", insertColumn);
    if (!alternative.empty()) r.Field("G3:24c", alternative);
    return r;
}

Record& Positionsdaten(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& unit,
                       const std::string& priceSign, int64_t price) {
    Record& r = d.Add('G', '5').Number("G5:2a", chapter).Number("G5:3", position).Field("G5:16", unit);
    if (!priceSign.empty()) r.Field("G5:18", priceSign);
    // Price 0 is written; only a negative price means none.
    if (price >= 0) r.Number("G5:19", price);
    return r;
}

Record& Teilmenge(ExchangeFile& d, int32_t chapter, int32_t position, const std::string& kind) {
    return d.Add('G', '6').Number("G6:2a", chapter).Number("G6:3", position).Field("G6:13", kind);
}

Record& Gliederungszuordnung(ExchangeFile& d, int32_t chapter, int32_t position, int32_t order) {
    return d.Add('G', '4').Number("G4:2a", chapter).Number("G4:3", position).Number("G4:24d", order);
}

}  // namespace sia451
