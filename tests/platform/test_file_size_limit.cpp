// A write past the file-size limit (ulimit -f) with SIGXFSZ ignored, as both
// programs run: the file layer reports it as a full disk (61) and leaves no
// partial or temporary file. Each case runs in a child process, which alone
// gets the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/files.h"
#include "platform/rterror.h"
#include "support/test_files.h"

namespace {

// The error number the call raised in a child under a limit of `grenze`
// bytes per file (0 when it raised none, -1 when the child did not end normally).
int32_t FehlerUnterGrenze(rlim_t grenze, const std::function<void()>& aufruf) {
    int rohr[2];
    if (::pipe(rohr) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(rohr[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit r {grenze, grenze};
        int32_t nummer = -2;
        if (::setrlimit(RLIMIT_FSIZE, &r) == 0) {
            try {
                aufruf();
                nummer = 0;
            } catch (const plat::RtError& e) {
                nummer = e.number;
            } catch (...) {
                nummer = -3;
            }
        }
        (void)!::write(rohr[1], &nummer, sizeof nummer);
        ::_exit(0);
    }
    ::close(rohr[1]);
    int32_t nummer = -1;
    if (::read(rohr[0], &nummer, sizeof nummer) != static_cast<ssize_t>(sizeof nummer)) nummer = -1;
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? nummer : -1;
}

TEST(FileSizeLimit, TheFileLayerReportsADiskFullAndLeavesNothing) {
    testutil::TempFolder tmp;
    testutil::WriteBytes(tmp / "quelle.bin", std::string(20000, 'q'));
    const struct {
        const char* was;
        std::function<void()> aufruf;
    } cases[] = {
        {"written at once", [&] { plat::Files().WriteAtomic(tmp / "ziel.bin", std::string(20000, 'x')); }},
        {"written in pieces",
         [&] {
             auto w = plat::Files().CreateAtomic(tmp / "ziel.bin");
             for (int i = 0; i < 20; ++i) w->Write(std::string(1000, 'y').data(), 1000);
             w->Commit();
         }},
        {"copied", [&] { plat::Files().Copy(tmp / "quelle.bin", tmp / "ziel.bin"); }},
        {"a new file", [&] {
             auto w = plat::Files().CreateNew(tmp / "neu.bin");
             w->Write(std::string(20000, 'z').data(), 20000);
             w->Commit();
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FehlerUnterGrenze(4096, c.aufruf), plat::errDiskFull) << c.was;
        EXPECT_EQ(testutil::Listing(tmp.path()), std::vector<std::string>{"quelle.bin"}) << c.was;
    }
}

}  // namespace
