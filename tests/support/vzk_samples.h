// An exchange file and a catalogue that agree: the file passes every test,
// the comparison included, without a finding. The catalogue comparison's
// tests change one thing on either side to aim at one finding.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/sia451_exchange_file.h"
#include "support/vzk_chapters.h"

namespace vzk {

struct Sample {
    sia451::ExchangeFile file;
    std::vector<Kapitel> catalogue;  // the chapters of the file's language
};

// Chapter 241 (2012) with the title 111100 and the positions 111101 and
// 111102, the second with a variable for the contractor's value; chapter 242
// (2012) with the position 211101. Every catalogue variable takes the
// contractor's text from line 1, column 1. In the file's language (1 to 3),
// which the catalogue chapters carry too.
Sample MatchingSample(int32_t language = 1);

// The catalogue's sub-position n of chapter 241 (main position 111).
Unterposition& Unterposition241(Sample& b, int32_t n);

// One change of the sample pair and the one finding of the comparison it
// gives: its number, chapter and position.
struct ComparisonCase {
    std::string name;  // a test name: letters and digits
    int32_t number;
    int32_t chapter;
    int32_t position;
    std::function<void(Sample&)> change;
};
// A case for each number the comparison records: 6101, 6201, 6202, 6211,
// 6221, 6301 to 6306 and 6401.
std::vector<ComparisonCase> CasesByNumber();

// The catalogue that agrees with the chapters and positions of the records
// (G1 and G2 records; the others are not looked at): a chapter of the same
// number, year, title and language (the file's, from the header record) for
// each G1 record, a sub-position for each G2 record whose search title may be
// changed. The sample files of the benchmark and the demo pass the comparison
// against it without a finding.
std::vector<Kapitel> CatalogueFor(const std::vector<std::string>& records);

// The sample pair with the changes of five cases that do not meet: findings
// 6201, 6211, 6221, 6302 and 6401 (for the demo, and wherever several
// findings at once are wanted).
Sample SampleWithFindings();

// Writes a sample pair: the exchange file, and the catalogue both as a folder
// of chapter files (made when missing) and as a container file. False when a
// file could not be written.
bool Write(const Sample& b, const std::string& file, const std::string& folder, const std::string& container);

}  // namespace vzk
