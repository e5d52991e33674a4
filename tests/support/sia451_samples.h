// Sample exchange files as lists of raw records: a header and an end record
// that pass the technical test, chapters and positions, and the records joined
// with a chosen line end. For tests that take a file apart record by record
// (swap two lines, spoil one column), for the benchmark and for the demo.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/sia451_record.h"

namespace sia451 {

struct HeaderValues {
    std::string formatversion = "11";  // columns 14 to 15
    char language = '1';               // column 42
    std::string projectId = "P-4711";
    std::string projectName = "Schulhaus Bifang";
    std::string documentId = "LV-2026-01";
    std::string documentName = "Baumeisterarbeiten";
    std::string maker = "Muster AG";
    std::string software = "Devis 2000";
    std::string date = "141226";       // DDMMYY
};

// The header record: interface version 451-92, a bill of quantities for a
// tender (document code B, status A), one volume of one, covered to column 256.
Record Kopfrecord(const HeaderValues& k = HeaderValues());

// The end record for a file of the given number of records (header and end
// record included), repeating the project and document of the header.
Record Schlussrecord(int64_t count, const HeaderValues& k = HeaderValues());

// A chapter record (G1): chapter in columns 2 to 4, the two-digit year of its
// issue in 6 to 7, its title in 93 on (as long as the title).
Record G1(int32_t chapter, std::string_view title);

// A position record (G2): chapter, six-digit position in columns 8 to 13, text.
Record G2(int32_t chapter, int64_t position, std::string_view text);

// The records joined, each followed by the line end.
std::string JoinRecords(const std::vector<std::string>& records, std::string_view lineEnd = "\r\n");

// A header record, chapters of positions, and the end record: a file of
// exactly `count` records (at least 3) that passes the technical test and
// gives no finding in the content test, at any size. Texts
// carry umlauts of code page 850 (0x81 u, 0x84 a, 0x94 o with two dots).
std::vector<std::string> SampleRecords(int64_t count, const HeaderValues& k = HeaderValues());

// A file of `count` sample records (at least 4) in UTF-8 with its mark
// (EF BB BF): each record's characters of code page 850 written in UTF-8, and
// the title of the first position (G2) replaced by the given one, in UTF-8.
// A reader accepts such a file in 2099 only (before 1 December).
std::string Utf8SampleFile(int64_t count, std::string_view firstPositionTitle);

// A file of exactly `count` records (at least 8) in format version 00 that
// leans on the cost accounts: a quarter of the records are cost accounts
// (B9), each for an object structure code of its own that a B2 record
// declares; the rest are service positions (G2 with its position data G5)
// with up to eight partial quantities each (G6), every one of which refers to
// a code and so must be matched against the cost accounts. No finding.
std::vector<std::string> CostAccountRecords(int64_t count);

// The same records (at least 5) with three findings planted: a character
// outside the allowed set in a text (byte 176, a box-drawing character of code
// page 850) in the third record, a tab between two fields in the fourth, and a
// record type that no layout knows in the fifth.
std::vector<std::string> SampleRecordsWithFindings(int64_t count, const HeaderValues& k = HeaderValues());

}  // namespace sia451
