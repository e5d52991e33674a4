// A reader program that misbehaves on purpose, in place of lodrin4-jetreader
// in tests of the bounded reading (components/dbconv/BoundedReader.h). It is
// started as the reader is (--cpu N --memory N -- FILE); the file's last
// line (the file may begin as a Jet file does) says what it does:
//
//   good        a sound stream of one table t (a LONG, b TEXT) with two rows
//   warning     the same, after a warning on standard error
//   crash       half a stream, then SIGSEGV
//   status      nothing, then exit status 5
//   loop        a loop without end on the processor (its limit is set as the reader sets it)
//   sleep       waits for ever, writing nothing
//   flood       writes rows for ever
//   chatter     writes warnings for ever
//   garbage     the stream's mark, then bytes of no form
//   trailing    a sound stream with more after its end
//   error       the stream's error record (3031, "the file is encrypted")
//   slow        a sound stream in five pieces, 0.4 s apart
//   busy        1.5 s on the processor without a word, then a sound stream
//   stall PIDFILE  writes its process id to PIDFILE, then the stream of the
//               tables up to the last row, then waits for ever
//   bigrow N M  a table of N memo columns with one row, each value M MB
//   hungry      under its memory limit (--memory), a row of four memo values
//               of 16 MB each: held, but not written out whole within 128 MB
#include <signal.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "components/dbconv/ReaderStream.h"
#include "platform/rterror.h"

namespace {

class Tabelle : public dbconv::JetQuelle {
public:
    explicit Tabelle(bool ohneEnde = false) : ohneEnde_(ohneEnde) {
        dbconv::JetTabelle t;
        t.name = "t";
        t.spalten = {{"a", dbconv::Spaltentyp::Long, 0}, {"b", dbconv::Spaltentyp::Text, 10}};
        t.indexe = {{"PrimaryKey", {"a"}, true}};
        t.zeilen = 2;
        tabellen_.push_back(t);
    }
    std::string Format() const override { return "Jet 4"; }
    const std::vector<dbconv::JetTabelle>& Tabellen() const override { return tabellen_; }
    int64_t Zeilen(size_t, const std::function<void(const std::vector<db::Variant>&)>& zeile) override {
        do {
            zeile({db::Variant(int32_t(1)), db::Variant("eins")});
            zeile({db::Variant(int32_t(2)), db::Variant(db::kNull)});
        } while (ohneEnde_);
        return 2;
    }

private:
    bool ohneEnde_;
    std::vector<dbconv::JetTabelle> tabellen_;
};

void Schreibe(std::string_view b) {
    while (!b.empty()) {
        const ssize_t k = ::write(1, b.data(), b.size());
        if (k <= 0) std::_Exit(3);
        b.remove_prefix(static_cast<size_t>(k));
    }
}

std::string Strom() {
    std::string s;
    dbconv::WriteStream([] { return std::make_unique<Tabelle>(); }, [&](std::string_view b) { s.append(b); });
    return s;
}

// One table "t" of memo columns with one row, each value the same.
class Memozeile : public dbconv::JetQuelle {
public:
    Memozeile(size_t spalten, std::string wert) : wert_(std::move(wert)) {
        dbconv::JetTabelle t;
        t.name = "t";
        for (size_t i = 0; i < spalten; ++i) t.spalten.push_back({"m" + std::to_string(i), dbconv::Spaltentyp::Memo, 0});
        t.zeilen = 1;
        tabellen_.push_back(t);
    }
    std::string Format() const override { return "ACE"; }
    const std::vector<dbconv::JetTabelle>& Tabellen() const override { return tabellen_; }
    int64_t Zeilen(size_t, const std::function<void(const std::vector<db::Variant>&)>& zeile) override {
        zeile(std::vector<db::Variant>(tabellen_[0].spalten.size(), db::Variant(wert_)));
        return 1;
    }

private:
    std::string wert_;
    std::vector<dbconv::JetTabelle> tabellen_;
};

double Prozessorzeit() {
    struct timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The last line of the file that is not empty.
std::string LetzteZeile(const std::string& datei) {
    std::ifstream f(datei, std::ios::binary);
    std::string zeile, letzte;
    while (std::getline(f, zeile))
        if (!zeile.empty()) letzte = zeile;
    return letzte;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::istringstream zeile(LetzteZeile(argv[argc - 1]));
    std::string art, argument, weiteres;
    zeile >> art >> argument >> weiteres;
    // No core file of a crash or a stopped loop in the test's folder.
    const struct rlimit keinKern {0, 0};
    ::setrlimit(RLIMIT_CORE, &keinKern);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--cpu") {
            const rlim_t s = std::strtoull(argv[i + 1], nullptr, 10);
            const struct rlimit r {s, s + 1};
            ::setrlimit(RLIMIT_CPU, &r);
        } else if (std::string(argv[i]) == "--memory" && art == "hungry") {
            const rlim_t s = std::strtoull(argv[i + 1], nullptr, 10);
            const struct rlimit r {s, s};
            ::setrlimit(RLIMIT_AS, &r);
        }
    if (art == "good") {
        Schreibe(Strom());
    } else if (art == "warning") {
        std::fputs("Warning: mdb_col_to_string called on unsupported data type 0.\n", stderr);
        std::fflush(stderr);
        Schreibe(Strom());
    } else if (art == "crash") {
        const std::string s = Strom();
        Schreibe(s.substr(0, s.size() / 2));
        ::signal(SIGSEGV, SIG_DFL);   // not a sanitizer's report: the crash itself
        ::raise(SIGSEGV);
    } else if (art == "status") {
        return 5;
    } else if (art == "loop") {
        volatile unsigned long n = 0;
        for (;;) n = n + 1;
    } else if (art == "sleep") {
        for (;;) ::pause();
    } else if (art == "flood") {
        dbconv::WriteStream([] { return std::make_unique<Tabelle>(true); }, Schreibe);
    } else if (art == "chatter") {
        for (;;) std::fputs("Warning: mdb_col_to_string called on unsupported data type 0.\n", stderr);
    } else if (art == "garbage") {
        Schreibe(std::string("LJR1H\xff\xff\xff\xff", 9));
    } else if (art == "trailing") {
        Schreibe(Strom() + "more");
    } else if (art == "error") {
        dbconv::WriteStream(
            []() -> std::unique_ptr<dbconv::JetQuelle> {
                plat::Raise(db::errInvalidPassword, "test", "the file is encrypted");
            },
            Schreibe);
    } else if (art == "slow") {
        const std::string s = Strom();
        const size_t stueck = s.size() / 5 + 1;
        for (size_t pos = 0; pos < s.size(); pos += stueck) {
            if (pos > 0) ::usleep(400000);
            Schreibe(std::string_view(s).substr(pos, stueck));
        }
    } else if (art == "busy") {
        volatile unsigned long n = 0;
        while (Prozessorzeit() < 1.5) n = n + 1;
        Schreibe(Strom());
    } else if (art == "stall") {
        std::ofstream(argument) << ::getpid() << "\n";
        const std::string s = Strom();
        Schreibe(s.substr(0, s.rfind('T')));   // up to the table's end
        for (;;) ::pause();
    } else if (art == "bigrow") {
        const size_t spalten = std::strtoul(argument.c_str(), nullptr, 10);
        const std::string wert(std::strtoul(weiteres.c_str(), nullptr, 10) << 20, 'm');
        dbconv::WriteStream([&] { return std::make_unique<Memozeile>(spalten, wert); }, Schreibe);
    } else if (art == "hungry") {
        dbconv::WriteStream([] { return std::make_unique<Memozeile>(4, std::string(16u << 20, 'm')); }, Schreibe);
    } else {
        return 4;
    }
    return 0;
}
