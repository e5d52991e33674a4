#include "support/sia451_samples.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/unicode.h"

namespace sia451 {

Record Kopfrecord(const HeaderValues& k) {
    Record r('A');
    r.Set(2, k.date)
        .Set(8, "451-92")
        .Set(14, k.formatversion)
        .Set(42, std::string(1, k.language))
        .Set(44, "B")
        .Set(45, "A")
        .Number(63, 12, 1)
        .Set(82, k.projectId)
        .Set(93, k.projectName)
        .Set(123, k.documentId)
        .Set(138, k.documentName)
        .Set(168, k.maker)
        .Set(188, "1.0")
        .Set(208, k.software)
        .PadTo(256);
    return r;
}

Record Schlussrecord(int64_t count, const HeaderValues& k) {
    Record r('Z');
    r.Set(2, k.date)
        .Number(46, 13, count)
        .Set(62, "-")
        .Number(63, 12, 1)
        .Set(82, k.projectId)
        .Set(93, k.projectName)
        .Set(138, k.documentName)
        .Set(168, k.maker);
    return r;
}

Record G1(int32_t chapter, std::string_view title) {
    Record r('G');
    r.Number(2, 3, chapter).Set(6, "26").Set(42, "1").Set(93, title);
    return r;
}

Record G2(int32_t chapter, int64_t position, std::string_view text) {
    Record r('G');
    r.Number(2, 3, chapter).Number(8, 6, position).Set(42, "2").Set(93, text);
    return r;
}

std::string JoinRecords(const std::vector<std::string>& records, std::string_view lineEnd) {
    std::string s;
    for (const std::string& r : records) {
        s += r;
        s += lineEnd;
    }
    return s;
}

std::vector<std::string> SampleRecords(int64_t count, const HeaderValues& k) {
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(count));
    r.push_back(Kopfrecord(k));
    // Chapters and positions without a 9 among the digits that make a
    // reserve number, and no position that ends in 00 (a title over the
    // positions after it): the content test treats those apart. So a file of
    // any size has no finding. Nor a chapter group (a number that ends in 0).
    auto reserveChapter = [](int32_t c) {
        return c / 100 % 10 == 9 || c / 10 % 10 == 9 || c % 10 == 9 || c % 10 == 0;
    };
    // Nor a main position in subsection 000 (digit 3 without digit 2), which
    // gives a warning.
    auto reservePosition = [](int64_t p) {
        return p / 10000 % 10 == 9 || p / 1000 % 10 == 9 || p / 100 % 10 == 9 || p / 10 % 10 == 9 ||
               p % 100 == 0 || (p / 1000 % 10 != 0 && p / 10000 % 10 == 0);
    };
    const int64_t inner = count - 2;
    int32_t chapter = 100;
    int64_t position = 0;
    // At most 450 positions a chapter, as in a real bill of quantities.
    int32_t inChapter = 0;
    for (int64_t i = 0; i < inner; ++i) {
        if (position == 0 || position >= 888880 || inChapter == 450) {
            inChapter = 0;
            do ++chapter;
            while (reserveChapter(chapter));
            position = 10;
            r.push_back(G1(chapter, "Erdarbeiten und Fundationen"));
            continue;
        }
        r.push_back(G2(chapter, position, "Aushub f\x81r Sch\x84" "chte, \x94rtlich"));
        ++inChapter;
        do position += 10;
        while (reservePosition(position));
    }
    r.push_back(Schlussrecord(count, k));
    return r;
}

std::string Utf8SampleFile(int64_t count, std::string_view firstPositionTitle) {
    std::vector<std::string> r = SampleRecords(count);
    bool replaced = false;
    for (std::string& rec : r) {
        if (!replaced && rec.size() >= 42 && rec[0] == 'G' && rec[41] == '2') {
            // Chapter and position are digits, the same in both encodings.
            rec = G2(std::stoi(rec.substr(1, 3)), std::stoll(rec.substr(7, 6)), firstPositionTitle);
            replaced = true;
            continue;
        }
        rec = plat::Utf16ToUtf8(plat::Cp850ToUtf16(rec));
    }
    return "\xEF\xBB\xBF" + JoinRecords(r);
}

std::vector<std::string> CostAccountRecords(int64_t count) {
    HeaderValues k;
    k.formatversion = "00";
    std::vector<std::string> r;
    r.reserve(static_cast<size_t>(count));
    r.push_back(Kopfrecord(k));
    const int64_t codes = std::max<int64_t>(1, (count - 3) / 4);
    auto code = [](int64_t i) {
        char b[8];
        std::snprintf(b, sizeof b, "O%05lld", static_cast<long long>(i % 100000));
        return std::string(b);
    };
    // The records sort by key: the cost accounts (blank structure number)
    // before the declarations, each kind by its code.
    for (int64_t i = 0; i < codes; ++i) r.push_back(Record('B', '9').Field("B9:6", code(i)));
    r.push_back(Record('B', '0').Number(2, 3, 2));
    for (int64_t i = 0; i < codes; ++i)
        r.push_back(Record('B', '2').Number(2, 3, 2).Set(18, code(i)).Set(93, "Objekt"));

    // Service positions: digit 6 not 0, a main position (digit 3) in a
    // subsection (digit 2), no 9 among the digits 2 to 5.
    auto valid = [](int64_t p) {
        const int64_t d2 = p / 10000 % 10, d3 = p / 1000 % 10, d4 = p / 100 % 10, d5 = p / 10 % 10, d6 = p % 10;
        return d6 != 0 && d2 != 0 && d3 != 0 && d2 != 9 && d3 != 9 && d4 != 9 && d5 != 9;
    };
    auto next = [&](int64_t p) {
        do ++p;
        while (!valid(p));
        return p;
    };
    int32_t chapter = 110;  // chapters X1X and on: service positions are allowed there
    int64_t position = 0;
    int32_t inChapter = 0;
    int64_t partialQuantity = 0;
    const int64_t beforeZ = count - 1;
    auto free = [&] { return beforeZ - static_cast<int64_t>(r.size()); };
    // A position takes at least three records, a chapter one more.
    while (free() >= 4) {
        if (position == 0 || inChapter == 300) {
            do ++chapter;
            while (chapter % 10 == 0 || chapter / 10 % 10 == 0 || chapter % 10 == 9 || chapter / 10 % 10 == 9);
            r.push_back(G1(chapter, "Baumeisterarbeiten"));
            position = next(111010);
            inChapter = 0;
        } else {
            position = next(position);
        }
        ++inChapter;
        r.push_back(G2(chapter, position, "Beton"));
        r.push_back(Record('G', '5').Number(2, 3, chapter).Number(8, 6, position).Set(59, "m2"));
        // Up to eight partial quantities, each with a code of its own, in
        // the order of their codes; room left for the next position.
        const int64_t g6Count = std::max<int64_t>(1, std::min<int64_t>({8, free() - 4, codes}));
        std::vector<std::string> sorted;
        for (int64_t j = 0; j < g6Count; ++j) sorted.push_back(code(partialQuantity++ % codes));
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& c : sorted)
            r.push_back(Record('G', '6').Number(2, 3, chapter).Number(8, 6, position).Set(18, c).Set(44, "A"));
    }
    // The rest: notes (U records), which sort after the positions.
    while (free() > 0) r.push_back(Record::Raw("U Notiz"));
    r.push_back(Schlussrecord(count, k));
    return r;
}

std::vector<std::string> SampleRecordsWithFindings(int64_t count, const HeaderValues& k) {
    std::vector<std::string> r = SampleRecords(std::max<int64_t>(count, 5), k);
    r[2] = Record::Raw(r[2]).Set(100, "\xB0");
    r[3] = Record::Raw(r[3]).Set(50, "\t");
    r[4] = Record::Raw(r[4]).Set(42, "7");
    return r;
}

}  // namespace sia451
