/*
 * Removes announced files and kills announced reader processes when SIGINT, SIGTERM or SIGHUP
 * arrives, then lets the signal end the program as it would have. AbbruchDatei and AbbruchLeser
 * each hold a place in a fixed table of sixteen for their lifetime, and the handler that
 * BeiAbbruchAufraeumen installs walks that table. SignaleAufgeschoben blocks the three signals for
 * a scope and restores the previous mask after it.
 */
#include "components/dbconv/Abbruch.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace dbconv {

namespace {

const int kSignale[] = {SIGINT, SIGTERM, SIGHUP};

// The announcements, in places the handler reads without a lock: a place is
// taken (kBelegt), filled, then marked as what it holds.
enum Art : int { kFrei, kBelegt, kDatei, kLeser };
constexpr size_t kPlaetze = 16;
constexpr size_t kPfadlaenge = 4096;
constexpr const char* kBegleiter[] = {"-journal", "-wal", "-shm"};

struct Platz {
    std::atomic<int> art{kFrei};
    pid_t pid = 0;
    // The 16 extra bytes hold the longest companion ending, "-journal" (8 characters), and its
    // terminating zero.
    char pfad[kPfadlaenge + 16] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the places");

Platz gPlaetze[kPlaetze];

int Belege() {
    for (size_t i = 0; i < kPlaetze; ++i) {
        int frei = kFrei;
        // The compare-exchange lets only one thread take a free place; with all 16 taken the
        // answer is -1.
        if (gPlaetze[i].art.compare_exchange_strong(frei, kBelegt)) return static_cast<int>(i);
    }
    return -1;   // more than a conversion has at once: not announced
}

void Gib(int platz) {
    if (platz >= 0) gPlaetze[platz].art.store(kFrei);
}

// Only what a signal handler may call.
void Entferne(const char* pfad) {
    ::unlink(pfad);
    char name[kPfadlaenge + 16];
    size_t n = 0;
    while (pfad[n] && n < kPfadlaenge) {
        name[n] = pfad[n];
        ++n;
    }
    for (const char* endung : kBegleiter) {
        size_t k = 0;
        while (endung[k]) {
            name[n + k] = endung[k];
            ++k;
        }
        name[n + k] = '\0';
        ::unlink(name);
    }
}

extern "C" void BeimAbbruch(int signal) {
    for (Platz& p : gPlaetze) {
        const int art = p.art.load();
        // A place still kBelegt is skipped, because its path or pid may be half written.
        if (art == kLeser) {
            ::kill(-p.pid, SIGKILL);
            ::kill(p.pid, SIGKILL);
        } else if (art == kDatei) {
            Entferne(p.pfad);
        }
    }
    // Ends as the signal ends a program: a calling shell sees it (130 for Ctrl+C).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void BeiAbbruchAufraeumen() {
    struct sigaction sa {};
    sa.sa_handler = BeimAbbruch;
    sigemptyset(&sa.sa_mask);
    // Blocking all three signals while the handler runs keeps a second signal from interrupting
    // the cleanup.
    for (int s : kSignale) sigaddset(&sa.sa_mask, s);
    for (int s : kSignale) {
        struct sigaction jetzt {};
        // A signal that is already ignored stays ignored.
        if (::sigaction(s, nullptr, &jetzt) == 0 && jetzt.sa_handler == SIG_IGN) continue;
        ::sigaction(s, &sa, nullptr);
    }
}

AbbruchDatei::AbbruchDatei(const std::string& nativerPfad) : platz_(-1) {
    if (nativerPfad.size() >= kPfadlaenge) return;
    platz_ = Belege();
    if (platz_ < 0) return;
    std::memcpy(gPlaetze[platz_].pfad, nativerPfad.c_str(), nativerPfad.size() + 1);
    // The kind is stored only after the whole path is copied, so the handler never reads a partial
    // path.
    gPlaetze[platz_].art.store(kDatei);
}

AbbruchDatei::~AbbruchDatei() { Gib(platz_); }

// With a pid of 0, kill(-pid) would reach this program's own process group.
AbbruchLeser::AbbruchLeser(pid_t pid) : platz_(pid > 0 ? Belege() : -1) {
    if (platz_ < 0) return;
    gPlaetze[platz_].pid = pid;
    gPlaetze[platz_].art.store(kLeser);
}

AbbruchLeser::~AbbruchLeser() { Gib(platz_); }

SignaleAufgeschoben::SignaleAufgeschoben() {
    sigset_t halten;
    sigemptyset(&halten);
    for (int s : kSignale) sigaddset(&halten, s);
    ::pthread_sigmask(SIG_BLOCK, &halten, &vorher_);
}

SignaleAufgeschoben::~SignaleAufgeschoben() {
    ::pthread_sigmask(SIG_SETMASK, &vorher_, nullptr);
}

}  // namespace dbconv
