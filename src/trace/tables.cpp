// The kit's fixed tables: its message texts and the error categories.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "trace/failsafe.h"

namespace trace {

namespace {

// One fixed text with its number, looked up by Msg; unknown numbers yield an empty string.
struct Message {
    int number;
    const char* text;
};

// Trailing blanks are part of the texts. Messages 20, 31 and 62 are built.
constexpr Message kMessages[] = {
    {16, " error"},
    {19, "Module    "},
    {23, "generated error"},
    {24, " - Internal Error Handler"},
    {25, "An internal error "},
    {26, " has occured in module FAILSAFE, proceure pfErr(), line "},
    {27, "Error Information"},
    {28, "Call Tree & Arguments"},
    {29, "System State Information"},
    {30, "Procedure"},
    {32, "FailSafe(tm) : Program START"},
    {34, "Program Error Intercepted"},
    {35, "Line Number "},
    {36, "Error No. "},
    {37, "Description "},
    {38, "Category "},
    {42, "&OK"},
    {61, "Source "},
};

// The error categories: one ordered table. Each row is a range of error
// numbers (both ends included) with its category index and name; the rows are
// tested in order and the first that holds wins. The last two rows stand for
// every negative number and for every other number.
enum class Match { Range, Negative, Any };
// One row of the category table. The from and to bounds are inclusive and used only when match is
// Range; the Negative and Any rows carry zeros there. The index is what ErrorClass returns and
// what ClassName maps back to the name.
struct Clause {
    int32_t from, to;
    int16_t index;
    const char* name;
    Match match = Match::Range;
};

// Each name is shared by every row of its category, so ClassName gives the same text whichever of
// those rows it meets first. The trailing blank in the network and user-defined names is part of
// the text.
constexpr const char* kWin95Control = "Windows 95 Custom Control";
constexpr const char* kRdo = "Remote Data Object (RDO)";
constexpr const char* kRdc = "Remote Data Control (RDC)";
constexpr const char* kReplication = "Replication";
constexpr const char* kGeneral = "General run-time";
constexpr const char* kOdbcNetwork = "ODBC Network";
constexpr const char* kNetwork = "Network ";
constexpr const char* kFileSystem = "File System (disk, directory or file) access";
constexpr const char* kNotInitialized = "Non-initialzed object or variant";
constexpr const char* kDde = "Dynamic Data Exchange protocol";
constexpr const char* kFormControl = "Form, control, property or object value";
constexpr const char* kForm = "Form or MDI child form";
constexpr const char* kObjectReference = "Object reference";
constexpr const char* kOle = "Object Linking and Embedding";
constexpr const char* kClipboard = "Clipboard access or format";
constexpr const char* kPicture = "Picturebox or image control";
constexpr const char* kPrinter = "Printer access";
constexpr const char* kOdbc = "ODBC";
constexpr const char* kDataAccess = "Data Access";
constexpr const char* kDesignTime = "Design-time";
constexpr const char* kGrid = "Grid control";
constexpr const char* kCommonDialog = "Common Dialog";
constexpr const char* kOleContainer = "OLE Container Control";
constexpr const char* kCustomControl = "Custom Control or user defined";
constexpr const char* kRemoteOle = "Remote OLE Automation";
constexpr const char* kUserDefined = "User defined ";

// Order decides overlaps because ErrorClass takes the first row that holds. 3463 is caught by the
// Replication row (63) before the Data Access range 3000-3463 (54). 708 is caught by File System
// (3) before Design-time 708-785, while 709 falls to Design-time (12). No Range row starts below
// 3, so every negative number reaches the Negative row (62). 0, 1 and 2 reach the Any row (15).
constexpr Clause kClauses[] = {
    // 1
    {35600, 35618, 64, kWin95Control},
    // 2
    {40000, 40059, 65, kRdo},
    // 3
    {40500, 40516, 66, kRdc},
    // 4
    {3452, 3453, 63, kReplication},
    {3455, 3461, 63, kReplication},
    {3463, 3463, 63, kReplication},
    {3465, 3465, 63, kReplication},
    {3472, 3472, 63, kReplication},
    {3485, 3492, 63, kReplication},
    {3499, 3499, 63, kReplication},
    {3510, 3510, 63, kReplication},
    {3515, 3515, 63, kReplication},
    {3520, 3520, 63, kReplication},
    {3532, 3533, 63, kReplication},
    {3545, 3546, 63, kReplication},
    {3548, 3550, 63, kReplication},
    {3552, 3553, 63, kReplication},
    {3559, 3561, 63, kReplication},
    {3566, 3566, 63, kReplication},
    {3569, 3569, 63, kReplication},
    {3572, 3572, 63, kReplication},
    {3574, 3577, 63, kReplication},
    {3584, 3584, 63, kReplication},
    {3592, 3595, 63, kReplication},
    {3605, 3605, 63, kReplication},
    {3607, 3607, 63, kReplication},
    {3626, 3626, 63, kReplication},
    // 5
    {3, 46, 2, kGeneral},
    {50, 51, 2, kGeneral},
    {454, 455, 2, kGeneral},
    // 6
    {3006, 3006, 59, kOdbcNetwork},
    {3008, 3009, 59, kOdbcNetwork},
    {3045, 3046, 59, kOdbcNetwork},
    {3050, 3052, 59, kOdbcNetwork},
    {3186, 3189, 59, kOdbcNetwork},
    {3196, 3197, 59, kOdbcNetwork},
    {3211, 3212, 59, kOdbcNetwork},
    {3218, 3218, 59, kOdbcNetwork},
    {3225, 3225, 59, kOdbcNetwork},
    {3260, 3261, 59, kOdbcNetwork},
    // 7
    {70, 70, 60, kNetwork},
    // 8
    {47, 49, 3, kFileSystem},
    {52, 69, 3, kFileSystem},
    {71, 76, 3, kFileSystem},
    {452, 453, 3, kFileSystem},
    {708, 708, 3, kFileSystem},
    {712, 713, 3, kFileSystem},
    {716, 716, 3, kFileSystem},
    {719, 719, 3, kFileSystem},
    {722, 722, 3, kFileSystem},
    {725, 725, 3, kFileSystem},
    {730, 731, 3, kFileSystem},
    // 9
    {91, 95, 4, kNotInitialized},
    // 10
    {280, 298, 5, kDde},
    // 11
    {260, 260, 6, kFormControl},
    {320, 394, 6, kFormControl},
    // 12
    {400, 404, 7, kForm},
    {426, 426, 7, kForm},
    // 13
    {420, 425, 8, kObjectReference},
    // 14
    {429, 430, 13, kOle},
    {432, 432, 13, kOle},
    {438, 438, 13, kOle},
    {440, 440, 13, kOle},
    {442, 443, 13, kOle},
    {445, 451, 13, kOle},
    {458, 458, 13, kOle},
    // 15
    {460, 461, 9, kClipboard},
    {520, 521, 9, kClipboard},
    // 16
    {480, 481, 10, kPicture},
    {485, 485, 10, kPicture},
    // 17
    {482, 484, 11, kPrinter},
    // 18
    {457, 457, 46, kOdbc},
    {600, 646, 46, kOdbc},
    // 19
    {2420, 2448, 54, kDataAccess},
    {3000, 3463, 54, kDataAccess},
    {3608, 3622, 54, kDataAccess},
    // 20
    {708, 785, 12, kDesignTime},
    // 21
    {30000, 30019, 45, kGrid},
    {32001, 32015, 45, kGrid},
    // 22
    {20476, 20478, 47, kCommonDialog},
    {24574, 24574, 47, kCommonDialog},
    {28660, 28671, 47, kCommonDialog},
    {32751, 32766, 47, kCommonDialog},
    // 23
    {31003, 31004, 57, kOleContainer},
    {31006, 31009, 57, kOleContainer},
    {31017, 31019, 57, kOleContainer},
    {31021, 31024, 57, kOleContainer},
    {31026, 31029, 57, kOleContainer},
    {31031, 31039, 57, kOleContainer},
    // 24
    {31999, 32767, 14, kCustomControl},
    // 25
    {0, 0, 62, kRemoteOle, Match::Negative},
    // 26
    {0, 0, 15, kUserDefined, Match::Any},
};


}  // namespace

// Numbers 20 and 31 build a time-stamped line from t, 62 builds the program line from program, and
// every other number is a table lookup that ignores both arguments.
std::string Msg(int n, const plat::LocalTime& t, const plat::ProgramInfo& program) {
    if (n == 20 || n == 31) {
        // The stamp is month-day-year with two-digit fields and a four-digit year; 64 bytes leaves
        // room for any int values.
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                      t.second);
        // The same text serves both ends of a run; only " - start" for 20 or " - stop" for 31
        // differs, followed by the kit version.
        return std::string(stamp) + (n == 20 ? " - start" : " - stop") + " FailSafe client v" + kKitVersion +
               " data capture";
    }
    if (n == 62) {
        // Written to the report file: the path in native form.
        return plat::NativePath(program.folder + "\\" + program.name) + " ver " + std::to_string(program.major) +
               "." + std::to_string(program.minor) + "." + std::to_string(program.revision);
    }
    // This is the lookup for fixed texts; a number missing from kMessages gives "".
    for (const auto& m : kMessages)
        if (m.number == n) return m.text;
    return std::string();
}

std::string Msg(int n) {
    // Only the built messages need the current time and program; for the others the lookup below
    // avoids reading the clock.
    if (n == 20 || n == 31 || n == 62) return Msg(n, plat::CurrentClock().Now(), plat::Program());
    for (const auto& m : kMessages)
        if (m.number == n) return m.text;
    return std::string();
}

// The category index of an error number, found by scanning kClauses in order. For example, 53 lies
// in 52-69 and gives 3, and -1 gives 62.
int16_t ErrorClass(int32_t number) {
    for (const auto& c : kClauses) {
        // Any holds for every number, Negative for any number below zero, and Range for a number
        // within from..to, both ends included.
        bool holds = c.match == Match::Any || (c.match == Match::Negative ? number < 0
                                                                           : (number >= c.from && number <= c.to));
        if (holds) return c.index;
    }
    return 15;  // not reached: the last row holds for every number
}

// Maps an index back to the name of the first row carrying it. An index that no row has, such as
// 1, gives "Unknown Error Class".
std::string ClassName(int16_t index) {
    for (const auto& c : kClauses)
        if (c.index == index) return c.name;
    return "Unknown Error Class";
}

std::string FormatSeconds(int64_t ms) {
    // Built from whole milliseconds, so the locale's decimal separator never
    // enters: the text always shows a point.
    bool neg = ms < 0;
    // The magnitude is taken in unsigned arithmetic, so the smallest int64_t is negated without
    // signed overflow and becomes 2^63.
    uint64_t a = neg ? uint64_t(0) - uint64_t(ms) : uint64_t(ms);
    char buf[64];
    // Whole seconds are zero-padded to at least five digits and are never cut when wider, and
    // milliseconds always get three digits. For example, 1234 gives "00001.234" and -5 gives
    // "-00000.005".
    std::snprintf(buf, sizeof buf, "%s%05llu.%03llu", neg ? "-" : "", (unsigned long long)(a / 1000),
                  (unsigned long long)(a % 1000));
    return buf;
}

}  // namespace trace
