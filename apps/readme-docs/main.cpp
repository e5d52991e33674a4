// readme-docs: a tool of the build, which makes from README.md what the build
// ships of it (see readme_docs.h), and puts the installed tree's folders into
// the shipped texts.
//
//   readme-docs help PROGRAM README OUT [--replace FROM=TO]...
//   readme-docs man NAME SECTION VERSION README OUT [--example TITLE FILE] [--replace FROM=TO]...
//   readme-docs text IN OUT [--replace FROM=TO]...
//
// OUT is written whole under a temporary name and renamed into place. Exit
// status: 0 written, 1 the README lacks what was asked or a file could not be
// read or written, 2 a wrong command line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "readme_docs.h"

namespace {

int Usage() {
    std::cerr << "usage: readme-docs help PROGRAM README OUT [--replace FROM=TO]...\n"
                 "       readme-docs man NAME SECTION VERSION README OUT [--example TITLE FILE] [--replace FROM=TO]...\n"
                 "       readme-docs text IN OUT [--replace FROM=TO]...\n";
    return 2;
}

bool Read(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

bool Write(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    readme_docs::Replacements replacements;
    std::string exampleTitle, examplePath;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--replace" && i + 1 < args.size()) {
            const std::string pair = args[++i];
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) return Usage();
            replacements.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        } else if (args[i] == "--example" && i + 2 < args.size()) {
            exampleTitle = args[++i];
            examplePath = args[++i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.empty()) return Usage();
    const std::string command = words[0];
    std::string in, out, text;
    if (command == "help" && words.size() == 4) in = words[2], out = words[3];
    else if (command == "man" && words.size() == 6) in = words[4], out = words[5];
    else if (command == "text" && words.size() == 3) in = words[1], out = words[2];
    else return Usage();
    std::string source;
    if (!Read(in, source)) {
        std::cerr << "readme-docs: cannot read " << in << "\n";
        return 1;
    }
    try {
        if (command == "help") {
            text = readme_docs::HelpHeader(words[1],
                                           readme_docs::HelpText(readme_docs::Replaced(source, replacements), words[1]));
        } else if (command == "man") {
            readme_docs::Page page{words[1], words[2], words[3], exampleTitle, ""};
            if (!examplePath.empty() && !Read(examplePath, page.example)) {
                std::cerr << "readme-docs: cannot read " << examplePath << "\n";
                return 1;
            }
            page.example = readme_docs::Replaced(page.example, replacements);
            text = readme_docs::ManPage(readme_docs::Replaced(source, replacements), page);
        } else {
            text = readme_docs::Replaced(source, replacements);
        }
    } catch (const readme_docs::Missing& e) {
        std::cerr << "readme-docs: " << in << ": " << e.what() << "\n";
        return 1;
    }
    if (!Write(out, text)) {
        std::cerr << "readme-docs: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
