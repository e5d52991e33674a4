// Seed inputs of the checker's run: exchange files made by the fixture
// builders, without findings and with some, in both format versions, with
// both line ends, and two in UTF-8 with its mark (one with a title that the
// ANSI code page cannot hold, which the checker keeps apart).
#include "harness.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "support/sia451_samples.h"
#include "support/sia451_realistic.h"

std::vector<fuzz::Seed> fuzz::Seeds() {
    std::vector<Seed> out;
    out.push_back({"gesamt-v0.01s", sia451::RealisticFullFile(0).Text()});
    out.push_back({"gesamt-v11.01s", sia451::RealisticFullFile(11).Text()});
    out.push_back({"strukturen-lf.01s", sia451::RealisticFile(0).Text("\n")});
    out.push_back({"beispiel.01s", sia451::JoinRecords(sia451::SampleRecords(30))});

    // Findings: a character outside the allowed set, a tab in a field, a
    // record type no layout knows, an end record with a wrong count.
    std::vector<std::string> r = sia451::SampleRecords(12);
    r[2] = sia451::Record::Raw(r[2]).Set(100, "\xB0");
    r[3] = sia451::Record::Raw(r[3]).Set(50, "\t");
    r[4] = sia451::Record::Raw(r[4]).Set(42, "7");
    r.back() = sia451::Schlussrecord(99);
    out.push_back({"befunde.01s", sia451::JoinRecords(r)});

    // The same kind of file in UTF-8, with its mark.
    const std::string dos = sia451::JoinRecords(sia451::SampleRecords(6));
    out.push_back({"utf8.01s", "\xEF\xBB\xBF" + plat::Utf16ToUtf8(plat::Cp850ToUtf16(dos))});
    out.push_back({"utf8-titel-ausser-ansi.01s", sia451::Utf8SampleFile(12, "Schalung Typ \xC5\x82")});  // ł
    return out;
}
