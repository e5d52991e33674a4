// The monitor link as a Unix socket in the user's private runtime folder, and
// the memory facts of the trace records.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/step.h"
#include "trace/failsafe.h"

namespace trace {

namespace {

// Holds one connected stream socket in fd_, or -1 when there is none. Find drops any earlier
// connection before it tries again, and Send answers 0 without a connection. After a failed write
// or read the trace therefore gets 0 replies until Find succeeds again.
class SocketMonitor : public MonitorLink {
public:
    ~SocketMonitor() override { Close(); }

    bool Find() override {
        Close();
        const std::string path = MonitorSocketPath();
        if (path.empty()) return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path must also hold the terminating NUL, which the memcpy copies with size() + 1. A
        // path exactly as long as sun_path is refused.
        if (path.size() >= sizeof addr.sun_path) return false;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        // SOCK_CLOEXEC keeps the descriptor out of programs the process later starts with exec.
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return false;
        }
        // Only a monitor run by this same user may read the trace.
        ucred cred{};
        socklen_t len = sizeof cred;
        // SO_PEERCRED gives the listener's credentials as of the connect. The len check rejects a
        // short answer. A listener under a different effective user id is refused and its socket
        // closed, so fd_ stays -1.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred ||
            cred.uid != ::geteuid()) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        return true;
    }

    // Each frame holds message, wParam and the text length as four little-endian bytes each, then
    // the text bytes unchanged. For example, kMsgSetText with a 3-byte line starts 0C 00 00 00,
    // then the wParam bytes, then 03 00 00 00. The call then blocks until exactly four reply bytes
    // have arrived.
    int32_t Send(uint32_t message, int32_t wParam, const std::string& ansiText) override {
        if (fd_ < 0) return 0;
        std::string frame;
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) frame += char((v >> (8 * i)) & 0xFF);
        };
        put32(message);
        put32(uint32_t(wParam));
        put32(uint32_t(ansiText.size()));
        frame += ansiText;
        size_t done = 0;
        while (done < frame.size()) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. The loop
            // retries after EINTR and goes on after partial writes until the whole frame is sent.
            ssize_t w = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                Close();
                return 0;
            }
            done += size_t(w);
        }
        unsigned char reply[4];
        size_t got = 0;
        while (got < 4) {
            ssize_t r = ::recv(fd_, reply + got, 4 - got, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                Close();  // the monitor has gone away: it answers 0 from now on
                return 0;
            }
            got += size_t(r);
        }
        // The reply is assembled little-endian and then read as signed, so the bytes FF FF FF FF
        // give -1 and 80 00 00 00 gives kReplyPause.
        return int32_t(uint32_t(reply[0]) | uint32_t(reply[1]) << 8 | uint32_t(reply[2]) << 16 |
                       uint32_t(reply[3]) << 24);
    }

private:
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
};

// Returns the number after "key:" on the first line that begins with the key followed at once by a
// colon, so "VmSize" cannot match a longer name. strtoull skips the blanks and stops before " kB".
// Gives 0 when the key is absent or the text is empty.
uint64_t MeminfoKb(const std::string& text, const char* key) {
    std::istringstream in(text);
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::strtoull(line.c_str() + n + 1, nullptr, 10);
    }
    return 0;
}

// A file that cannot be opened yields empty text, and every value parsed from it then falls to 0.
std::string ReadText(const char* path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

std::string MonitorSocketPath() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    // An unset or relative XDG_RUNTIME_DIR means no monitor path.
    if (!dir || dir[0] != '/') return std::string();
    std::optional<plat::FileStatus> st;
    plat::Step([&] { st = plat::Files().Status(dir); });
    // The folder must be a directory owned by the effective user with no group or other permission
    // bits: mode 0700 passes, 0750 fails.
    if (!st || st->kind != plat::FileStatus::Kind::Directory || st->owner != ::geteuid() || (st->mode & 077) != 0)
        return std::string();
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d + "/lodrin4-failsafe.sock";
}

std::shared_ptr<MonitorLink> MakeSocketMonitor() { return std::make_shared<SocketMonitor>(); }

// /proc/meminfo states kB, hence the multiplications by 1024. MemFree stands in when MemAvailable
// is absent or zero. For example, total 8000000 and available 2000000 give loadPercent 75. The min
// keeps the subtraction from wrapping if the available figure exceeds the total.
MemoryStatus LinuxMemoryStatus() {
    MemoryStatus m;
    const std::string info = ReadText("/proc/meminfo");
    uint64_t total = MeminfoKb(info, "MemTotal");
    uint64_t avail = MeminfoKb(info, "MemAvailable");
    if (avail == 0) avail = MeminfoKb(info, "MemFree");
    m.totalPhys = total * 1024;
    m.availPhys = avail * 1024;
    if (total > 0) m.loadPercent = uint32_t(((total - std::min(avail, total)) * 100) / total);
    // The process's address space: its limit, else the user space of a
    // 47-bit address layout (64-bit) or 3 GiB (32-bit).
    struct rlimit rl {};
    // A finite RLIMIT_AS soft limit is the address space the process may use.
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        m.totalVirtual = uint64_t(rl.rlim_cur);
    else
        m.totalVirtual = sizeof(void*) >= 8 ? (uint64_t(1) << 47) : (uint64_t(3) << 30);
    const std::string status = ReadText("/proc/self/status");
    // VmSize is the process's current virtual size. The available figure is clamped at 0 when the
    // size exceeds the assumed total.
    uint64_t used = MeminfoKb(status, "VmSize") * 1024;
    m.availVirtual = m.totalVirtual > used ? m.totalVirtual - used : 0;
    return m;
}

}  // namespace trace
