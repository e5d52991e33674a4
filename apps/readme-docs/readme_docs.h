// The README is the one text of what the programs do: the build makes from it
// each program's --help text and the manual pages, so that neither is a
// second copy to keep in step.
//
// The README marks what goes where with comments that a reader of the
// rendered README does not see:
//
//   <!-- help PROGRAM -->          the fenced block after it is PROGRAM's --help
//                                  text, byte for byte
//   <!-- man PAGE(N): WHAT -->     the text up to the next "<!-- /man -->" goes
//   <!-- man PAGE(N) PAGE2(M) -->  into the DESCRIPTION of each page named, in
//                                  the README's order; a page's one-line
//                                  description (NAME) is given once, after ":"
//                                  behind the page's name
//
// A page of a program with a help block gets its usage lines as SYNOPSIS and
// the rest of the block as SUMMARY. The README's Markdown within the marked
// text (paragraphs, fenced blocks, "- " and "1. " lists, "###" headings,
// tables, `code` and **bold**) becomes roff of the man macros.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace readme_docs {

// A README that lacks what is asked of it, or marks it wrongly.
struct Missing : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Texts replaced in everything made (the folders of the build's installed
// tree in place of the README's general "<prefix>/..." form).
using Replacements = std::vector<std::pair<std::string, std::string>>;
std::string Replaced(std::string text, const Replacements& replacements);

// The widest line a help block of the README should have: the man page shows
// it indented by 7, on a terminal of 80 columns.
inline constexpr size_t kHelpWidth = 73;

// The help text of the program: the fenced block after its help marker.
std::string HelpText(const std::string& readme, const std::string& program);

// The usage lines of a help text: its lines up to the first empty one.
std::string UsageLines(const std::string& help);

// A C++ header that holds the help text as `generated::kHelpText`, its usage
// lines as `generated::kUsageText`, and `generated::Answer`, which writes a
// text to standard output and says whether it got there.
std::string HelpHeader(const std::string& program, const std::string& help);

// The man page PAGE(SECTION): `version` goes into its title line, `example`
// (when not empty) is shown whole as its EXAMPLE, under the title given; the
// other pages that the README marks are named under SEE ALSO.
struct Page {
    std::string name;
    std::string section;
    std::string version;                // "Lodrin4 4.0.0"
    std::string exampleTitle, example;  // a shipped file shown as it is
};
std::string ManPage(const std::string& readme, const Page& page);

// Markdown of the README (the subset above) as roff of the man macros; `tables`
// tells whether it holds a table, which needs tbl.
std::string Roff(const std::vector<std::string>& lines, bool* tables = nullptr);

}  // namespace readme_docs
