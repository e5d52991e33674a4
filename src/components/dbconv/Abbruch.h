// What a conversion has made beside a file while it runs: the new database
// under its temporary name (with the companions the engine may keep beside
// it) and the reader it started. A program that converts removes them when it
// is interrupted (Ctrl+C) or told to end, before it ends as the signal says:
//
//   int main(...) {
//       dbconv::BeiAbbruchAufraeumen();   // SIGINT, SIGTERM, SIGHUP
//       ...
//   }
//
// The conversion announces what it makes for as long as it is not in place
// (AbbruchDatei, AbbruchLeser), and holds the signals back while it puts the
// new file in place of the original (SignaleAufgeschoben), so that a file is
// never left without its name. Without the handlers (Lodrin4, which takes
// Ctrl+C as Esc) the announcements cost nothing, and what a run killed leaves
// is removed by the next run's sweep: the temporary name has the file
// layer's form, and the file is locked while it is written.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <string>

namespace dbconv {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, each where it is not
// ignored (a program started with a signal ignored keeps ignoring it).
void BeiAbbruchAufraeumen();

// A file the handler removes (with its "-journal", "-wal" and "-shm") while
// the object lives: announced before it is made.
class AbbruchDatei {
public:
    explicit AbbruchDatei(const std::string& nativerPfad);
    ~AbbruchDatei();
    AbbruchDatei(const AbbruchDatei&) = delete;
    AbbruchDatei& operator=(const AbbruchDatei&) = delete;

private:
    int platz_;
};

// A reader (a process group of its own) the handler stops while the object lives.
class AbbruchLeser {
public:
    explicit AbbruchLeser(pid_t pid);
    ~AbbruchLeser();
    AbbruchLeser(const AbbruchLeser&) = delete;
    AbbruchLeser& operator=(const AbbruchLeser&) = delete;

private:
    int platz_;
};

// The signals that end the program wait while the object lives.
class SignaleAufgeschoben {
public:
    SignaleAufgeschoben();
    ~SignaleAufgeschoben();
    SignaleAufgeschoben(const SignaleAufgeschoben&) = delete;
    SignaleAufgeschoben& operator=(const SignaleAufgeschoben&) = delete;

private:
    sigset_t vorher_;   // the signal mask before
};

}  // namespace dbconv
