/*
 * Tests the runtime error layer through four entry points: StandardErrorText gives a fixed text
 * per error number, with one generic text for numbers it lacks; Raise throws an RtError carrying
 * the number and source; ToRtError turns any captured exception into an RtError; and Err holds one
 * error state for the whole process. The mapping cases throw exceptions whose messages hold
 * "geheim" and "secret". This checks that only the number picks the description, so no message
 * text leaks into it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/rterror.h"

using plat::RtError;

namespace {

// One row of the text table: an error number and the exact text StandardErrorText must return for
// it.
struct TextCase {
    int32_t number;
    const char* text;
};

// Zero, numbers above the table such as 1000 and 2031, and negative numbers all get the same
// generic text.
TEST(RtErrorText, StandardTexts) {
    const TextCase cases[] = {
        {3, "Return without GoSub"},
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {20, "Resume without error"},
        {28, "Out of stack space"},
        {35, "Sub or Function not defined"},
        {48, "Error in loading DLL"},
        {49, "Bad DLL calling convention"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {59, "Bad record length"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {74, "Can't rename with different drive"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {92, "For loop not initialized"},
        {93, "Invalid pattern string"},
        {94, "Invalid use of Null"},
        {321, "Invalid file format"},
        {322, "Can't create necessary temporary file"},
        {380, "Invalid property value"},
        {381, "Invalid property array index"},
        {424, "Object required"},
        {429, "ActiveX component can't create object"},
        {430, "Class does not support Automation or does not support expected interface"},
        {438, "Object doesn't support this property or method"},
        {440, "Automation error"},
        {445, "Object doesn't support this action"},
        {450, "Wrong number of arguments or invalid property assignment"},
        {451, "Property let procedure not defined and property get procedure did not return an object"},
        {481, "Invalid picture"},
        {482, "Printer error"},
        {483, "Printer driver does not support specified property"},
        // Numbers the runtime has no text for.
        {0, "Application-defined or object-defined error"},
        {1000, "Application-defined or object-defined error"},
        {2031, "Application-defined or object-defined error"},
        {-5, "Application-defined or object-defined error"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(plat::StandardErrorText(c.number), c.text);
    }
}

// FAIL runs only if Raise returned without throwing. Since no description is passed, number 53
// supplies "File not found" for both description and what().
TEST(RtErrorRaise, CarriesNumberSourceAndStandardText) {
    try {
        plat::Raise(53, "CLodrin");
        FAIL() << "no exception";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number, 53);
        EXPECT_EQ(e.source, "CLodrin");
        EXPECT_EQ(e.description, "File not found");
        EXPECT_STREQ(e.what(), "File not found");
    }
}

// A description passed to Raise is kept as given, here for 1001, a number with no standard text.
TEST(RtErrorRaise, KeepsOwnDescription) {
    try {
        plat::Raise(1001, "Mod", "Mein Fehler");
        FAIL() << "no exception";
    } catch (const RtError& e) {
        EXPECT_EQ(e.number, 1001);
        EXPECT_EQ(e.description, "Mein Fehler");
    }
}

// The constructor replaces an empty description with the standard text for 6 and keeps the help
// file and context as passed.
TEST(RtErrorRaise, ConstructorFillsStandardTextAndHelp) {
    RtError e(6, "Src", "", "help.hlp", 42);
    EXPECT_EQ(e.description, "Overflow");
    EXPECT_EQ(e.helpFile, "help.hlp");
    EXPECT_EQ(e.helpContext, 42);
}

// Wraps any thrown value, including a non-standard type or an int, so rows of one table can hold
// them all.
template <typename E>
std::exception_ptr Ptr(E e) {
    return std::make_exception_ptr(e);
}

// The message holds a path and a password-like text, so only the generic-category code can decide
// the number.
std::exception_ptr FsError(int code) {
    return Ptr(std::filesystem::filesystem_error("/secret/path pwd=geheim", std::filesystem::path("/a"),
                                                 std::error_code(code, std::generic_category())));
}

// Uses the system category. The same errno values map as they do for filesystem errors, and one
// the mapping lacks, such as EPROTO, gives 51.
std::exception_ptr SysError(int code) {
    return Ptr(std::system_error(std::error_code(code, std::system_category()), "pwd=geheim"));
}

// One row of the mapping table: a label for the trace, the exception, and the number expected from
// it.
struct MapCase {
    const char* what;
    std::exception_ptr ex;
    int32_t number;
};

TEST(RtErrorMapping, ExceptionTable) {
    // Derives from no standard exception, so only a catch-all can take it; it must map to 51 like
    // int does.
    struct NotStd {};
    const MapCase cases[] = {
        {"bad_alloc", Ptr(std::bad_alloc()), 7},
        {"length_error", Ptr(std::length_error("pwd=geheim")), 7},
        {"out_of_range", Ptr(std::out_of_range("pwd=geheim")), 9},
        {"overflow_error", Ptr(std::overflow_error("pwd=geheim")), 6},
        {"range_error", Ptr(std::range_error("pwd=geheim")), 6},
        {"invalid_argument", Ptr(std::invalid_argument("pwd=geheim")), 13},
        {"fs ENOENT", FsError(ENOENT), 53},
        {"fs ENOTDIR", FsError(ENOTDIR), 76},
        {"fs EACCES", FsError(EACCES), 70},
        {"fs EPERM", FsError(EPERM), 70},
        {"fs EROFS", FsError(EROFS), 70},
        {"fs EEXIST", FsError(EEXIST), 58},
        {"fs ENOSPC", FsError(ENOSPC), 61},
        {"fs EISDIR", FsError(EISDIR), 75},
        {"fs ENOTEMPTY", FsError(ENOTEMPTY), 75},
        {"fs EMFILE", FsError(EMFILE), 67},
        {"fs EIO", FsError(EIO), 57},
        {"fs EXDEV", FsError(EXDEV), 74},
        {"sys ENOENT", SysError(ENOENT), 53},
        {"sys EACCES", SysError(EACCES), 70},
        {"sys unknown errno", SysError(EPROTO), 51},
        {"runtime_error", Ptr(std::runtime_error("pwd=geheim")), 51},
        {"logic_error", Ptr(std::logic_error("pwd=geheim")), 51},
        {"not a std exception", Ptr(NotStd{}), 51},
        {"int", Ptr(42), 51},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        RtError e = plat::ToRtError(c.ex);
        EXPECT_EQ(e.number, c.number);
        // Always the standard text, never the exception's message (paths, passwords).
        EXPECT_EQ(e.description, plat::StandardErrorText(c.number));
        // Checks both description and what(), because either could carry the message through.
        EXPECT_EQ(e.description.find("geheim"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}

// An RtError passes through with all five fields kept, including its own description for number
// 1234.
TEST(RtErrorMapping, RtErrorPassesUnchanged) {
    RtError in(1234, "Quelle", "Eigener Text", "h.chm", 7);
    RtError out = plat::ToRtError(std::make_exception_ptr(in));
    EXPECT_EQ(out.number, 1234);
    EXPECT_EQ(out.source, "Quelle");
    EXPECT_EQ(out.description, "Eigener Text");
    EXPECT_EQ(out.helpFile, "h.chm");
    EXPECT_EQ(out.helpContext, 7);
}

// A default-built RtError whose number is set afterwards still has an empty description, which
// ToRtError fills from 76.
TEST(RtErrorMapping, RtErrorWithoutTextGetsTheStandardText) {
    RtError in;
    in.number = 76;
    EXPECT_EQ(plat::ToRtError(std::make_exception_ptr(in)).description, "Path not found");
}

// An empty exception pointer means no error at all, so the number is 0.
TEST(RtErrorMapping, NullPointerIsNoError) {
    EXPECT_EQ(plat::ToRtError(nullptr).number, 0);
}

// A real failing call: file_size on a missing path throws a filesystem error with ENOENT, which
// must give 53 just like FsError(ENOENT).
TEST(RtErrorMapping, RealFilesystemFailure) {
    try {
        (void)std::filesystem::file_size("/nonexistent-platcore-dir/x.txt");
        FAIL() << "no exception";
    } catch (...) {
        EXPECT_EQ(plat::ToRtError(std::current_exception()).number, 53);
    }
}

// Set takes the error and a line number, here 40. The description comes out as the standard text
// for 9 because the RtError constructor fills it.
TEST(RtErrorState, SetAndClearAreProcessWide) {
    plat::Err().Clear();
    EXPECT_EQ(plat::Err().number, 0);
    plat::Err().Set(RtError(9, "Modul", "", "f.hlp", 3), 40);
    const plat::ErrState& seen = plat::Err();  // same object from any caller
    EXPECT_EQ(seen.number, 9);
    EXPECT_EQ(seen.source, "Modul");
    EXPECT_EQ(seen.description, "Subscript out of range");
    EXPECT_EQ(seen.helpFile, "f.hlp");
    EXPECT_EQ(seen.helpContext, 3);
    EXPECT_EQ(seen.line, 40);
    plat::Err().Clear();
    // Read through the reference taken before Clear, so this checks that Clear resets the shared
    // object itself.
    EXPECT_EQ(seen.number, 0);
    EXPECT_EQ(seen.line, 0);
    EXPECT_TRUE(seen.description.empty());
    EXPECT_TRUE(seen.source.empty());
}

}  // namespace
