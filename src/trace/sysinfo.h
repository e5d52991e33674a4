// The system information text of the error report: the program and the
// machine at the time of the error, in sections, with CR LF line ends.
//
// The text is built from a set of facts, so that it can be checked with fixed
// facts; on Linux the facts come from /proc, uname, statvfs, gethostname and
// sysconf. What Linux does not have reads as "<Unknown>".
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/progenv.h"
#include "trace/failsafe.h"

namespace trace {

struct SysFacts {
    // Application.
    std::optional<std::string> computerName;  // none: the first line reads "Application"
    std::string title, folder, exeName;
    int major = 0, minor = 0, revision = 0;
    bool oleServer = false;  // started by COM as a server: never on Linux
    bool previousInstance = false;
    std::optional<std::string> exeTimeStamp;  // both set: the time stamp and size lines
    std::optional<uint64_t> exeSize;

    // Operating system. platformId 0 Win32s, 1 Windows 9x, 2 NT; any other
    // (Linux: 3) gives a version line of only the version number and no
    // process section.
    bool versionKnown = true;
    int platformId = 3;
    int osMajor = 0, osMinor = 0;
    uint32_t build = 0;
    std::string servicePack;
    bool debugKernel = false;
    std::string windowsDirectory;  // "" reads "<Unknown>"
    std::string currentPath;

    MemoryStatus memory;

    // Processor: 386, 486, 586, 4000, 21064 or anything else ("Unknown").
    int processorType = 0;
    int processors = 0;

    // Drives by letter: type 0 unknown, 2 removable, 3 fixed, 4 remote, 5 CD.
    struct Drive {
        char letter = 'C';
        int type = 3;
        std::optional<uint64_t> freeBytes;  // none: the query failed
    };
    std::vector<Drive> drives;

    // Values from the Windows ini files ("<Unknown>" when missing).
    std::function<std::string(const std::string& file, const std::string& section, const std::string& key)> ini;

    std::optional<uint64_t> colors;                  // 2 ^ bits per pixel; none without a display
    std::optional<std::pair<int, int>> screenPixels;  // width, height; none without a display
    bool mousePresent = false;

    // Only the Windows versions that had a process list show one.
    struct Process {
        uint32_t pid = 0;
        uint32_t threads = 0;
        std::string name, path;
    };
    bool processListOk = true;
    std::vector<Process> processes;

    // Number formats of the user's locale.
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
};

// The text for the given facts.
std::string BuildSysInfoText(const SysFacts& facts);
// The facts of this machine and process.
SysFacts CollectLinuxFacts(const plat::ProgramInfo& program);
// BuildSysInfoText(CollectLinuxFacts(program)).
std::string CollectSysInfo(const plat::ProgramInfo& program);

// Number formats of the text: "###,###,###" (0 gives "") and "##.##".
std::string ThousandsFormat(uint64_t value, const std::string& groupSeparator);
std::string PercentFormat(double value, const std::string& decimalSeparator);

}  // namespace trace
