// Runs a program and writes the most memory it held at once (in KiB) to a
// file: peak_memory FILE PROGRAM [ARGUMENT...]. Exits with the program's
// exit status.
//
// A test that measures a program it starts itself cannot ask the system
// directly: a child made by fork counts the memory of the (large) test
// process it was copied from. This small program stands between them.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory FILE PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return 126;
    if (FILE* f = std::fopen(argv[1], "w")) {
        std::fprintf(f, "%ld\n", usage.ru_maxrss);
        std::fclose(f);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
