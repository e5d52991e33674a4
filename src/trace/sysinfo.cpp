// The system information text and the Linux facts it is built from.
#include "trace/sysinfo.h"

#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/numformat.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trace {

namespace {

const char* const kCrLf = "\r\n";
const char* const kUnknown = "<Unknown>";
std::atomic<bool> gStartedAsServer{false};

std::string UpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string ReadLink(const std::string& path) {
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, size_t(n));
}

// Field 22 of /proc/<pid>/stat: the start time in clock ticks.
unsigned long long StartTime(const std::string& pidDir) {
    std::string s = ReadText(pidDir + "/stat");
    size_t p = s.rfind(')');
    if (p == std::string::npos) return 0;
    std::istringstream in(s.substr(p + 2));
    std::string field;
    for (int i = 3; i <= 22 && in >> field; ++i)
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() + 0 && std::isdigit((unsigned char)s[i + 1])) {
            out += char(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

void SetStartedAsServer(bool server) { gStartedAsServer = server; }

std::string ThousandsFormat(uint64_t value, const std::string& sep) {
    if (value == 0) return std::string();
    std::string digits = std::to_string(value);
    std::string out;
    int n = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        if (n && n % 3 == 0) out.insert(0, sep);
        out.insert(out.begin(), digits[i]);
        ++n;
    }
    return out;
}

std::string PercentFormat(double value, const std::string& dec) {
    bool neg = value < 0;
    double a = std::fabs(value);
    unsigned long long hundredths = (unsigned long long)std::floor(a * 100.0 + 0.5);
    unsigned long long whole = hundredths / 100, frac = hundredths % 100;
    std::string out = neg && hundredths ? "-" : "";
    if (whole) out += std::to_string(whole);
    out += dec;
    if (frac) {
        char b[8];
        std::snprintf(b, sizeof b, "%02llu", frac);
        std::string f = b;
        while (!f.empty() && f.back() == '0') f.pop_back();
        out += f;
    }
    return out;
}

std::string BuildSysInfoText(const SysFacts& f) {
    std::string t;
    auto line = [&](const std::string& s) { t += s + kCrLf; };
    auto ini = [&](const char* file, const char* section, const char* key) -> std::string {
        if (!f.ini) return kUnknown;
        try {
            return f.ini(file, section, key);
        } catch (...) {
            return kUnknown;
        }
    };
    const std::string& g = f.groupSeparator;

    // Application.
    line(f.computerName ? "Application running on computer " + *f.computerName : std::string("Application"));
    line("   Title..............." + f.title);
    line("   Path................" + f.folder);
    line("   Project Version....." + std::to_string(f.major) + "." + std::to_string(f.minor) + "." +
         std::to_string(f.revision));
    line(f.oleServer ? "   OLE Server..........YES" : "   OLE Server..........NO");
    line(std::string("   Previous Instance...") + (f.previousInstance ? "True" : "False"));
    line("  EXE Name............" + f.exeName);
    if (f.exeTimeStamp && f.exeSize) {
        line("  EXE Time Stamp......" + *f.exeTimeStamp);
        line("  EXE Size............" + ThousandsFormat(*f.exeSize, g) + " bytes");
        line("");
    }

    // Operating system.
    line("Operating System");
    std::string osKey;
    if (f.versionKnown) {
        std::string start;
        switch (f.platformId) {
            case 0: start = "   Windows Version......Windows 3.x running Win32s"; osKey = "WIN32s"; break;
            case 1:
                if (f.osMinor == 0) {
                    start = "   Windows Version.....Windows 95, version ";
                    osKey = "WIN95";
                } else if (f.osMinor == 10) {
                    start = "   Windows Version.....Windows 98, version ";
                    osKey = "WIN98";
                }
                break;
            case 2: start = "   Windows Version.....Windows NT "; osKey = "WINNT"; break;
            default: break;
        }
        line(start + " " + std::to_string(f.osMajor) + "." + std::to_string(f.osMinor));
        if (osKey == "WINNT") line("   Build..............." + std::to_string(f.build));
        std::string sp = UpToNul(f.servicePack);
        line("   Service Pack........" + (sp.empty() ? std::string("<none installed>") : sp));
        line(std::string("   Debug Kernel........") + (f.debugKernel ? "Yes" : "No"));
    }
    line("   Language............" + ini("System.ini", "boot.description", "language.dll"));
    line("   Windows Directory..." + (f.windowsDirectory.empty() ? std::string(kUnknown) : f.windowsDirectory));
    line("   Current Path........" + f.currentPath);
    line("");

    // Memory.
    line("Memory Information");
    const MemoryStatus& m = f.memory;
    line("   Total Physical......" + ThousandsFormat(m.totalPhys / 1024, g) + "K");
    uint64_t availK = m.availPhys / 1024;
    line(availK < 1 ? std::string("   Available Physical..<none>")
                    : "   Available Physical.." + ThousandsFormat(availK, g) + "K");
    line("   Virtual Memory......" + ThousandsFormat(m.totalVirtual / 1024, g) + "K");
    line("   Available Virtual..." + ThousandsFormat(m.availVirtual / 1024, g) + "K");
    if (m.totalPhys > 0) {
        line("   Pct Physical Free..." +
             PercentFormat(double(m.availPhys) / double(m.totalPhys) * 100.0, f.decimalSeparator) + "%");
        line("");
    }

    // Processor.
    line("Processor");
    switch (f.processorType) {
        case 386: line("   CPU.................Intel 386"); break;
        case 486: line("   CPU.................Intel 486"); break;
        case 586: line("   CPU.................Intel Pentium or better"); break;
        case 4000: line("   CPU.................MIPS R4000"); break;
        case 21064: line("   CPU.................DEC Alpha 21064"); break;
        default: line("   CPU.................Unknown"); break;
    }
    line("   Number of CPUs......" + std::to_string(f.processors));

    // Drives.
    line("Drives");
    int floppies = 0;
    if (!f.drives.empty() && (f.drives[0].letter == 'A' || f.drives[0].letter == 'a')) ++floppies;
    if (f.drives.size() > 1 && (f.drives[1].letter == 'B' || f.drives[1].letter == 'b')) ++floppies;
    line("   Floppies............" + std::to_string(floppies));
    line("   Disks..............." + std::to_string(int(f.drives.size()) - floppies));
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto it = std::find_if(f.drives.begin(), f.drives.end(), [&](const SysFacts::Drive& d) {
            return plat::UpperAscii(d.letter) == letter;
        });
        if (it == f.drives.end()) continue;
        std::string head = std::string("   Drive ") + letter + ":" + "...........";
        switch (it->type) {
            case 0: line(head + "Unknown   "); break;
            case 2: line(head + "Floppy    "); break;
            case 3: {
                // A failed query shows no number (never another drive's).
                std::string free;
                if (it->freeBytes) free = ThousandsFormat((*it->freeBytes + 500) / 1000, g);
                line(head + "Fixed     " + free + " KB Free");
                break;
            }
            case 4: line(head + "Network   "); break;
            case 5: line(head + "CD        "); break;
            default: break;
        }
    }

    // Printer, ports, network and display, mouse, keyboard.
    line("Printer");
    line("   Description........." + ini("win.ini", "windows", "device"));
    line("Ports");
    line("   Serial Driver......." + ini("system.ini", "boot", "comm.drv"));
    line("   Com1................" + ini("win.ini", "ports", "com1:"));
    line("   Com2................" + ini("win.ini", "ports", "com2:"));
    line("   Com3................" + ini("win.ini", "ports", "com3:"));
    line("   Com4................" + ini("win.ini", "ports", "com4:"));
    line("Network");
    line("   Driver.............." + ini("System.ini", "boot", "network.drv"));
    line("   Description........." + ini("System.ini", "boot.description", "network.drv"));
    line("   Driver.............." + ini("System.ini", "boot", "display.drv"));
    line("   Description........." + ini("System.ini", "boot.description", "display.drv"));
    line("   Colors.............." + (f.colors ? std::to_string(*f.colors) : std::string(kUnknown)));
    line("   Screen size........." + (f.screenPixels ? std::to_string(f.screenPixels->first) + " X " +
                                                           std::to_string(f.screenPixels->second)
                                                     : std::string(kUnknown)));
    line("Mouse");
    line(std::string("   Mouse Present.......") + (f.mousePresent ? "Yes" : "No"));
    line("   Driver.............." + ini("System.ini", "boot", "mouse.drv"));
    line("   Description........." + ini("System.ini", "boot.description", "mouse.drv"));
    line("Keyboard");
    line("   Driver.............." + ini("System.ini", "boot", "keyboard.drv"));
    line("   Description........." + ini("System.ini", "boot.description", "keyboard.typ"));
    line("");

    // Processes.
    if ((osKey == "WINNT" && f.osMajor == 5) || osKey == "WIN98" || osKey == "WIN95") {
        line("////////////////////////////////////////////");
        line("/// Processes Running Concurrently with  ///");
        line("/// " + f.title + " at Time of Error            ///");
        line("////////////////////////////////////////////");
        line("");
        if (f.processListOk) {
            for (const auto& p : f.processes) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%X", p.pid);
                line("   Module Name........." + UpToNul(p.name));
                line(std::string("   Process ID..........0x") + hex);
                line("   Thread Count........" + std::to_string(p.threads));
                line("   Full Path..........." + UpToNul(p.path));
                line("");
            }
        }
    }
    t += kCrLf;
    return t;
}

SysFacts CollectLinuxFacts(const plat::ProgramInfo& program) {
    SysFacts f;
    try {
        char host[256] = {0};
        if (::gethostname(host, sizeof host - 1) == 0) f.computerName = std::string(host);
    } catch (...) {
    }
    f.title = program.name;
    f.exeName = program.name;
    f.folder = plat::NativePath(program.folder);
    f.major = program.major;
    f.minor = program.minor;
    f.revision = program.revision;
    f.oleServer = gStartedAsServer;

    // The program file itself stands for the time stamp and size lines.
    try {
        auto st = plat::Files().Status(program.folder + "\\" + program.name);
        if (st && st->kind == plat::FileStatus::Kind::Regular) {
            struct tm tm {};
            time_t mt = time_t(st->modified);
            if (::localtime_r(&mt, &tm)) {
                char b[64];
                std::strftime(b, sizeof b, "%d.%m.%Y %H:%M:%S", &tm);
                f.exeTimeStamp = std::string(b);
                f.exeSize = uint64_t(st->size);
            }
        }
    } catch (...) {
    }

    // Operating system.
    struct utsname u {};
    if (::uname(&u) == 0) {
        f.versionKnown = true;
        f.osMajor = std::atoi(u.release);
        const char* dot = std::strchr(u.release, '.');
        f.osMinor = dot ? std::atoi(dot + 1) : 0;
        std::string machine = u.machine;
        if (machine == "x86_64" || machine == "i686" || machine == "i586") f.processorType = 586;
        else if (machine == "i486") f.processorType = 486;
        else if (machine == "i386") f.processorType = 386;
        else f.processorType = 0;
    } else {
        f.versionKnown = false;
    }
    f.platformId = 3;  // none of the listed Windows versions: no process section
    try {
        const auto& d = plat::Deployment();
        if (d.present && !d.scratchFolder.empty()) f.windowsDirectory = plat::NativePath(d.scratchFolder);
    } catch (...) {
    }
    {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) f.currentPath = cwd;
    }
    const std::string windowsDir = f.windowsDirectory;
    f.ini = [windowsDir](const std::string& file, const std::string& section, const std::string& key) {
        if (windowsDir.empty()) return std::string(kUnknown);
        return plat::GetPrivateProfileString(section, key, kUnknown, 255, windowsDir + "\\" + file);
    };

    f.memory = LinuxMemoryStatus();
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    f.processors = cpus > 0 ? int(cpus) : 0;

    // Drives: the root file system is C:, further disk, network and CD file
    // systems follow in mount order.
    try {
        std::istringstream mounts(ReadText("/proc/self/mounts"));
        std::string line;
        std::set<std::string> seenSources, seenPoints;
        struct Mount {
            std::string point;
            int type;
        };
        std::vector<Mount> list;
        static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs"};
        static const std::set<std::string> cd = {"iso9660", "udf"};
        bool root = false;
        while (std::getline(mounts, line)) {
            std::istringstream in(line);
            std::string source, point, type;
            if (!(in >> source >> point >> type)) continue;
            point = Unescape(point);
            if (point == "/") {
                if (!root) list.insert(list.begin(), {point, network.count(type) ? 4 : 3});
                root = true;
                continue;
            }
            int kind;
            if (network.count(type)) kind = 4;
            else if (cd.count(type)) kind = 5;
            else if (source.compare(0, 5, "/dev/") == 0 && source.compare(0, 9, "/dev/loop") != 0) kind = 3;
            else continue;
            if (seenSources.count(source) || seenPoints.count(point)) continue;
            seenSources.insert(source);
            seenPoints.insert(point);
            list.push_back({point, kind});
        }
        char letter = 'C';
        for (const auto& mnt : list) {
            if (letter > 'Z') break;
            SysFacts::Drive d;
            d.letter = letter++;
            d.type = mnt.type;
            struct statvfs sv {};
            if (::statvfs(mnt.point.c_str(), &sv) == 0) d.freeBytes = uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
            f.drives.push_back(d);
        }
    } catch (...) {
    }

    // The screen of the interface in use; without a display (the console) neither line has a value.
    try {
        plat::Ui& ui = plat::CurrentUi();
        const int bits = ui.ScreenBitsPerPixel();
        const int tx = ui.TwipsPerPixelX(), ty = ui.TwipsPerPixelY();
        if (bits > 0 && bits < 64) f.colors = uint64_t(1) << bits;
        if (bits > 0 && tx > 0 && ty > 0)
            f.screenPixels = std::make_pair(ui.ScreenWidthTwips() / tx, ui.ScreenHeightTwips() / ty);
    } catch (...) {
    }
    {
        std::string devices = ReadText("/proc/bus/input/devices");
        std::istringstream in(devices);
        std::string line;
        while (std::getline(in, line))
            if (line.compare(0, 3, "H: ") == 0 && line.find("mouse") != std::string::npos) f.mousePresent = true;
    }

    // Another instance of this program that started before this one. No list
    // of the machine's processes is kept: the text has no process section here.
    try {
        const std::string selfExe = ReadLink("/proc/self/exe");
        const unsigned long long selfStart = StartTime("/proc/self");
        const pid_t self = ::getpid();
        if (DIR* dir = selfExe.empty() ? nullptr : ::opendir("/proc")) {
            while (dirent* e = ::readdir(dir)) {
                char* end = nullptr;
                unsigned long pid = std::strtoul(e->d_name, &end, 10);
                if (!end || *end != '\0' || !e->d_name[0] || pid_t(pid) == self) continue;
                const std::string pd = std::string("/proc/") + e->d_name;
                if (ReadLink(pd + "/exe") == selfExe && StartTime(pd) <= selfStart) {
                    f.previousInstance = true;
                    break;
                }
            }
            ::closedir(dir);
        }
    } catch (...) {
    }

    // Number formats of the user's locale.
    const plat::NumberFormat numbers = plat::UserNumberFormat();
    f.groupSeparator = numbers.groupSeparator;
    f.decimalSeparator = numbers.decimalSeparator;
    return f;
}

std::string CollectSysInfo(const plat::ProgramInfo& program) {
    // The hourglass stays: the report window puts the pointer back.
    try {
        plat::CurrentUi().SetMousePointer(plat::vbHourglass);
    } catch (...) {
    }
    try {
        plat::CurrentUi().DoEvents();
    } catch (...) {
    }
    return BuildSysInfoText(CollectLinuxFacts(program));
}

}  // namespace trace
