// The monitor link: a Unix socket in the user's private runtime folder,
// accepted only from a listener of the same user.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "trace_test_util.h"

using namespace trace_test;

namespace {

// One message as the trace sends it over the socket: a message id, a wParam and a text payload.
struct Frame {
    uint32_t message;
    int32_t wParam;
    std::string text;
};

// read may return fewer bytes than asked for, so this loops until n bytes have arrived. It returns
// false on end of stream or error, and the caller then stops serving.
bool ReadAll(int fd, void* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, static_cast<char*>(buf) + got, n - got);
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

// The top byte is widened to uint32_t before the shift by 24, so the int promotion of the other
// bytes cannot overflow into the sign.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// This only binds; the caller calls listen. Another test relies on that order because the
// listener's credentials are taken at listen time. It returns -1 when bind fails, for example when
// the path is already bound. The zeroed sockaddr keeps sun_path NUL-terminated.
int Listen(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A monitor program of this user: records frames, answers from a script.
class FakeMonitor {
public:
    explicit FakeMonitor(const std::string& path) {
        fd_ = Listen(path);
        ::listen(fd_, 1);
        // The thread serves one connection, started after listen so the trace can connect at once.
        thread_ = std::thread([this] { Run(); });
    }
    ~FakeMonitor() {
        ::shutdown(fd_, SHUT_RDWR);
        int c = client_.load();
        if (c >= 0) ::shutdown(c, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> l(m_);
        return frames_;
    }
    std::vector<int32_t> replies;  // consumed front to back, then 0

private:
    // Each frame is a 12-byte little-endian header (message, wParam, text length) followed by the
    // text. Each frame is answered with a 4-byte little-endian reply, taken from replies in order,
    // or 0 once they are used up.
    void Run() {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        client_ = c;
        for (;;) {
            unsigned char head[12];
            if (!ReadAll(c, head, 12)) break;
            Frame f{Le32(head), int32_t(Le32(head + 4)), std::string(Le32(head + 8), '\0')};
            if (!f.text.empty() && !ReadAll(c, f.text.data(), f.text.size())) break;
            int32_t reply = 0;
            {
                // The lock guards frames_ and next_ against Frames() called from the test thread.
                std::lock_guard<std::mutex> l(m_);
                frames_.push_back(f);
                if (next_ < replies.size()) reply = replies[next_++];
            }
            unsigned char out[4] = {uint8_t(reply), uint8_t(reply >> 8), uint8_t(reply >> 16), uint8_t(reply >> 24)};
            if (::write(c, out, 4) != 4) break;
        }
        client_ = -1;
        ::close(c);
    }
    int fd_ = -1;
    // This is atomic because the destructor reads it on the test thread while Run sets it.
    std::atomic<int> client_{-1};
    std::thread thread_;
    std::mutex m_;
    std::vector<Frame> frames_;
    size_t next_ = 0;
};

class Monitor : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        ::chmod(runtime.path().c_str(), 0700);
        monitor = nullptr;  // the real socket link
    }
    TempFolder runtime;
};

}  // namespace

// The path is empty when the variable is unset or relative, or when the folder is open to others;
// 0755 fails where 0700 passes.
TEST_F(Monitor, SocketPathNeedsPrivateRuntimeFolder) {
    {
        ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(trace::MonitorSocketPath(), "");
    }
    {
        ScopedEnv env("XDG_RUNTIME_DIR", std::string("relative/dir"));
        EXPECT_EQ(trace::MonitorSocketPath(), "");
    }
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    EXPECT_EQ(trace::MonitorSocketPath(), runtime.path() + "/lodrin4-failsafe.sock");
    ::chmod(runtime.path().c_str(), 0755);
    EXPECT_EQ(trace::MonitorSocketPath(), "");
}

TEST_F(Monitor, NoMonitorWithoutRuntimeFolder) {
    ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    Wire();
    trace::fsPUSH("CTest", "Sub A");
    trace::fsPOP("CTest", "Sub A");
    EXPECT_FALSE(trace::Default().MonitorOn());
    // With no monitor and no settings file nothing is active, so not even the record counter
    // moves.
    EXPECT_EQ(trace::Default().RecordCount(), 0);
}

TEST_F(Monitor, LinesGoToTheMonitorOfTheSameUser) {
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    FakeMonitor fake(trace::MonitorSocketPath());
    Wire();
    trace::fsPUSH("CTest", "Sub A");
    trace::fsPOP("CTest", "Sub A");
    EXPECT_TRUE(trace::Default().MonitorOn());
    const auto frames = fake.Frames();
    // Three frames arrive: the start line, the entry and the exit, all sent as set-text messages.
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& f : frames) EXPECT_EQ(f.message, trace::kMsgSetText);
    EXPECT_EQ(frames[0].text,
              "[Lodrin4] 12-14-2026 10:20:30 - start FailSafe client v5.2 (Linux port) data capture\r\n");
    // Without a settings file: no arguments, no resources, memory or user parts.
    EXPECT_EQ(frames[1].text, "[Lodrin4] [00001] [00000.000] ->CTest : Sub A\r\n");
    // wParam carries the text's length in bytes.
    EXPECT_EQ(frames[1].wParam, int32_t(frames[1].text.size()));
    EXPECT_EQ(frames[2].text, "[Lodrin4] [00002] [00000.000] <-CTest : Sub A\r\n");
    // The monitor alone writes no file.
    EXPECT_TRUE(Listing(prog.path()).empty());
}

TEST_F(Monitor, PauseReplyDisablesFormsUntilMonitorLetsGo) {
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    FakeMonitor fake(trace::MonitorSocketPath());
    // Start line: pause; poll 1: busy; poll 2: 0 (go on polling); poll 1: 0 (stop).
    fake.replies = {128, 1, 0, 0};
    std::vector<bool> forms;
    Wire();
    // Re-wire with the forms hook.
    auto svc = trace::Default().GetServices();
    svc.enableForms = [&](bool on) { forms.push_back(on); };
    trace::ResetDefault(svc);
    trace::Default().Start();
    const auto frames = fake.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].message, trace::kMsgPause);
    EXPECT_EQ(frames[1].wParam, 1);
    EXPECT_EQ(frames[2].wParam, 2);
    EXPECT_EQ(frames[3].wParam, 1);
    // The forms are switched off once when the pause begins and on once when the monitor lets go.
    EXPECT_EQ(forms, (std::vector<bool>{false, true}));
    EXPECT_EQ(ui->doEventsCount, 1);
}

TEST_F(Monitor, ListenerOfAnotherUserIsRefused) {
    // Running a listener as another user needs setuid, so the test is skipped unless it runs as
    // root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path());
    const std::string path = trace::MonitorSocketPath();
    int fd = Listen(path);
    ASSERT_GE(fd, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The listener's credentials are taken when it starts listening.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::listen(fd, 1);
        (void)!::write(ready[1], "x", 1);
        int c = ::accept(fd, nullptr, nullptr);
        if (c >= 0) ::close(c);
        ::_exit(0);
    }
    char b;
    // Waiting for the byte makes sure the listener is up before the link looks for it.
    ASSERT_EQ(::read(ready[0], &b, 1), 1);
    auto link = trace::MakeSocketMonitor();
    // The listener belongs to another user, so Find fails and Send gives 0.
    EXPECT_FALSE(link->Find());
    EXPECT_EQ(link->Send(trace::kMsgSetText, 1, "x"), 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(fd);
    ::close(ready[0]);
    ::close(ready[1]);
}
