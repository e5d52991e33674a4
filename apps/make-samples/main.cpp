// make-samples DIR: writes sample inputs of Lodrin4 and ORVALIS into DIR (see
// tests/support/samples.h) and prints how to run the programs on them, each
// command with the program's path, so that it runs as printed.
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "help_text.h"  // made from the README by the build
#include "support/samples.h"

namespace {

// A word of a shell command as the shell reads it back: as it is when it holds
// only characters the shell takes literally, else in double quotes.
std::string ShellWord(const std::string& s) {
    bool plain = !s.empty();
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || std::string("_./=:,+-@%").find(c) != std::string::npos))
            plain = false;
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc == 2 ? argv[1] : "";
    if (arg == "-h" || arg == "--help") return generated::Answer("make-samples", generated::kHelpText);
    if (arg == "--version") return generated::Answer("make-samples", "make-samples " LODRIN_VERSION "\n");
    // One folder, and no option: an option it does not know is not a folder's name.
    if (argc != 2 || (arg.size() > 1 && arg[0] == '-')) {
        if (arg.size() > 1 && arg[0] == '-') std::fprintf(stderr, "make-samples: unknown option %s\n", arg.c_str());
        std::fputs(generated::kUsageText, stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string dir = fs::absolute(arg).lexically_normal().string();
    // The programs are the ones beside this program.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const std::string orvalis = (bin / "ORVALIS").string();
    samples::Written w;
    try {
        w = samples::Write(dir, (bin / "Lodrin4").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-samples: %s\n", e.what());
        return 1;
    }
    const std::string x = dir + "/exchange";
    std::printf("%s/suite: a KORVO installation with a catalogue delivery for %d. Chapter N500 is\n"
                "listed but missing from the cabinet, so it fails and is listed in\n"
                "%s. Install the delivery with\n"
                "  %s %s\n\n",
                dir.c_str(), samples::kYear, w.errorFile.c_str(), ShellWord(w.lodrin4).c_str(),
                ShellWord(w.commandLine).c_str());
    std::printf("%s: SIA 451 exchange files. Check them (the error file must not exist yet) with\n", x.c_str());
    const struct {
        const char* file;
        const char* errors;
        const char* catalogue;
        const char* gives;
    } runs[] = {
        {"clean", "clean", "catalogue", "no finding"},
        {"findings", "findings", "catalogue", "three findings"},
        {"comparison", "comparison", "comparison-catalogue", "five findings of the catalogue comparison"},
        {"comparison", "comparison-container", "comparison-catalogue.dat", "the same, the catalogue as a container"},
    };
    for (const auto& r : runs)
        std::printf("  %s %s dialog=de %s %s\n    (%s)\n", ShellWord(orvalis).c_str(),
                    ShellWord("file=" + x + "/" + r.file + ".01s").c_str(),
                    ShellWord("errorfile=" + x + "/" + r.errors + ".xml").c_str(),
                    ShellWord("catalog=" + x + "/" + r.catalogue).c_str(), r.gives);
    return 0;
}
