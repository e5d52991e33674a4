// make-samples DIR: writes sample inputs of Lodrin4 and ORVALIS into DIR (see
// tests/support/samples.h) and prints how to run the programs on them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "support/samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make-samples DIR\n"
                     "Writes into DIR a KORVO installation with a catalogue delivery (DIR/suite) and\n"
                     "SIA 451 exchange files with and without findings and their catalogue (DIR/exchange).\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string dir = fs::absolute(argv[1]).lexically_normal().string();
    // Lodrin4 is the one beside this program.
    const std::string lodrin4 = (fs::read_symlink("/proc/self/exe").parent_path() / "Lodrin4").string();
    samples::Written w;
    try {
        w = samples::Write(dir, lodrin4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-samples: %s\n", e.what());
        return 1;
    }
    const std::string x = dir + "/exchange";
    std::printf("%s/suite: a KORVO installation with a catalogue delivery for %d. Chapter N500 is\n"
                "listed but missing from the cabinet, so it fails and is listed in\n"
                "%s. Install the delivery with\n"
                "  %s \"%s\"\n\n",
                dir.c_str(), samples::kYear, w.errorFile.c_str(), w.lodrin4.c_str(), w.commandLine.c_str());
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
        std::printf("  ORVALIS file=%s/%s.01s dialog=de errorfile=%s/%s.xml catalog=%s/%s\n    (%s)\n", x.c_str(),
                    r.file, x.c_str(), r.errors, x.c_str(), r.catalogue, r.gives);
    return 0;
}
