// ORVALIS under a limit on the size of the files it writes (ulimit -f): the
// error file that does not fit fails as on a full disk. The program is not
// killed; it ends with 2 (the error file could not be written) and leaves no
// file, temporary or partial, in the error file's folder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orvalis_programm.h"
#include "orvalis_test.h"

using namespace orvalis_test;

namespace {

struct Ende {
    int status = -1;   // exit status when it exited
    int signal = 0;    // the signal that ended it, if one did
};

Ende UnterGrenze(const std::vector<std::string>& argumente, rlim_t grenze) {
    std::vector<std::string> a{Programm()};
    a.insert(a.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int leer = ::open("/dev/null", O_RDWR);
        const struct rlimit r {grenze, grenze};
        if (leer < 0 || ::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(126);
        ::dup2(leer, 0);
        ::dup2(leer, 1);
        ::dup2(leer, 2);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Ende e;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) e.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    }
    return e;
}

TEST(Dateigroessengrenze, DieFehlerdateiScheitertWieAufVollerPlatte) {
    ASSERT_TRUE(fs::exists(Programm())) << "build the ORVALIS target first: " << Programm();
    TempFolder tmp;
    const std::string datei = tmp / "x.01s", kat = tmp / "kat", aus = tmp / "aus";
    WriteBytes(datei, "A");
    fs::create_directories(kat);
    fs::create_directories(aus);
    const std::vector<std::string> argumente{"file=" + datei, "dialog=de-", "errorfile=" + aus + "/fehler.xml",
                                             "catalog=" + kat};
    // Without the limit the error file of this run is written, and it is larger than the limit below.
    ASSERT_EQ(UnterGrenze(argumente, RLIM_INFINITY).status, 0);
    ASSERT_GT(fs::file_size(aus + "/fehler.xml"), 200u);
    fs::remove(aus + "/fehler.xml");

    const Ende e = UnterGrenze(argumente, 200);
    EXPECT_EQ(e.signal, 0);
    EXPECT_EQ(e.status, 2);
    EXPECT_EQ(testutil::Listing(aus, true), std::vector<std::string>{});
}

}  // namespace
