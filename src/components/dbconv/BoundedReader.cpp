#include "components/dbconv/BoundedReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "components/dbconv/Abbruch.h"
#include "components/dbconv/ReaderStream.h"
#include "platform/db/dao.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "trace/failsafe.h"

extern char** environ;

namespace dbconv {

namespace {

constexpr const char* kQuelle = "Kv4_1dbc.CAppDbConv";
constexpr uint64_t kMB = 1024 * 1024;
// Of the reader's standard error, this much is kept for the error trace.
constexpr size_t kBehalteneMeldungen = 16 * 1024;
constexpr size_t kMeldungszeilen = 64;
// What the reader may hand on of the environment: the sanitizers' settings
// of a test build, and where its libraries lie. libmdb's own variables
// (debug output, search paths) stay out.
const char* const kUmgebung[] = {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "LD_LIBRARY_PATH="};

using Uhr = std::chrono::steady_clock;

[[noreturn]] void Scheitert(const std::string& grund) { plat::Raise(db::errUnrecognizedFormat, kQuelle, grund); }

// How a refusal quotes the reader's first message, at its end.
const std::string kErsteMeldung = " (the first: \"";

std::string Ordner(const std::string& datei) {
    const size_t p = datei.rfind('/');
    return p == std::string::npos ? std::string(".") : p == 0 ? std::string("/") : datei.substr(0, p);
}

std::string Signalname(int s) {
    const char* n = ::sigabbrev_np(s);
    return n ? std::string("SIG") + n : "signal " + std::to_string(s);
}

// The reader as a child process, its stream and standard error on pipes.
class Leserprozess {
public:
    Leserprozess(const std::string& programm, const std::string& datei, const ReaderLimits& l) : limits_(l) {
        int aus[2] = {-1, -1}, fehler[2] = {-1, -1};
        if (::pipe2(aus, O_CLOEXEC) != 0 || ::pipe2(fehler, O_CLOEXEC) != 0) {
            for (int fd : {aus[0], aus[1], fehler[0], fehler[1]})
                if (fd >= 0) ::close(fd);
            plat::Raise(plat::errOutOfMemory, kQuelle, "no pipe for the reader");
        }
        aus_ = aus[0];
        fehler_ = fehler[0];
        std::vector<std::string> argv = {programm,
                                         "--cpu",
                                         std::to_string(l.cpuSeconds),
                                         "--memory",
                                         std::to_string(l.addressSpace),
                                         "--",
                                         datei};
        std::vector<std::string> umgebung;
        for (char** e = environ; e && *e; ++e)
            for (const char* erlaubt : kUmgebung)
                if (std::strncmp(*e, erlaubt, std::strlen(erlaubt)) == 0) umgebung.emplace_back(*e);
        std::vector<char*> a, u;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : umgebung) u.push_back(s.data());
        u.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawnattr_t at;
        ::posix_spawn_file_actions_init(&fa);
        ::posix_spawnattr_init(&at);
        ::posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&fa, aus[1], 1);
        ::posix_spawn_file_actions_adddup2(&fa, fehler[1], 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        ::posix_spawn_file_actions_addclosefrom_np(&fa, 3);
#endif
        // Signals as a fresh program has them, and a process group of its own,
        // so that Ctrl+C at the terminal reaches the program, not its reader.
        sigset_t leer, alle;
        sigemptyset(&leer);
        sigfillset(&alle);
        ::posix_spawnattr_setsigmask(&at, &leer);
        ::posix_spawnattr_setsigdefault(&at, &alle);
        ::posix_spawnattr_setpgroup(&at, 0);
        ::posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        const int rc = ::posix_spawn(&pid_, programm.c_str(), &fa, &at, a.data(), u.data());
        ::posix_spawn_file_actions_destroy(&fa);
        ::posix_spawnattr_destroy(&at);
        ::close(aus[1]);
        ::close(fehler[1]);
        if (rc != 0) {
            pid_ = -1;
            plat::Raise(db::errUnrecognizedFormat, kQuelle,
                        "the reader " + programm + " cannot be started (" + std::strerror(rc) + ")");
        }
        abbruch_ = std::make_unique<AbbruchLeser>(pid_);
        ::fcntl(aus_, F_SETFL, O_NONBLOCK);
        ::fcntl(fehler_, F_SETFL, O_NONBLOCK);
    }

    ~Leserprozess() {
        if (pid_ > 0) Beenden();
        if (aus_ >= 0) ::close(aus_);
        if (fehler_ >= 0) ::close(fehler_);
    }

    // Bytes of the stream; 0 at its end, once the reader has ended well.
    size_t Lies(char* puffer, size_t n) {
        for (;;) {
            if (aus_ >= 0) {
                const ssize_t k = ::read(aus_, puffer, n);
                if (k > 0) {
                    ausgabe_ += static_cast<uint64_t>(k);
                    if (ausgabe_ > limits_.output)
                        Abbrechen("wrote more than its limit of " + std::to_string(limits_.output) + " bytes");
                    return static_cast<size_t>(k);
                }
                if (k == 0) {
                    ::close(aus_);
                    aus_ = -1;
                } else if (errno != EAGAIN && errno != EINTR) {
                    Abbrechen("cannot be read from");
                }
            }
            if (aus_ < 0) {
                if (pid_ > 0) Warte();
                return 0;
            }
            Pumpe(aus_);
        }
    }

    const std::string& Meldungen() const { return meldungen_; }
    uint64_t MeldungsBytes() const { return meldungsbytes_; }

private:
    // Waits until the stream (or, with -1, nothing) has more, taking in the
    // reader's messages meanwhile. A reader that has stood still (written
    // nothing, neither run nor been ready to run) for the backstop's time is
    // stopped; one the machine gives little time is only slow.
    void Pumpe(int strom) {
        pollfd p[2];
        nfds_t n = 0;
        if (strom >= 0) p[n++] = {strom, POLLIN, 0};
        if (fehler_ >= 0) p[n++] = {fehler_, POLLIN, 0};
        const double rest = double(limits_.waitSeconds) - still_;
        if (rest <= 0)
            Abbrechen("stood still for " + std::to_string(limits_.waitSeconds) + " s: it neither ran nor wrote");
        // Looked at every second while nothing comes.
        const int ms = n == 0 ? 20 : static_cast<int>(std::min(rest * 1000.0 + 1.0, 1000.0));
        const auto t0 = Uhr::now();
        const int r = ::poll(p, n, ms);
        const double dauer = std::chrono::duration<double>(Uhr::now() - t0).count();
        if (r < 0 && errno != EINTR) Abbrechen("cannot be waited for");
        if (r > 0 || Arbeitet())
            still_ = 0;
        else
            still_ += dauer;
        if (fehler_ >= 0) NimmMeldungen();
    }

    // Whether the reader is at work: running or ready to run, or with
    // processor time used since the last look (a read from the disk takes
    // some). Not when the system does not tell.
    bool Arbeitet() {
        if (pid_ <= 0) return false;
        char name[64];
        std::snprintf(name, sizeof name, "/proc/%d/stat", static_cast<int>(pid_));
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        char b[1024];
        const ssize_t k = ::read(fd, b, sizeof b - 1);
        ::close(fd);
        if (k <= 0) return false;
        b[k] = '\0';
        // "pid (name) state ppid ...": the fields after the name's last ")";
        // the state first, the processor time in user and system mode 12th and 13th.
        const char* f = std::strrchr(b, ')');
        if (!f) return false;
        char zustand = 0;
        unsigned long long user = 0, system = 0;
        if (std::sscanf(f + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &zustand, &user,
                        &system) != 3)
            return false;
        const bool gerechnet = user + system != zeit_;
        zeit_ = user + system;
        return gerechnet || zustand == 'R';
    }

    void NimmMeldungen() {
        char puffer[16 * 1024];
        for (;;) {
            const ssize_t k = ::read(fehler_, puffer, sizeof puffer);
            if (k > 0) {
                meldungsbytes_ += static_cast<uint64_t>(k);
                if (meldungen_.size() < kBehalteneMeldungen)
                    meldungen_.append(puffer, std::min(static_cast<size_t>(k), kBehalteneMeldungen - meldungen_.size()));
                if (meldungsbytes_ > limits_.messages)
                    Abbrechen("wrote more than its limit of " + std::to_string(limits_.messages) +
                              " bytes of messages" + ErsteMeldung());
                continue;
            }
            if (k == 0) {
                ::close(fehler_);
                fehler_ = -1;
            } else if (errno != EAGAIN && errno != EINTR) {
                ::close(fehler_);
                fehler_ = -1;
            }
            return;
        }
    }

    std::string ErsteMeldung() const {
        const std::string z = meldungen_.substr(0, meldungen_.find('\n'));
        return z.empty() ? std::string() : kErsteMeldung + z.substr(0, 200) + "\")";
    }

    // After the stream's end: waits for the reader to end and raises unless
    // it ended with status 0.
    void Warte() {
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                Geerntet();
                while (fehler_ >= 0) Pumpe(-1);
                Pruefe(status, false);
                return;
            }
            if (r < 0 && errno != EINTR) {
                Geerntet();   // reaped by someone else: its end is not known
                Scheitert("the reader's end could not be learnt");
            }
            Pumpe(-1);
        }
    }

    void Pruefe(int status, bool getoetet) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        std::string grund;
        if (WIFEXITED(status)) {
            grund = "ended with status " + std::to_string(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            const int s = WTERMSIG(status);
            if (s == SIGXCPU || (s == SIGKILL && !getoetet))
                grund = "was stopped by its limit of " + std::to_string(limits_.cpuSeconds) + " s of processor time";
            else
                grund = "crashed (" + Signalname(s) + ")";
        } else {
            grund = "ended in an unknown way";
        }
        Scheitert("the reader of the file " + grund + ErsteMeldung());
    }

    // Stops the reader at once and raises the reason.
    [[noreturn]] void Abbrechen(const std::string& grund) {
        Beenden();
        Scheitert("the reader of the file " + grund);
    }

    void Beenden() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        Geerntet();
    }

    // The reader has ended: its number is no longer its.
    void Geerntet() {
        pid_ = -1;
        abbruch_.reset();
    }

    ReaderLimits limits_;
    pid_t pid_ = -1;
    std::unique_ptr<AbbruchLeser> abbruch_;   // stopped by an interrupted program's handler
    int aus_ = -1, fehler_ = -1;
    uint64_t ausgabe_ = 0, meldungsbytes_ = 0;
    double still_ = 0;               // seconds the reader has stood still
    unsigned long long zeit_ = 0;    // its processor time at the last look, in ticks
    std::string meldungen_;
};

// The source the conversion reads: the reader's stream, checked as it comes.
class BegrenzteQuelle : public JetQuelle {
public:
    BegrenzteQuelle(const std::string& programm, const std::string& datei, const ReaderLimits& l,
                    std::function<void(const std::string&)> meldungen)
        : meldungen_(std::move(meldungen)) {
        try {
            prozess_ = std::make_unique<Leserprozess>(programm, datei, l);
            strom_ = std::make_unique<StreamSource>([this](char* b, size_t n) { return prozess_->Lies(b, n); },
                                                    l.row ? l.row : kOhneGrenze);
        } catch (...) {
            Melde();
            throw;
        }
    }
    ~BegrenzteQuelle() override {
        strom_.reset();
        Melde();
    }
    std::string Format() const override { return strom_->Format(); }
    const std::vector<JetTabelle>& Tabellen() const override { return strom_->Tabellen(); }
    int64_t Zeilen(size_t t, const std::function<void(const std::vector<db::Variant>&)>& zeile) override {
        return strom_->Zeilen(t, zeile);
    }
    void Finish() override { strom_->Finish(); }

private:
    // The reader's messages, line by line, once (a reader that is stopped
    // while writing them leaves a piece of a line).
    void Melde() {
        if (!prozess_ || gemeldet_) return;
        gemeldet_ = true;
        const std::string m = prozess_->Meldungen();
        const uint64_t meldungsbytes = prozess_->MeldungsBytes();
        prozess_.reset();
        try {
            size_t zeilen = 0, pos = 0;
            while (pos < m.size() && zeilen < kMeldungszeilen) {
                size_t e = m.find('\n', pos);
                if (e == std::string::npos) e = m.size();
                if (e > pos) {
                    meldungen_(m.substr(pos, std::min<size_t>(e - pos, 500)));
                    ++zeilen;
                }
                pos = e + 1;
            }
            if (meldungsbytes > pos)
                meldungen_("... " + std::to_string(meldungsbytes - pos) + " more bytes of messages");
        } catch (...) {
        }
    }

    std::function<void(const std::string&)> meldungen_;
    std::unique_ptr<Leserprozess> prozess_;
    std::unique_ptr<StreamSource> strom_;
    bool gemeldet_ = false;
};

}  // namespace

std::string ReasonWithoutReaderWords(const std::string& grund) {
    const size_t p = grund.rfind(kErsteMeldung);
    return p != std::string::npos && grund.size() >= 2 && grund.compare(grund.size() - 2, 2, "\")") == 0
               ? grund.substr(0, p)
               : grund;
}

void TraceLine(const std::string& zeile) {
    trace::Trace& t = trace::Default();
    t.WriteLine(t.Prefix() + std::string(kQuelle) + ": " + zeile + "\r\n");
}

ReaderLimits LimitsFor(uint64_t groesse) {
    ReaderLimits l;
    const uint64_t mb = groesse / kMB + 1;
    // A good file is read at several MB a second; the floor leaves room for a
    // machine under load and a build with sanitizers.
    l.cpuSeconds = 10 + 2 * mb;
    // A reader reads a file of the machine's own: it waits for nothing but the disk.
    l.waitSeconds = 300;
    // libmdb and the reader hold a table's definition, one row and one value
    // at a time; a value is never larger than the file.
    l.addressSpace = 512 * kMB + 4 * groesse;
    // A stream is a few times the file (a bit of a Boolean becomes a byte).
    l.output = 64 * kMB + 16 * groesse;
    // A row of a good file holds at most about twice its share of the file
    // (compressed text in UTF-8); the conversion holds it whole, and the
    // engine twice more while it writes it: never more than the reader may
    // write or hold.
    l.row = std::min(l.output, l.addressSpace) / 4;
    // libmdb warns now and then; a stream of warnings is a reader in a loop.
    l.messages = 4 * kMB;
    return l;
}

std::vector<std::string> ReaderFolders() {
    const std::string eigen = Ordner(plat::CodeFile());
    std::vector<std::string> ordner;
    // From bin and from the library folder an installation's libexec folder
    // may be the same path: each folder is named once.
    const auto dazu = [&ordner](const std::string& o) {
        if (std::find(ordner.begin(), ordner.end(), o) == ordner.end()) ordner.push_back(o);
    };
    dazu(eigen);
    dazu(eigen + "/../bin");
#ifdef LODRIN_READER_FROM_BIN
    dazu(eigen + "/" LODRIN_READER_FROM_BIN);
#endif
#ifdef LODRIN_READER_FROM_LIB
    dazu(eigen + "/" LODRIN_READER_FROM_LIB);
#endif
    return ordner;
}

std::optional<std::string> FindReader() {
    for (const std::string& o : ReaderFolders()) {
        const std::string p = o + "/" + kLeserprogramm;
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return std::nullopt;
}

std::unique_ptr<JetQuelle> OeffneBegrenzt(const std::string& nativerPfad, const ReaderSetup& setup) {
    std::string programm = setup.program;
    if (programm.empty()) {
        const std::optional<std::string> gefunden = FindReader();
        if (!gefunden) {
            std::string wo;
            for (const std::string& o : ReaderFolders()) wo += (wo.empty() ? "" : ", ") + o;
            plat::Raise(plat::errFileNotFound, kQuelle,
                        std::string("the reader ") + kLeserprogramm + " is not installed (looked in " + wo + ")");
        }
        programm = *gefunden;
    }
    ReaderLimits l;
    if (setup.limits) {
        l = *setup.limits;
    } else {
        struct stat st {};
        if (::stat(nativerPfad.c_str(), &st) != 0) plat::Raise(db::errFileNotFound, kQuelle, "the file does not exist");
        l = LimitsFor(static_cast<uint64_t>(st.st_size));
    }
    return std::make_unique<BegrenzteQuelle>(programm, nativerPfad, l, setup.messages ? setup.messages : TraceLine);
}

}  // namespace dbconv
