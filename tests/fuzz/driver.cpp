// The parts of a fuzz harness that are the same for all: the private folder,
// writing the seed corpus (--write-seeds), and, in a build without libFuzzer,
// a main that replays inputs through the harness, which the tests use to
// replay the seeds and the regression inputs of tests/fuzz/regressions.
//
//   fuzz_<name> --write-seeds DIR [REGRESSIONS]   seeds and regression inputs as files of DIR
//   fuzz_<name> [--seeds] [FILE|DIR]...           (replay build) runs each input once
//
// A regression input is a file of the regressions folder: NAME.hex holds the
// bytes in hex (blanks, line ends and lines starting with '#' ignored), any
// other file its bytes as they are.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "harness.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::string& FolderPath() {
    static std::string path;
    return path;
}

void RemovePrivateFolder() {
    if (FolderPath().empty()) return;
    std::error_code ec;
    fs::remove_all(FolderPath(), ec);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The input a regression file stands for.
std::string RegressionInput(const fs::path& p) {
    std::string text = testutil::ReadBytes(p.string());
    if (p.extension() != ".hex") return text;
    std::string out;
    int high = -1;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#') continue;
        for (char c : line) {
            int v = HexValue(c);
            if (v < 0) continue;
            if (high < 0) {
                high = v;
            } else {
                out.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
    }
    return out;
}

// The regression inputs of a folder (none when it is missing), by name.
std::vector<Seed> Regressions(const fs::path& dir) {
    std::vector<Seed> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
        if (e.path().extension() == ".md") continue;   // a note on the inputs
        out.push_back({e.path().filename().string(), RegressionInput(e.path())});
    }
    std::sort(out.begin(), out.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
    return out;
}

int WriteSeeds(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s --write-seeds DIR [REGRESSIONS]\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[2];
    fs::create_directories(dir);
    std::vector<Seed> all = Seeds();
    if (argc > 3)
        for (Seed& r : Regressions(argv[3])) all.push_back({"regression-" + r.name, std::move(r.bytes)});
    for (const Seed& s : all) {
        std::ofstream f(dir / s.name, std::ios::binary | std::ios::trunc);
        f.write(s.bytes.data(), static_cast<std::streamsize>(s.bytes.size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", (dir / s.name).c_str());
            return 1;
        }
    }
    std::printf("%zu seed inputs in %s\n", all.size(), dir.c_str());
    return 0;
}

}  // namespace

const std::string& PrivateFolder() {
    if (FolderPath().empty()) {
        std::string tmpl = (fs::temp_directory_path() / "lodrin-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        FolderPath() = tmpl;
        std::atexit(RemovePrivateFolder);
    }
    return FolderPath();
}

std::string WritePrivateFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = PrivateFolder() + "/" + name;
    // A new file each time: truncating a file with data makes ext4 write it
    // out at once, which costs milliseconds an input.
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    size_t done = 0;
    while (done < size) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<size_t>(w);
    }
    ::close(fd);
    return path;
}

}  // namespace fuzz

// libFuzzer calls this before it reads its flags: a run that only writes the
// seed corpus ends here.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc >= 2 && std::strcmp((*argv)[1], "--write-seeds") == 0) std::exit(fuzz::WriteSeeds(*argc, *argv));
    return 0;
}

#ifdef LODRIN_FUZZ_REPLAY_MAIN
int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    auto run = [&](const std::string& bytes) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++count;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seeds") {
            for (const fuzz::Seed& s : fuzz::Seeds()) run(s.bytes);
            continue;
        }
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const fuzz::Seed& s : fuzz::Regressions(arg)) run(s.bytes);
        } else if (fs::exists(arg, ec)) {
            run(fuzz::RegressionInput(arg));
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
#endif
