// tables.cpp: the kit's fixed tables, its message texts and the error
// categories.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/progenv.h"
#include "trace/failsafe.h"

// Each number goes through ErrorClass to a class and through ClassName to its text. Numbers
// outside the listed ones, even 0 or 100000, fall into "User defined ". Trailing blanks such as in
// "Network " are part of the text.
TEST(Categories, TableInOrder) {
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {91, "Non-initialzed object or variant"},
        {708, "File System (disk, directory or file) access"},
        {709, "Design-time"},
        {3006, "ODBC Network"},
        {3007, "Data Access"},
        {3452, "Replication"},
        {32005, "Grid control"},
        {32760, "Common Dialog"},
        {32767, "Custom Control or user defined"},
        {0, "User defined "},
        {1, "User defined "},
        {2, "User defined "},
        {100000, "User defined "},
        {-5, "Remote OLE Automation"},
        {70, "Network "},
        {53, "File System (disk, directory or file) access"},
        {336, "Form, control, property or object value"},
        {35600, "Windows 95 Custom Control"},
        {40059, "Remote Data Object (RDO)"},
        {40516, "Remote Data Control (RDC)"},
        {5, "General run-time"},
        {454, "General run-time"},
        {426, "Form or MDI child form"},
        {422, "Object reference"},
        {429, "Object Linking and Embedding"},
        {521, "Clipboard access or format"},
        {485, "Picturebox or image control"},
        {483, "Printer access"},
        {457, "ODBC"},
        {31038, "OLE Container Control"},
        {280, "Dynamic Data Exchange protocol"},
    };
    for (const auto& c : cases) EXPECT_EQ(trace::ClassName(trace::ErrorClass(c.first)), c.second) << c.first;
    // A class the table lacks has its own fallback text.
    EXPECT_EQ(trace::ClassName(99), "Unknown Error Class");
}

// Spot checks of the texts most easily spoiled (blanks at either end, the
// kit's own misspellings, the accelerator) and of numbers the table lacks.
TEST(Messages, RiskyTextsAndUnlistedNumbers) {
    // Blanks at either end and the kit's spellings must match byte for byte.
    EXPECT_EQ(trace::Msg(16), " error");
    EXPECT_EQ(trace::Msg(19), "Module    ");
    EXPECT_EQ(trace::Msg(25), "An internal error ");
    EXPECT_EQ(trace::Msg(26), " has occured in module FAILSAFE, proceure pfErr(), line ");
    EXPECT_EQ(trace::Msg(32), "FailSafe(tm) : Program START");
    EXPECT_EQ(trace::Msg(42), "&OK");
    EXPECT_EQ(trace::Msg(61), "Source ");
    // Numbers the table lacks, -1 among them, give an empty string.
    for (int n : {0, 1, 15, 17, 18, 21, 22, 33, 39, 40, 41, 43, 60, 63, 100, -1})
        EXPECT_EQ(trace::Msg(n), "") << n;
}

TEST(Messages, BuiltTextsCarryDateTimeAndProgram) {
    // Fields year, month, day, hour, minute, second; the text shows 03-04-2026 07:08:09, each
    // field zero-padded.
    const plat::LocalTime t{2026, 3, 4, 7, 8, 9};
    plat::ProgramInfo p;
    p.folder = "/opt/lodrin4";
    p.name = "Lodrin4";
    p.major = 4;
    p.minor = 10;
    p.revision = 19;
    EXPECT_EQ(trace::Msg(20, t, p),
              std::string("03-04-2026 07:08:09 - start FailSafe client v") + trace::kKitVersion + " data capture");
    EXPECT_EQ(trace::Msg(31, t, p),
              std::string("03-04-2026 07:08:09 - stop FailSafe client v") + trace::kKitVersion + " data capture");
    // Message 62 joins folder and name with '/' and adds major.minor.revision.
    EXPECT_EQ(trace::Msg(62, t, p), "/opt/lodrin4/Lodrin4 ver 4.10.19");
    // A plain table message ignores the time and the program.
    EXPECT_EQ(trace::Msg(36, t, p), "Error No. ");
    // The one-argument form is never empty for the built messages.
    for (int n : {20, 31, 62}) EXPECT_FALSE(trace::Msg(n).empty()) << n;
}
