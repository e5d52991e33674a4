// The command line a user meets first: every program answers --help with the
// help text of its block in the README (the configuration folder named as
// this build reads it) on standard output with status 0, and --version with
// its version; the suite's calls run as before; and the man pages of the
// build render without a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "readme_docs.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace {

using testutil::ReadBytes;
using testutil::TempFolder;

std::string Bin(const std::string& program) { return std::string(std::getenv("LODRIN_TEST_BIN")) + "/" + program; }

std::string Readme() { return ReadBytes(std::string(std::getenv("LODRIN_SOURCE_DIR")) + "/README.md"); }

// The README's help text of the program as this build shows it.
std::string HelpOf(const std::string& program) {
    return readme_docs::HelpText(
        readme_docs::Replaced(Readme(), {{"<prefix>/etc/lodrin4", LODRIN_CONFIG_SHOWN},
                                         {"<prefix>/share/lodrin4", LODRIN_DATA_SHOWN}}),
        program);
}

testutil::ChildExit RunProgram(const std::vector<std::string>& argv) {
    static TempFolder out;
    testutil::Child c;
    c.argv = argv;
    c.outputDir = out.path();
    return testutil::RunChild(c);
}

struct Program {
    const char* name;
    const char* version;
};
const Program kPrograms[] = {
    {"Lodrin4", LODRIN_VERSION},        {"ORVALIS", "3.5"},
    {"Kv4_1dbc", LODRIN_VERSION},       {"lodrin4-typelib", LODRIN_VERSION},
    {"make-samples", LODRIN_VERSION},
};

}  // namespace

TEST(Help, EveryProgramAnswersHelpAndVersion) {
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const std::string help = HelpOf(p.name);
        // The usage, each parameter, the exit statuses (and for the programs
        // that have them, where the settings lie).
        EXPECT_EQ(help.rfind(std::string("usage: ") + p.name, 0), 0u) << help;
        EXPECT_NE(help.find("Exit status: 0 "), std::string::npos) << help;
        // As the README has it, each line fits its man page on 80 columns.
        const std::string written = readme_docs::HelpText(Readme(), p.name);
        for (size_t at = 0, end; (end = written.find('\n', at)) != std::string::npos; at = end + 1) {
            size_t characters = 0;
            for (size_t i = at; i < end; ++i) characters += (static_cast<unsigned char>(written[i]) & 0xC0) != 0x80;
            EXPECT_LE(characters, readme_docs::kHelpWidth) << written.substr(at, end - at);
        }
        testutil::ChildExit e = RunProgram({Bin(p.name), "--help"});
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, help);
        EXPECT_EQ(e.err, "");
        e = RunProgram({Bin(p.name), "--version"});
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, std::string(p.name) + " " + p.version + "\n");
        EXPECT_EQ(e.err, "");
        // An answer that cannot be written is no success.
        e = RunProgram({"/bin/sh", "-c", "exec \"$0\" --help > /dev/full", Bin(p.name)});
        EXPECT_EQ(e.status, 1);
        EXPECT_EQ(e.err, std::string(p.name) + ": cannot write to standard output\n");
    }
    // The converter names its deployment settings and where they lie.
    const std::string dbc = HelpOf("Kv4_1dbc");
    EXPECT_NE(dbc.find("lodrin4.deploy"), std::string::npos);
    EXPECT_NE(dbc.find(LODRIN_CONFIG_SHOWN), std::string::npos);
}

// "--help" and "--version" answer only alone: with anything beside them the
// command line is the program's as before, refused as before.
TEST(Help, TheSuitesCallsRunAsBefore) {
    testutil::ChildExit e = RunProgram({Bin("Lodrin4"), "--help", "x"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_NE(e.err.find("Versionsjahr ist falsch"), std::string::npos) << e.err;
    e = RunProgram({Bin("ORVALIS"), "--version", "dialog=de-"});
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "");
    EXPECT_NE(e.err.find("Allgemeines Problem bei den Aufrufparametern"), std::string::npos) << e.err;
    // A wrong command line gets the usage lines on standard error.
    e = RunProgram({Bin("lodrin4-typelib"), "--hilfe"});
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, readme_docs::UsageLines(HelpOf("lodrin4-typelib")));
}

// One page for each program installed in bin, and one for the deployment
// settings, each rendered by groff with its man macros (and tbl) without a
// warning.
TEST(Help, TheManPagesRenderWithoutAWarning) {
    const std::string man = LODRIN_DOCS_DIR "/man";
    std::vector<std::string> pages;
    for (const char* p : {"man1/Lodrin4.1", "man1/ORVALIS.1", "man1/Kv4_1dbc.1", "man1/bmp2jpg.1",
                          "man1/lodrin4-typelib.1", "man5/lodrin4.deploy.5"})
        pages.push_back(man + "/" + p);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(man)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_NE(std::find(pages.begin(), pages.end(), entry.path().string()), pages.end()) << entry.path();
    }
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(std::filesystem::exists(page));
        const testutil::ChildExit e =
            RunProgram({"/bin/sh", "-c", "tbl \"$0\" | groff -man -ww -Tutf8 -k -P-cbou", page});
        EXPECT_EQ(e.status, 0);
        EXPECT_EQ(e.err, "");
        EXPECT_NE(e.out.find("NAME"), std::string::npos) << e.out.substr(0, 300);
        EXPECT_NE(e.out.find("DESCRIPTION"), std::string::npos);
    }
}
