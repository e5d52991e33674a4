/*
 * Tests the ini reader of the platform layer. GetPrivateProfileString looks up a key within a
 * section of a file and returns its value, or the default when the key or file is absent, cut to
 * one character less than the buffer. ReadIniValue and FindIniValue give an optional instead of a
 * default, the latter reading text rather than a file. The table test writes kIni once into a
 * temporary folder and checks every lookup against that one file.
 */
#include "platform/ini.h"
#include "platform_test_util.h"

#include <gtest/gtest.h>

namespace {

using platform_test::TempFolder;
using platform_test::WriteBytes;

// The file is CP1252 with CR LF, as the suite's ini files are.
const char* kIni =
    "; settings of the suite\r\n"
    "[Namen]\r\n"
    "DbDelay=10\r\n"
    "  Leer  =\r\n"
    "Quoted = \"  in quotes  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Twice=\"\"a\"\"\r\n"
    "Blanks =   value with blanks   \r\n"
    "DbDelay=20\r\n"
    ";Commented=1\r\n"
    "Stra\xDF" "e=Gr\xFCn\r\n"
    "NoEquals\r\n"
    "[ Dateien ]\r\n"
    "ProjektPfad=C:\\Projekte\r\n"
    "Lang=" "0123456789\r\n"
    "[namen]\r\n"
    "Later=second section of the same name\r\n"
    "DbDelay=30\r\n";

struct IniCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    // The result keeps at most buffer minus one characters: 2 turns "10" into "1", and 0 or 1 give
    // "".
    size_t buffer;
    const char* expected;
};

// Sections and keys match in any case, later duplicates lose to the first, and a second section of
// the same name still adds its keys.
TEST(Ini, GetPrivateProfileStringTable) {
    TempFolder t;
    WriteBytes(t / "korvo.ini", kIni);
    const IniCase cases[] = {
        {"Namen", "DbDelay", "d", 255, "10"},             // first occurrence wins
        {"Namen", "DbDelay", "d", 2, "1"},                // buffer size minus one character
        {"Namen", "DbDelay", "d", 1, ""},
        {"Namen", "DbDelay", "d", 0, ""},
        {"NAMEN", "dbdelay", "d", 255, "10"},             // section and key in any case
        {"Namen", "Leer", "default", 255, ""},            // present but empty: "" and not the default
        {"Namen", "Quoted", "", 255, "  in quotes  "},    // one pair of quotes removed, inside kept
        {"Namen", "Single", "", 255, "x"},
        {"Namen", "Half", "", 255, "\"open"},
        {"Namen", "Twice", "", 255, "\"a\""},
        {"Namen", "Blanks", "", 255, "value with blanks"},
        {"Namen", "Commented", "none", 255, "none"},
        {"Namen", ";Commented", "none", 255, "none"},
        {"Namen", "NoEquals", "none", 255, "none"},
        {"Namen", "STRASSE", "none", 255, "none"},
        {"Namen", "Stra\xC3\x9F" "e", "", 255, "Gr\xC3\xBCn"},  // CP1252 file, UTF-8 result
        {"Namen", "Stra\xC3\x9F" "e", "", 4, "Gr\xC3\xBC"},     // characters, not bytes
        {"Namen", "Later", "", 255, "second section of the same name"},
        {"Dateien", "ProjektPfad", "", 128, "C:\\Projekte"},
        {"dateien", "Lang", "", 5, "0123"},
        {"Dateien", "DbDelay", "none", 255, "none"},      // key of another section
        {"Fehlt", "DbDelay", "def", 255, "def"},          // missing section
        {"Namen", "Fehlt", "defaultlong", 4, "def"},       // the default is cut too
    };
    // The trace names section, key and buffer, since a failed expectation alone would not tell
    // which row it came from.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " buffer " + std::to_string(c.buffer));
        EXPECT_EQ(plat::GetPrivateProfileString(c.section, c.key, c.defaultValue, c.buffer, t / "korvo.ini"),
                  c.expected);
    }
}

TEST(Ini, PathInOriginalFormAndMissingFile) {
    TempFolder t;
    // The file uses bare LF line ends, unlike kIni, so both endings must be read.
    WriteBytes(t / "Sub/KORVO.INI", "[Version]\nKORVO-VodaVersion = 4.2\n");
    // A path with backslashes and other letter case still finds Sub/KORVO.INI.
    EXPECT_EQ(plat::GetPrivateProfileString("Version", "KORVO-VodaVersion", "", 128, t.path() + "\\sub\\korvo.ini"),
              "4.2");
    EXPECT_EQ(plat::GetPrivateProfileString("Version", "KORVO-VodaVersion", "none", 128, t / "missing.ini"), "none");
    // A missing file, a bare backslash path and a folder all give the default rather than an
    // error.
    EXPECT_EQ(plat::GetPrivateProfileString("Version", "KORVO-VodaVersion", "none", 128, "\\korvo.ini"), "none");
    EXPECT_EQ(plat::GetPrivateProfileString("Version", "KORVO-VodaVersion", "none", 128, t.path()), "none");
    EXPECT_FALSE(plat::ReadIniValue("Version", "Other", t / "Sub/KORVO.INI").has_value());
}

TEST(Ini, FindIniValueInText) {
    EXPECT_EQ(plat::FindIniValue("[A]\nk=v\n", "a", "K").value_or("?"), "v");
    // A key before the first section header belongs to no section and is not found.
    EXPECT_FALSE(plat::FindIniValue("k=v\n[A]\n", "A", "k").has_value());  // before any section
    EXPECT_FALSE(plat::FindIniValue("", "A", "k").has_value());
    EXPECT_EQ(plat::FindIniValue("[A]\nk=v", "A", "k").value_or("?"), "v");  // no final line end
}

}  // namespace
