#include "components/dbconv/BoundedReader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include "platform/files.h"
#include "platform/progenv.h"
#include "platform/rterror.h"
#include "trace/failsafe.h"

extern char** environ;

namespace dbconv {

namespace {

constexpr const char* kSource = "Kv4_1dbc.CAppDbConv";
constexpr uint64_t kMB = 1024 * 1024;
// Of the reader's standard error, this much is kept for the error trace.
constexpr size_t kKeptMessages = 16 * 1024;
constexpr size_t kMessageLines = 64;
// What the reader may hand on of the environment: the sanitizers' settings
// of a test build, and where its libraries lie. libmdb's own variables
// (debug output, search paths) stay out.
const char* const kPassedEnvironment[] = {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS=", "LD_LIBRARY_PATH="};

using SteadyClock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& reason) { plat::Raise(db::errUnrecognizedFormat, kSource, reason); }

// How a refusal quotes the reader's first message, at its end.
const std::string kFirstMessage = " (the first: \"";

std::string SignalName(int s) {
    const char* n = ::sigabbrev_np(s);
    return n ? std::string("SIG") + n : "signal " + std::to_string(s);
}

// The reader as a child process, its stream and standard error on pipes.
class ReaderProcess {
public:
    ReaderProcess(const std::string& program, const std::string& file, const ReaderLimits& l) : limits_(l) {
        int stream[2] = {-1, -1}, messages[2] = {-1, -1};
        if (::pipe2(stream, O_CLOEXEC) != 0 || ::pipe2(messages, O_CLOEXEC) != 0) {
            for (int fd : {stream[0], stream[1], messages[0], messages[1]})
                if (fd >= 0) ::close(fd);
            plat::Raise(plat::errOutOfMemory, kSource, "no pipe for the reader");
        }
        stream_ = stream[0];
        messages_ = messages[0];
        plat::ChildStart start;
        start.argv = {program, "--cpu", std::to_string(l.cpuSeconds), "--memory", std::to_string(l.addressSpace),
                      "--", file};
        // Its path as found, never looked for in PATH.
        start.searchPath = false;
        start.environment.emplace();
        for (char** e = environ; e && *e; ++e)
            for (const char* passed : kPassedEnvironment)
                if (std::strncmp(*e, passed, std::strlen(passed)) == 0) start.environment->emplace_back(*e);
        start.input = plat::kNoStream;
        start.output = stream[1];
        start.error = messages[1];
        // Signals as a fresh program has them, and a process group of its own,
        // so that Ctrl+C at the terminal reaches the program, not its reader.
        start.ownGroup = true;
        start.freshSignals = true;
        int failure = 0;
        pid_ = plat::SpawnChild(start, &failure);
        ::close(stream[1]);
        ::close(messages[1]);
        if (pid_ < 0) {
            pid_ = -1;
            ::close(stream_);   // no destructor runs for an object never made
            ::close(messages_);
            plat::Raise(db::errUnrecognizedFormat, kSource,
                        "the reader " + program + " cannot be started (" + std::strerror(failure) + ")");
        }
        abort_ = std::make_unique<AbbruchLeser>(pid_);
        ::fcntl(stream_, F_SETFL, O_NONBLOCK);
        ::fcntl(messages_, F_SETFL, O_NONBLOCK);
    }

    ~ReaderProcess() {
        if (pid_ > 0) Stop();
        if (stream_ >= 0) ::close(stream_);
        if (messages_ >= 0) ::close(messages_);
    }

    // Bytes of the stream; 0 at its end, once the reader has ended well.
    size_t Read(char* buffer, size_t n) {
        for (;;) {
            if (stream_ >= 0) {
                const ssize_t k = ::read(stream_, buffer, n);
                if (k > 0) {
                    written_ += static_cast<uint64_t>(k);
                    if (written_ > limits_.output)
                        Abort("wrote more than its limit of " + std::to_string(limits_.output) + " bytes");
                    return static_cast<size_t>(k);
                }
                if (k == 0) {
                    ::close(stream_);
                    stream_ = -1;
                } else if (errno != EAGAIN && errno != EINTR) {
                    Abort("cannot be read from");
                }
            }
            if (stream_ < 0) {
                if (pid_ > 0) AwaitEnd();
                return 0;
            }
            Pump(stream_);
        }
    }

    const std::string& Messages() const { return messageText_; }
    uint64_t MessageBytes() const { return messageBytes_; }

private:
    // Waits until the stream (or, with -1, nothing) has more, taking in the
    // reader's messages meanwhile. A reader that has stood still (written
    // nothing, neither run nor been ready to run) for the backstop's time is
    // stopped; one the machine gives little time is only slow.
    void Pump(int stream) {
        pollfd p[2];
        nfds_t n = 0;
        if (stream >= 0) p[n++] = {stream, POLLIN, 0};
        if (messages_ >= 0) p[n++] = {messages_, POLLIN, 0};
        const double left = double(limits_.waitSeconds) - idle_;
        if (left <= 0)
            Abort("stood still for " + std::to_string(limits_.waitSeconds) + " s: it neither ran nor wrote");
        // Looked at every second while nothing comes.
        const int ms = n == 0 ? 20 : static_cast<int>(std::min(left * 1000.0 + 1.0, 1000.0));
        const auto t0 = SteadyClock::now();
        const int r = ::poll(p, n, ms);
        const double took = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        if (r < 0 && errno != EINTR) Abort("cannot be waited for");
        if (r > 0 || Working())
            idle_ = 0;
        else
            idle_ += took;
        if (messages_ >= 0) TakeMessages();
    }

    // Whether the reader is at work: running or ready to run, or with
    // processor time used since the last look (a read from the disk takes
    // some). Not when the system does not tell.
    bool Working() {
        if (pid_ <= 0) return false;
        std::string b;
        try {
            b = plat::Files().ReadAll("/proc/" + std::to_string(pid_) + "/stat");
        } catch (const plat::RtError&) {
            return false;
        }
        // "pid (name) state ppid ...": the fields after the name's last ")";
        // the state first, the processor time in user and system mode 12th and 13th.
        const size_t f = b.rfind(')');
        if (f == std::string::npos) return false;
        char state = 0;
        unsigned long long user = 0, system = 0;
        if (std::sscanf(b.c_str() + f + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &state, &user,
                        &system) != 3)
            return false;
        const bool ran = user + system != ticks_;
        ticks_ = user + system;
        return ran || state == 'R';
    }

    void TakeMessages() {
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t k = ::read(messages_, buffer, sizeof buffer);
            if (k > 0) {
                messageBytes_ += static_cast<uint64_t>(k);
                if (messageText_.size() < kKeptMessages)
                    messageText_.append(buffer,
                                          std::min(static_cast<size_t>(k), kKeptMessages - messageText_.size()));
                if (messageBytes_ > limits_.messages)
                    Abort("wrote more than its limit of " + std::to_string(limits_.messages) + " bytes of messages" +
                          FirstMessage());
                continue;
            }
            if (k == 0) {
                ::close(messages_);
                messages_ = -1;
            } else if (errno != EAGAIN && errno != EINTR) {
                ::close(messages_);
                messages_ = -1;
            }
            return;
        }
    }

    std::string FirstMessage() const {
        const std::string line = messageText_.substr(0, messageText_.find('\n'));
        return line.empty() ? std::string() : kFirstMessage + line.substr(0, 200) + "\")";
    }

    // After the stream's end: waits for the reader to end and raises unless
    // it ended with status 0.
    void AwaitEnd() {
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                Reaped();
                while (messages_ >= 0) Pump(-1);
                CheckEnd(status, false);
                return;
            }
            if (r < 0 && errno != EINTR) {
                Reaped();   // reaped by someone else: its end is not known
                Fail("the reader's end could not be learnt");
            }
            Pump(-1);
        }
    }

    void CheckEnd(int status, bool stopped) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        std::string reason;
        if (WIFEXITED(status)) {
            reason = "ended with status " + std::to_string(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            const int s = WTERMSIG(status);
            if (s == SIGXCPU || (s == SIGKILL && !stopped))
                reason = "was stopped by its limit of " + std::to_string(limits_.cpuSeconds) + " s of processor time";
            else
                reason = "crashed (" + SignalName(s) + ")";
        } else {
            reason = "ended in an unknown way";
        }
        Fail("the reader of the file " + reason + FirstMessage());
    }

    // Stops the reader at once and raises the reason.
    [[noreturn]] void Abort(const std::string& reason) {
        Stop();
        Fail("the reader of the file " + reason);
    }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        Reaped();
    }

    // The reader has ended: its number is no longer its.
    void Reaped() {
        pid_ = -1;
        abort_.reset();
    }

    ReaderLimits limits_;
    pid_t pid_ = -1;
    std::unique_ptr<AbbruchLeser> abort_;   // stopped by an interrupted program's handler
    int stream_ = -1, messages_ = -1;
    uint64_t written_ = 0, messageBytes_ = 0;
    double idle_ = 0;                // seconds the reader has stood still
    unsigned long long ticks_ = 0;   // its processor time at the last look, in ticks
    std::string messageText_;
};

// The source the conversion reads: the reader's stream, checked as it comes.
class BoundedSource : public JetQuelle {
public:
    BoundedSource(const std::string& program, const std::string& file, const ReaderLimits& l,
                  std::function<void(const std::string&)> messages)
        : messages_(std::move(messages)) {
        try {
            process_ = std::make_unique<ReaderProcess>(program, file, l);
            stream_ = std::make_unique<StreamSource>([this](char* b, size_t n) { return process_->Read(b, n); },
                                                     l.row ? l.row : kOhneGrenze);
        } catch (...) {
            PassOnMessages();
            throw;
        }
    }
    ~BoundedSource() override {
        stream_.reset();
        PassOnMessages();
    }
    std::string Format() const override { return stream_->Format(); }
    const std::vector<JetTabelle>& Tabellen() const override { return stream_->Tabellen(); }
    int64_t Zeilen(size_t t, const std::function<void(const std::vector<db::Variant>&)>& row) override {
        return stream_->Zeilen(t, row);
    }
    void Finish() override { stream_->Finish(); }

private:
    // The reader's messages, line by line, once (a reader that is stopped
    // while writing them leaves a piece of a line).
    void PassOnMessages() {
        if (!process_ || passedOn_) return;
        passedOn_ = true;
        const std::string m = process_->Messages();
        const uint64_t messageBytes = process_->MessageBytes();
        process_.reset();
        try {
            size_t lines = 0, pos = 0;
            while (pos < m.size() && lines < kMessageLines) {
                size_t e = m.find('\n', pos);
                if (e == std::string::npos) e = m.size();
                if (e > pos) {
                    messages_(m.substr(pos, std::min<size_t>(e - pos, 500)));
                    ++lines;
                }
                pos = e + 1;
            }
            if (messageBytes > pos) messages_("... " + std::to_string(messageBytes - pos) + " more bytes of messages");
        } catch (...) {
        }
    }

    std::function<void(const std::string&)> messages_;
    std::unique_ptr<ReaderProcess> process_;
    std::unique_ptr<StreamSource> stream_;
    bool passedOn_ = false;
};

}  // namespace

std::string ReasonWithoutReaderWords(const std::string& reason) {
    const size_t p = reason.rfind(kFirstMessage);
    return p != std::string::npos && reason.size() >= 2 && reason.compare(reason.size() - 2, 2, "\")") == 0
               ? reason.substr(0, p)
               : reason;
}

void TraceLine(const std::string& line) {
    trace::Trace& t = trace::Default();
    t.WriteLine(t.Prefix() + std::string(kSource) + ": " + line + "\r\n");
}

ReaderLimits LimitsFor(uint64_t size) {
    ReaderLimits l;
    const uint64_t mb = size / kMB + 1;
    // A good file is read at several MB a second; the floor leaves room for a
    // machine under load and a build with sanitizers.
    l.cpuSeconds = 10 + 2 * mb;
    // A reader reads a file of the machine's own: it waits for nothing but the disk.
    l.waitSeconds = 300;
    // libmdb and the reader hold a table's definition, one row and one value
    // at a time; a value is never larger than the file.
    l.addressSpace = 512 * kMB + 4 * size;
    // A stream is a few times the file (a bit of a Boolean becomes a byte).
    l.output = 64 * kMB + 16 * size;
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
    // From bin and from the library folder an installation's libexec folder
    // may be the same path: each folder is named once.
    return plat::FoldersBesideCode({
        "../bin",
#ifdef LODRIN_READER_FROM_BIN
        LODRIN_READER_FROM_BIN,
#endif
#ifdef LODRIN_READER_FROM_LIB
        LODRIN_READER_FROM_LIB,
#endif
    });
}

std::optional<std::string> FindReader() { return plat::FindInFolders(ReaderFolders(), kReaderProgram, true); }

std::unique_ptr<JetQuelle> OpenBounded(const std::string& nativePath, const ReaderSetup& setup) {
    std::string program = setup.program;
    if (program.empty()) {
        const std::optional<std::string> found = FindReader();
        if (!found) {
            std::string where;
            for (const std::string& f : ReaderFolders()) where += (where.empty() ? "" : ", ") + f;
            plat::Raise(plat::errFileNotFound, kSource,
                        std::string("the reader ") + kReaderProgram + " is not installed (looked in " + where + ")");
        }
        program = *found;
    }
    ReaderLimits l;
    if (setup.limits) {
        l = *setup.limits;
    } else {
        std::optional<plat::FileStatus> st;
        try {
            st = plat::Files().Status(nativePath);
        } catch (const plat::RtError&) {
        }
        if (!st) plat::Raise(db::errFileNotFound, kSource, "the file does not exist");
        l = LimitsFor(static_cast<uint64_t>(st->size));
    }
    return std::make_unique<BoundedSource>(program, nativePath, l, setup.messages ? setup.messages : TraceLine);
}

}  // namespace dbconv
