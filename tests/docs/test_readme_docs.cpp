// What the build makes of the README: a program's help text from its block,
// a man page from the text marked for it, and the shipped texts with the
// installed tree's folders put in.
#include "readme_docs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/progenv.h"
#include "support/test_files.h"

namespace {

using readme_docs::Missing;

// A README in small: two programs, one page without a program, a table.
const char* const kReadme =
    "# Suite\n"
    "\n"
    "<!-- help Prog -->\n"
    "```\n"
    "usage: Prog FILE\n"
    "       Prog --help | --version\n"
    "\n"
    "Does \"it\" with C:\\x and <prefix>/etc/lodrin4.\n"
    "  -v\tloud\n"
    "```\n"
    "\n"
    "<!-- man Prog(1): does it -->\n"
    "Prog reads `FILE` and writes\n"
    ".hidden `a-b\n"
    "c` **fast**.\n"
    "\n"
    "- one item\n"
    "  goes on\n"
    "- 'second\n"
    "\n"
    "```\n"
    ".start --x \\n\n"
    "```\n"
    "\n"
    "| what | status |\n"
    "|---|---|\n"
    "| `a` | 1 |\n"
    "<!-- /man -->\n"
    "\n"
    "Not in a page.\n"
    "\n"
    "<!-- man Prog(1) conf(5): the settings -->\n"
    "### Settings\n"
    "Shared text in <prefix>/etc/lodrin4.\n"
    "<!-- /man -->\n";

TEST(ReadmeDocs, TheHelpTextIsItsBlockByteForByte) {
    EXPECT_EQ(readme_docs::HelpText(kReadme, "Prog"),
              "usage: Prog FILE\n       Prog --help | --version\n\nDoes \"it\" with C:\\x and <prefix>/etc/lodrin4.\n"
              "  -v\tloud\n");
    EXPECT_EQ(readme_docs::UsageLines(readme_docs::HelpText(kReadme, "Prog")),
              "usage: Prog FILE\n       Prog --help | --version\n");
    // A program without a block, or a block not closed, fails the build.
    EXPECT_THROW(readme_docs::HelpText(kReadme, "Other"), Missing);
    EXPECT_THROW(readme_docs::HelpText("<!-- help P -->\n```\nusage: P\n", "P"), Missing);
    EXPECT_THROW(readme_docs::HelpText("<!-- help P -->\ntext\n```\nx\n```\n", "P"), Missing);
}

// The header holds the text as it is, whatever quotes, backslashes and tabs
// it has: the C++ compiler reads it back (here through the same escapes).
TEST(ReadmeDocs, TheHelpHeaderHoldsTheTextAsItIs) {
    const std::string header = readme_docs::HelpHeader("Prog", readme_docs::HelpText(kReadme, "Prog"));
    EXPECT_NE(header.find("    \"Does \\\"it\\\" with C:\\\\x and <prefix>/etc/lodrin4.\\n\"\n"), std::string::npos)
        << header;
    EXPECT_NE(header.find("    \"  -v\\tloud\\n\"\n"), std::string::npos) << header;
    EXPECT_NE(header.find("inline constexpr const char kUsageText[] =\n    \"usage: Prog FILE\\n\"\n"
                          "    \"       Prog --help | --version\\n\"\n    ;\n"),
              std::string::npos)
        << header;
}

TEST(ReadmeDocs, TheFoldersOfTheTreeArePutIn) {
    const readme_docs::Replacements r = {{"<prefix>/etc/lodrin4", "/etc/opt/korvo/lodrin4"}};
    EXPECT_EQ(readme_docs::Replaced("a <prefix>/etc/lodrin4 b <prefix>/etc/lodrin4/x", r),
              "a /etc/opt/korvo/lodrin4 b /etc/opt/korvo/lodrin4/x");
    // A folder shown as the token stays.
    EXPECT_EQ(readme_docs::Replaced("<prefix>/etc/lodrin4", {{"<prefix>/etc/lodrin4", "<prefix>/etc/lodrin4"}}),
              "<prefix>/etc/lodrin4");
}

TEST(ReadmeDocs, TheManPageOfAProgram) {
    const std::string page = readme_docs::ManPage(kReadme, {"Prog", "1", "lodrin4 4.0.0", "", ""});
    // tbl runs for its table; the title; NAME; the usage lines as SYNOPSIS.
    EXPECT_EQ(page.rfind("'\\\" t\n", 0), 0u) << page;
    EXPECT_NE(page.find(".TH \"PROG\" \"1\" \"\" \"lodrin4 4.0.0\" \"KORVO suite\"\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH NAME\nProg \\- does it\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH SYNOPSIS\n.nf\n\\fBProg\\fR FILE\n\\fBProg\\fR \\-\\-help | \\-\\-version\n.fi\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".SH SUMMARY\n.nf\nDoes \"it\" with C:\\ex and <prefix>/etc/lodrin4.\n  \\-v\tloud\n.fi\n"),
              std::string::npos)
        << page;
    // Both marked parts, in order; code in bold, also across a line end; a
    // line that would read as a request guarded; lists, blocks, the table.
    EXPECT_NE(page.find(".SH DESCRIPTION\n.PP\nProg reads \\fBFILE\\fR and writes\n\\&.hidden \\fBa\\-b\nc\\fR \\fBfast\\fR.\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".IP \\(bu 2\none item\ngoes on\n.IP \\(bu 2\n\\&'second\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".nf\n\\&.start \\-\\-x \\en\n.fi\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".TS\nallbox;\nlbx lb.\nT{\nwhat\nT}\tT{\nstatus\nT}\n.T&\nlx l.\nT{\n\\fBa\\fR\nT}\tT{\n1\nT}\n.TE\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".SS \"Settings\"\n.PP\nShared text in <prefix>/etc/lodrin4.\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("Not in a page"), std::string::npos);
    EXPECT_NE(page.find(".SH \"SEE ALSO\"\n\\fBconf\\fR(5);\n"), std::string::npos) << page;
}

// A page without a program has no SYNOPSIS; a shipped file may be shown.
TEST(ReadmeDocs, TheManPageOfAFile) {
    const std::string page = readme_docs::ManPage(kReadme, {"conf", "5", "v", "The template:", "[A]\n.x=1\n"});
    EXPECT_EQ(page.find(".SH SYNOPSIS"), std::string::npos);
    EXPECT_EQ(page.find("'\\\" t"), std::string::npos);  // no table, no tbl
    EXPECT_NE(page.find(".SH NAME\nconf \\- the settings\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH DESCRIPTION\n.SS \"Settings\"\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH EXAMPLE\n.PP\nThe template:\n.PP\n.RS 4\n.nf\n[A]\n\\&.x=1\n.fi\n.RE\n"),
              std::string::npos)
        << page;
}

// A README that marks a page wrongly fails the build with the reason.
TEST(ReadmeDocs, WrongMarksAreRefused) {
    const struct {
        const char* name;
        std::string readme;
    } cases[] = {
        {"no text for the page", kReadme},
        {"no description", "<!-- man Other(1) -->\nx\n<!-- /man -->\n"},
        {"described twice", "<!-- man Other(1): a -->\nx\n<!-- /man -->\n<!-- man Other(1): b -->\n<!-- /man -->\n"},
        {"not closed", "<!-- man Other(1): a -->\nx\n"},
        {"opened inside another", "<!-- man Other(1): a -->\n<!-- man Other(1) -->\n<!-- /man -->\n"},
        {"closing nothing", "<!-- /man -->\n"},
        {"not a page", "<!-- man Other: a -->\n<!-- /man -->\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(readme_docs::ManPage(c.readme, {"Other", "1", "v", "", ""}), Missing);
    }
}

// The page renders without a warning of groff (its man macros and tbl).
TEST(ReadmeDocs, ThePageRendersWithoutAWarning) {
    testutil::TempFolder t;
    testutil::WriteBytes(t / "Prog.1", readme_docs::ManPage(kReadme, {"Prog", "1", "v", "", ""}));
    const std::string script = "tbl \"$1\" | groff -man -ww -Tutf8 -z 2> \"$1.err\"";
    ASSERT_EQ(plat::StartProcess({"sh", "-c", script, "sh", t / "Prog.1"}, true), 0);
    EXPECT_EQ(testutil::ReadBytes(t / "Prog.1.err"), "");
}

}  // namespace
