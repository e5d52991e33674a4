/*
 * Listens for the error trace on a Unix socket in a private folder and keeps the lines it sends.
 * Start makes the folder, the socket and a stop pipe, points XDG_RUNTIME_DIR at the folder and
 * runs Serve in a thread. Serve takes one link at a time, reads framed messages, keeps each line
 * under the mutex that Lines also takes, and answers each frame it reads whole with a zero. Stop,
 * run by the destructor and by Start's failures after the folder exists, wakes Serve through the
 * pipe, joins it and removes the socket and folder.
 */
#include "trace_monitor.h"

#include "platform/threads.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The frames of the trace's monitor link: u32 message, i32 parameter, u32
// length and the text (Windows-1252), little-endian; each answered with an
// i32. A message 0x000C carries a line.
constexpr uint32_t kLine = 0x000C;
// A frame claiming more text than this ends the link instead of being allocated.
constexpr uint32_t kLongestLine = 1u << 20;

uint32_t Le32(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Reads n bytes, or gives up when the trace closed the link or the monitor stops.
bool ReadAll(int fd, int stop, void* into, size_t n) {
    auto* p = static_cast<unsigned char*>(into);
    size_t got = 0;
    while (got < n) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A byte on the stop pipe ends a wait even on a link that never sends again.
        if (fds[1].revents) return false;
        const ssize_t r = ::recv(fd, p + got, n - got, 0);
        if (r < 0 && errno == EINTR) continue;
        // Zero bytes means the trace closed the link.
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

}  // namespace

TraceMonitor::~TraceMonitor() { Stop(); }

bool TraceMonitor::Start() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/lodrin4-typelib-XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;  // a folder of its owner only (0700)
    folder_ = pattern;
    socket_ = folder_ + "/lodrin4-failsafe.sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The >= leaves room for the terminating zero that the memcpy below copies.
    if (socket_.size() >= sizeof addr.sun_path || ::pipe(stop_) != 0) {
        Stop();
        return false;
    }
    std::memcpy(addr.sun_path, socket_.c_str(), socket_.size() + 1);
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 4) != 0) {
        Stop();
        return false;
    }
    ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    // The thread starts after listen, so a trace that connects before Serve runs waits in the
    // backlog.
    thread_ = plat::StartThread([this] { Serve(); });
    return true;
}

void TraceMonitor::Serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        const int link = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (link < 0) continue;
        for (;;) {
            unsigned char head[12];
            if (!ReadAll(link, stop_[0], head, sizeof head)) break;
            const uint32_t length = Le32(head + 8);
            // Bytes 4 to 7, the parameter, are not used.
            if (length > kLongestLine) break;
            std::string text(length, '\0');
            if (length > 0 && !ReadAll(link, stop_[0], text.data(), length)) break;
            if (Le32(head) == kLine) {
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(text);
            }
            const unsigned char goOn[4] = {0, 0, 0, 0};
            // MSG_NOSIGNAL makes a link the trace has closed a failed send rather than a SIGPIPE.
            if (::send(link, goOn, sizeof goOn, MSG_NOSIGNAL) != sizeof goOn) break;
        }
        ::close(link);
    }
}

std::vector<std::string> TraceMonitor::Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void TraceMonitor::Stop() {
    if (thread_.joinable()) {
        const char c = 0;
        while (::write(stop_[1], &c, 1) < 0 && errno == EINTR) {
        }
        thread_.join();
    }
    // Each descriptor and name is reset, so a second call, such as the destructor after a failed
    // Start, closes and removes nothing again.
    for (int* fd : {&listener_, &stop_[0], &stop_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (!socket_.empty()) ::unlink(socket_.c_str());
    // rmdir only succeeds on an empty folder, hence the socket is unlinked first.
    if (!folder_.empty()) ::rmdir(folder_.c_str());
    socket_.clear();
    folder_.clear();
}
