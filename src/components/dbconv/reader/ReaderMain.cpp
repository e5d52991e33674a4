#include "components/dbconv/reader/ReaderMain.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "components/dbconv/ReaderStream.h"
#include "components/dbconv/reader/MdbQuelle.h"

namespace dbconv::reader {

namespace {

int Benutzung() {
    std::fputs("usage: lodrin4-jetreader --cpu SECONDS --memory BYTES -- FILE\n"
               "Reads a Jet or ACE file for the conversion of Kv4_1dbc and Lodrin4; not for use by hand.\n",
               stderr);
    return 2;
}

bool Zahl(const char* text, rlim_t& wert) {
    const std::string_view t(text);
    unsigned long long v = 0;
    if (t.empty() || std::from_chars(t.data(), t.data() + t.size(), v).ptr != t.data() + t.size() || v == 0)
        return false;
    wert = static_cast<rlim_t>(v);
    return true;
}

bool Grenze(int art, rlim_t weich, rlim_t hart) {
    const struct rlimit r {weich, hart};
    return ::setrlimit(art, &r) == 0;
}

// Writes all of it, or ends the reader: the conversion is gone or no longer listens.
void Schreibe(int fd, std::string_view b) {
    while (!b.empty()) {
        const ssize_t k = ::write(fd, b.data(), b.size());
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) ::_exit(3);
        b.remove_prefix(static_cast<size_t>(k));
    }
}

}  // namespace

int ReaderMain(int argc, char** argv) {
    rlim_t cpu = 0, speicher = 0;
    const char* datei = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--cpu" && i + 1 < argc) {
            if (!Zahl(argv[++i], cpu)) return Benutzung();
        } else if (a == "--memory" && i + 1 < argc) {
            if (!Zahl(argv[++i], speicher)) return Benutzung();
        } else if (a == "--" && i + 2 == argc) {
            datei = argv[++i];
        } else {
            return Benutzung();
        }
    }
    if (!datei || cpu == 0 || speicher == 0) return Benutzung();
    // At the processor-time limit the reader is told (SIGXCPU), a second later stopped.
    if (!Grenze(RLIMIT_CPU, cpu, cpu + 1) || !Grenze(RLIMIT_CORE, 0, 0) || !Grenze(RLIMIT_FSIZE, 0, 0)) {
        std::perror("lodrin4-jetreader: setrlimit");
        return 2;
    }
#ifndef LODRIN_READER_ASAN
    // (Under AddressSanitizer its limit on resident memory stands in, see the program's main.)
    if (!Grenze(RLIMIT_AS, speicher, speicher)) {
        std::perror("lodrin4-jetreader: setrlimit");
        return 2;
    }
#endif
    // The stream gets standard output to itself; what libmdb prints there joins its warnings.
    const int strom = ::dup(1);
    if (strom < 0 || ::dup2(2, 1) < 0) return 3;
    WriteStream([&] { return OeffneMitLibmdb(datei); }, [&](std::string_view b) { Schreibe(strom, b); });
    ::close(strom);
    // The reader's work ends with its stream: what it holds goes with the
    // process, without a walk through libmdb's structures (or a sanitizer
    // build's search for leaks) that would only make the conversion wait.
    std::fflush(stderr);
    ::_exit(0);
}

}  // namespace dbconv::reader
