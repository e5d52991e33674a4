// Program information, the clock, process start and the shell.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct ProgramInfo {
    std::string folder;  // the folder that holds the executable (no trailing separator)
    std::string name;    // "Lodrin4", "ORVALIS"
    int major = 4, minor = 0, revision = 0;
};
const ProgramInfo& Program();
void SetProgram(const ProgramInfo& info);  // tests and main(): set what the program is
// Fills ProgramInfo from /proc/self/exe with the given name and version.
void InitProgram(const std::string& name, int major, int minor, int revision);
// The file that holds this code: the shared library it was linked into, or
// the program. What ships beside it (window modules, helper programs) is
// looked for from there.
std::string CodeFile();
// The folders what ships with this code is looked for in: the folder of
// CodeFile(), then each of the relative folders seen from there ("../lib"),
// each folder named once.
std::vector<std::string> FoldersBesideCode(const std::vector<std::string>& relatives);
// The path of the file `name` in the first of the folders that holds one: a
// regular file, and with runnable one this user may run. Nothing when none
// does. Asked of the file layer.
std::optional<std::string> FindInFolders(const std::vector<std::string>& folders, const std::string& name,
                                         bool runnable);

struct LocalTime {
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TickCount() const;  // milliseconds since start, wraps like the original's 32-bit tick
    virtual LocalTime Now() const;       // local date and time
};
const Clock& CurrentClock();
void SetClock(const Clock* c);  // nullptr restores the real clock

// How SpawnChild starts a program: with an argument vector, never through a
// shell string.
inline constexpr int kInheritStream = -1;   // this process's own stream
inline constexpr int kNoStream = -2;        // nothing: /dev/null
struct ChildStart {
    std::vector<std::string> argv;
    // A name without "/" is looked for in the folders of PATH; without
    // searchPath argv[0] is the program's path.
    bool searchPath = true;
    // Its environment ("NAME=value" each); nothing: this process's.
    std::optional<std::vector<std::string>> environment;
    // Its standard input, output and error: kInheritStream, kNoStream or a
    // descriptor of this process (which stays open here).
    int input = kInheritStream, output = kInheritStream, error = kInheritStream;
    // A process group of its own: what it starts can be ended with it, and
    // Ctrl+C at the terminal reaches this program, not the child.
    bool ownGroup = false;
    // Signals as a fresh program has them: none blocked, none ignored.
    bool freshSignals = false;
};
// Starts the program; no descriptor of this process but its three streams
// reaches it. Its process id, or -1 with the system's error number in
// *failure (when given).
pid_t SpawnChild(const ChildStart& start, int* failure = nullptr);

// Starts a program with an argument vector (never a shell string).
// wait: waits and returns its exit status; otherwise returns 0 once started.
// Returns -1 when it could not be started.
int StartProcess(const std::vector<std::string>& argv, bool wait);
// Starts a program with an argument vector, in a process group of its own,
// and waits for it at most limitMs milliseconds. Its standard input is the
// bytes of `input`, read as from a file (a program may seek in it), or this
// process's when null. Its standard output goes nowhere, its standard error
// into *errorOutput (the first kKeptErrorOutput bytes; nowhere when null): no
// process it starts holds this process's own outputs open. Past the limit the
// group is asked to end (SIGTERM); after kProcessEndGraceMs (sooner when
// nothing is left of the group) every process still in it is made to
// (SIGKILL), whatever became of the program itself, and the program is
// reaped. What a program that ended by itself within the limit left running
// is left alone (a mail program may deliver in the background).
// Returns its exit status (128 + the signal when a signal ended it), -1 when
// it could not be started, kProcessTimedOut when the limit ended it.
inline constexpr int kProcessTimedOut = -2;
inline constexpr int32_t kProcessEndGraceMs = 1000;
inline constexpr size_t kKeptErrorOutput = 4096;
int RunProcessWithin(const std::vector<std::string>& argv, int32_t limitMs, const std::string* input = nullptr,
                     std::string* errorOutput = nullptr);
// "Open with the shell": xdg-open when a display is present, otherwise the
// path is printed to standard output. Returns false when nothing could be done.
bool ShellOpen(const std::string& path);
// Tests: another opener in place of the desktop's (nullptr restores it).
void SetShellOpener(std::function<bool(const std::string&)> opener);
// A display that can be opened (platform/display.h).
bool DisplayPresent();

// The language of the user's locale for messages (LC_ALL, else LC_MESSAGES,
// else LANG): its language code in lower case ("de" for "de_CH.UTF-8"), "" when
// none is set or it is the C locale.
std::string UserLanguage();

}  // namespace plat
