// The system information text and the Linux facts it is built from.
#include "trace/sysinfo.h"

#include <dirent.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/step.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace trace {

namespace {

// Ends every line of the text, so the result keeps Windows line ends on Linux too.
const char* const kCrLf = "\r\n";
// Stands in the text wherever a value could not be had, for ini values, colours, screen size and
// the Windows directory.
const char* const kUnknown = "<Unknown>";

// Keeps what comes before the first NUL; without a NUL, find gives npos and the whole string is
// kept.
std::string UpToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// Reads the whole file as one string; a file that cannot be opened yields an empty text rather
// than an error.
std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// readlink does not add a terminating NUL, so the string is built from the returned length; an
// error or empty target gives "".
std::string ReadLink(const std::string& path) {
    char buf[4096];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    return std::string(buf, size_t(n));
}

// Field 22 of /proc/<pid>/stat: the start time in clock ticks.
unsigned long long StartTime(const std::string& pidDir) {
    // The command name (field 2) sits in parentheses and may itself hold blanks or ')', so the
    // search starts after the last ')'. For "4711 (my app) S 1 ...", p+2 lands on "S", which is
    // field 3.
    std::string s = ReadText(pidDir + "/stat");
    size_t p = s.rfind(')');
    if (p == std::string::npos) return 0;
    std::istringstream in(s.substr(p + 2));
    std::string field;
    // Counts fields from 3 on and returns field 22; a missing file or a line with too few fields
    // gives 0.
    for (int i = 3; i <= 22 && in >> field; ++i)
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Takes a backslash as an escape only when three more characters follow and the first is a
        // digit. "/mnt/my\040disk" becomes "/mnt/my disk", since 040 in octal is 32, the blank.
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

// Zero gives an empty string, not "0", so a zero amount prints only its unit. Digits are taken
// from the right and the separator goes before each further group of three: 1234567 with "." gives
// "1.234.567".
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

// Rounds half up to hundredths, leaves out a zero whole part, always writes the decimal separator
// and drops trailing zeros of the fraction. With ",": 12.345 gives 1235 hundredths, so "12,35";
// 0.5 gives ",5"; 40 gives "40,". The minus sign appears only when something is left after
// rounding, so -0.004 gives ",".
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

namespace {

// The text grows line by line; every line ends with CR LF.
void Line(std::string& t, const std::string& s) { t += s + kCrLf; }

// A value of a Windows ini file; "<Unknown>" where there is none.
std::string IniValue(const SysFacts& f, const char* file, const char* section, const char* key) {
    // With no reader set, or a reader that throws, the line still gets a value and the section
    // goes on.
    if (!f.ini) return kUnknown;
    try {
        return f.ini(file, section, key);
    } catch (...) {
        return kUnknown;
    }
}

void AppendApplication(std::string& t, const SysFacts& f) {
    // The computer name is optional; without it the heading is just "Application".
    Line(t, f.computerName ? "Application running on computer " + *f.computerName : std::string("Application"));
    Line(t, "   Title..............." + f.title);
    Line(t, "   Path................" + f.folder);
    Line(t, "   Project Version....." + std::to_string(f.major) + "." + std::to_string(f.minor) + "." +
                std::to_string(f.revision));
    Line(t, f.oleServer ? "   OLE Server..........YES" : "   OLE Server..........NO");
    Line(t, std::string("   Previous Instance...") + (f.previousInstance ? "True" : "False"));
    Line(t, "  EXE Name............" + f.exeName);
    // The time stamp and size are written only as a pair, and the blank line closing the section
    // comes only with them.
    if (f.exeTimeStamp && f.exeSize) {
        Line(t, "  EXE Time Stamp......" + *f.exeTimeStamp);
        Line(t, "  EXE Size............" + ThousandsFormat(*f.exeSize, f.groupSeparator) + " bytes");
        Line(t, "");
    }
}

// The operating system; returns the Windows family it found ("WINNT" ...,
// "" for none), which decides whether the process list follows.
std::string AppendOperatingSystem(std::string& t, const SysFacts& f) {
    Line(t, "Operating System");
    std::string osKey;
    // Without version facts, only the language, directory and path lines are written, and osKey
    // stays "".
    if (f.versionKnown) {
        std::string start;
        // On Linux platformId is 3, so the default branch leaves start empty. A release of "6.1.0"
        // then writes the line " 6.1".
        switch (f.platformId) {
            case 0: start = "   Windows Version......Windows 3.x running Win32s"; osKey = "WIN32s"; break;
            // A platform 1 minor version other than 0 or 10 writes no name and sets no family.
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
        Line(t, start + " " + std::to_string(f.osMajor) + "." + std::to_string(f.osMinor));
        // The build number is shown for the NT family only.
        if (osKey == "WINNT") Line(t, "   Build..............." + std::to_string(f.build));
        const std::string sp = UpToNul(f.servicePack);
        Line(t, "   Service Pack........" + (sp.empty() ? std::string("<none installed>") : sp));
        Line(t, std::string("   Debug Kernel........") + (f.debugKernel ? "Yes" : "No"));
    }
    Line(t, "   Language............" + IniValue(f, "System.ini", "boot.description", "language.dll"));
    Line(t, "   Windows Directory..." + (f.windowsDirectory.empty() ? std::string(kUnknown) : f.windowsDirectory));
    Line(t, "   Current Path........" + f.currentPath);
    Line(t, "");
    return osKey;
}

void AppendMemory(std::string& t, const SysFacts& f) {
    const std::string& g = f.groupSeparator;
    const MemoryStatus& m = f.memory;
    Line(t, "Memory Information");
    // Bytes become K by integer division, so less than 1024 bytes reads as 0 and, through
    // ThousandsFormat, as a bare "K".
    Line(t, "   Total Physical......" + ThousandsFormat(m.totalPhys / 1024, g) + "K");
    const uint64_t availK = m.availPhys / 1024;
    Line(t, availK < 1 ? std::string("   Available Physical..<none>")
                       : "   Available Physical.." + ThousandsFormat(availK, g) + "K");
    Line(t, "   Virtual Memory......" + ThousandsFormat(m.totalVirtual / 1024, g) + "K");
    Line(t, "   Available Virtual..." + ThousandsFormat(m.availVirtual / 1024, g) + "K");
    // The percentage needs a nonzero total to divide by, and the closing blank line depends on it
    // too. With 2 GiB free of 8 GiB the ratio is 25, which prints as "25" plus the decimal
    // separator plus "%".
    if (m.totalPhys > 0) {
        Line(t, "   Pct Physical Free..." +
                    PercentFormat(double(m.availPhys) / double(m.totalPhys) * 100.0, f.decimalSeparator) + "%");
        Line(t, "");
    }
}

void AppendProcessor(std::string& t, const SysFacts& f) {
    Line(t, "Processor");
    // The Linux facts set only 586, 486, 386 or 0, so other machines read "Unknown".
    switch (f.processorType) {
        case 386: Line(t, "   CPU.................Intel 386"); break;
        case 486: Line(t, "   CPU.................Intel 486"); break;
        case 586: Line(t, "   CPU.................Intel Pentium or better"); break;
        case 4000: Line(t, "   CPU.................MIPS R4000"); break;
        case 21064: Line(t, "   CPU.................DEC Alpha 21064"); break;
        default: Line(t, "   CPU.................Unknown"); break;
    }
    Line(t, "   Number of CPUs......" + std::to_string(f.processors));
}

void AppendDrives(std::string& t, const SysFacts& f) {
    Line(t, "Drives");
    int floppies = 0;
    // Floppies are counted by position: an A in the first entry and a B in the second. The Linux
    // drive list starts at C, so there it counts none and every drive is a disk.
    if (!f.drives.empty() && (f.drives[0].letter == 'A' || f.drives[0].letter == 'a')) ++floppies;
    if (f.drives.size() > 1 && (f.drives[1].letter == 'B' || f.drives[1].letter == 'b')) ++floppies;
    Line(t, "   Floppies............" + std::to_string(floppies));
    Line(t, "   Disks..............." + std::to_string(int(f.drives.size()) - floppies));
    // Walks the letters alphabetically and shows only the first entry per letter, compared in
    // upper case, whatever the order of the list.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto it = std::find_if(f.drives.begin(), f.drives.end(), [&](const SysFacts::Drive& d) {
            return plat::UpperAscii(d.letter) == letter;
        });
        if (it == f.drives.end()) continue;
        const std::string head = std::string("   Drive ") + letter + ":" + "...........";
        switch (it->type) {
            case 0: Line(t, head + "Unknown   "); break;
            case 2: Line(t, head + "Floppy    "); break;
            case 3: {
                // A failed query shows no number (never another drive's).
                std::string free;
                // Free bytes are rounded to the nearest thousand and labelled KB: 1,499 gives 1
                // and 1,500 gives 2. Zero bytes print no number, just like a failed query.
                if (it->freeBytes) free = ThousandsFormat((*it->freeBytes + 500) / 1000, f.groupSeparator);
                Line(t, head + "Fixed     " + free + " KB Free");
                break;
            }
            case 4: Line(t, head + "Network   "); break;
            case 5: Line(t, head + "CD        "); break;
            // Types other than those listed write no line for the drive.
            default: break;
        }
    }
}

// Printer, ports, network and display, mouse, keyboard.
void AppendDevices(std::string& t, const SysFacts& f) {
    // Every ini lookup of this section goes through IniValue, so a missing reader turns each value
    // into "<Unknown>" instead of ending the section.
    auto ini = [&](const char* file, const char* section, const char* key) { return IniValue(f, file, section, key); };
    Line(t, "Printer");
    Line(t, "   Description........." + ini("win.ini", "windows", "device"));
    Line(t, "Ports");
    Line(t, "   Serial Driver......." + ini("system.ini", "boot", "comm.drv"));
    Line(t, "   Com1................" + ini("win.ini", "ports", "com1:"));
    Line(t, "   Com2................" + ini("win.ini", "ports", "com2:"));
    Line(t, "   Com3................" + ini("win.ini", "ports", "com3:"));
    Line(t, "   Com4................" + ini("win.ini", "ports", "com4:"));
    Line(t, "Network");
    Line(t, "   Driver.............." + ini("System.ini", "boot", "network.drv"));
    Line(t, "   Description........." + ini("System.ini", "boot.description", "network.drv"));
    Line(t, "   Driver.............." + ini("System.ini", "boot", "display.drv"));
    Line(t, "   Description........." + ini("System.ini", "boot.description", "display.drv"));
    // Colours and screen size are optional and read "<Unknown>" when the screen facts could not be
    // had.
    Line(t, "   Colors.............." + (f.colors ? std::to_string(*f.colors) : std::string(kUnknown)));
    Line(t, "   Screen size........." + (f.screenPixels ? std::to_string(f.screenPixels->first) + " X " +
                                                              std::to_string(f.screenPixels->second)
                                                        : std::string(kUnknown)));
    Line(t, "Mouse");
    Line(t, std::string("   Mouse Present.......") + (f.mousePresent ? "Yes" : "No"));
    Line(t, "   Driver.............." + ini("System.ini", "boot", "mouse.drv"));
    Line(t, "   Description........." + ini("System.ini", "boot.description", "mouse.drv"));
    Line(t, "Keyboard");
    Line(t, "   Driver.............." + ini("System.ini", "boot", "keyboard.drv"));
    Line(t, "   Description........." + ini("System.ini", "boot.description", "keyboard.typ"));
    Line(t, "");
}

// Only the Windows versions that had a process list show one.
void AppendProcesses(std::string& t, const SysFacts& f, const std::string& osKey) {
    // Only NT 5, 98 and 95 get the section. The Linux facts never produce one of these, so the
    // text there ends without it.
    if (!((osKey == "WINNT" && f.osMajor == 5) || osKey == "WIN98" || osKey == "WIN95")) return;
    Line(t, "////////////////////////////////////////////");
    Line(t, "/// Processes Running Concurrently with  ///");
    Line(t, "/// " + f.title + " at Time of Error            ///");
    Line(t, "////////////////////////////////////////////");
    Line(t, "");
    // The header is written even when the list could not be had; only the entries are left out.
    if (!f.processListOk) return;
    for (const auto& p : f.processes) {
        char hex[16];
        // Process ids are shown in upper-case hex after "0x": 4711 becomes "0x1267".
        std::snprintf(hex, sizeof hex, "%X", p.pid);
        Line(t, "   Module Name........." + UpToNul(p.name));
        Line(t, std::string("   Process ID..........0x") + hex);
        Line(t, "   Thread Count........" + std::to_string(p.threads));
        Line(t, "   Full Path..........." + UpToNul(p.path));
        Line(t, "");
    }
}

}  // namespace

std::string BuildSysInfoText(const SysFacts& f) {
    // Section by section; a section that fails keeps the lines it wrote, and
    // the next one follows.
    std::string t, osKey;
    // The OS step returns the family that decides the process section; if that step fails, osKey
    // stays "" and no process section is written.
    plat::Step([&] { AppendApplication(t, f); });
    plat::Step([&] { osKey = AppendOperatingSystem(t, f); });
    plat::Step([&] { AppendMemory(t, f); });
    plat::Step([&] { AppendProcessor(t, f); });
    plat::Step([&] { AppendDrives(t, f); });
    plat::Step([&] { AppendDevices(t, f); });
    plat::Step([&] { AppendProcesses(t, f, osKey); });
    // Ends the text with one more blank line after the last section.
    t += kCrLf;
    return t;
}

namespace {

void ApplicationFacts(SysFacts& f, const plat::ProgramInfo& program) {
    // The program name serves as both the title and the EXE name.
    f.title = program.name;
    f.exeName = program.name;
    f.folder = plat::NativePath(program.folder);
    f.major = program.major;
    f.minor = program.minor;
    f.revision = program.revision;
}

// The program file itself stands for the time stamp and size lines.
void ProgramFileFacts(SysFacts& f, const plat::ProgramInfo& program) {
    auto st = plat::Files().Status(program.folder + "\\" + program.name);
    // Only a regular file gives the time stamp and size lines; a missing file or a folder leaves
    // both unset.
    if (!st || st->kind != plat::FileStatus::Kind::Regular) return;
    struct tm tm {};
    const time_t mt = time_t(st->modified);
    // If the local time cannot be formed, neither fact is set, so the two lines still come only
    // together. The stamp reads day.month.year hours:minutes:seconds.
    if (!::localtime_r(&mt, &tm)) return;
    char b[64];
    std::strftime(b, sizeof b, "%d.%m.%Y %H:%M:%S", &tm);
    f.exeTimeStamp = std::string(b);
    f.exeSize = uint64_t(st->size);
}

void OperatingSystemFacts(SysFacts& f) {
    struct utsname u {};
    if (::uname(&u) == 0) {
        f.versionKnown = true;
        // atoi stops at the first non-digit: release "6.1.0-13" gives 6 here and 1 after the first
        // dot.
        f.osMajor = std::atoi(u.release);
        const char* dot = std::strchr(u.release, '.');
        f.osMinor = dot ? std::atoi(dot + 1) : 0;
        const std::string machine = u.machine;
        // Any x86_64 or i686 machine maps to the 586 code, shown as "Pentium or better".
        if (machine == "x86_64" || machine == "i686" || machine == "i586") f.processorType = 586;
        else if (machine == "i486") f.processorType = 486;
        else if (machine == "i386") f.processorType = 386;
        else f.processorType = 0;
    } else {
        f.versionKnown = false;
    }
    f.platformId = 3;  // none of the listed Windows versions: no process section
}

// The scratch folder stands in for the Windows directory and its ini files.
void WindowsDirectoryFacts(SysFacts& f) {
    const auto& d = plat::Deployment();
    // Without a deployment, or with an empty scratch folder, the Windows directory stays empty and
    // every ini value reads "<Unknown>".
    if (d.present && !d.scratchFolder.empty()) f.windowsDirectory = plat::NativePath(d.scratchFolder);
}

void IniFacts(SysFacts& f) {
    const std::string windowsDir = f.windowsDirectory;
    // The directory is copied into the reader when it is made, so WindowsDirectoryFacts has to run
    // first; CollectLinuxFacts keeps that order. Values are read with a 255-character buffer and
    // "<Unknown>" as the default.
    f.ini = [windowsDir](const std::string& file, const std::string& section, const std::string& key) {
        if (windowsDir.empty()) return std::string(kUnknown);
        return plat::GetPrivateProfileString(section, key, kUnknown, 255, windowsDir + "\\" + file);
    };
}

// Drives: the root file system is C:, further disk, network and CD file
// systems follow in mount order.
void DriveFacts(SysFacts& f) {
    // Each line of /proc/self/mounts starts with source, mount point and type, separated by
    // blanks.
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
        // The root always goes first, as C:, wherever it appears. Only its first entry counts, so
        // a later mount over "/" is not listed again.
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
        // A device mounted again, or a point mounted twice, is listed once, under its first mount.
        if (seenSources.count(source) || seenPoints.count(point)) continue;
        seenSources.insert(source);
        seenPoints.insert(point);
        list.push_back({point, kind});
    }
    char letter = 'C';
    for (const auto& mnt : list) {
        // Letters run from C to Z, so at most 24 drives are listed and the rest are dropped.
        if (letter > 'Z') break;
        SysFacts::Drive d;
        d.letter = letter++;
        d.type = mnt.type;
        struct statvfs sv {};
        // Free space is the space left for unprivileged users, counted in fragment-size blocks; a
        // failed statvfs leaves it unset.
        if (::statvfs(mnt.point.c_str(), &sv) == 0) d.freeBytes = uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
        f.drives.push_back(d);
    }
}

// The screen of the interface in use; without a display (the console) neither line has a value.
void ScreenFacts(SysFacts& f) {
    plat::Ui& ui = plat::CurrentUi();
    const int bits = ui.ScreenBitsPerPixel();
    const int tx = ui.TwipsPerPixelX(), ty = ui.TwipsPerPixelY();
    // The bits < 64 limit keeps the shift in range: 24 bits give 16777216 colours.
    if (bits > 0 && bits < 64) f.colors = uint64_t(1) << bits;
    // Twips become pixels by division, for example 28800 twips at 15 per pixel gives 1920.
    if (bits > 0 && tx > 0 && ty > 0)
        f.screenPixels = std::make_pair(ui.ScreenWidthTwips() / tx, ui.ScreenHeightTwips() / ty);
}

void MouseFacts(SysFacts& f) {
    std::istringstream in(ReadText("/proc/bus/input/devices"));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 3, "H: ") == 0 && line.find("mouse") != std::string::npos) f.mousePresent = true;
}

// Another instance of this program that started before this one. No list
// of the machine's processes is kept: the text has no process section here.
void PreviousInstanceFacts(SysFacts& f) {
    const std::string selfExe = ReadLink("/proc/self/exe");
    if (selfExe.empty()) return;
    const unsigned long long selfStart = StartTime("/proc/self");
    const pid_t self = ::getpid();
    DIR* dir = ::opendir("/proc");
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(e->d_name, &end, 10);
        // Skips non-numeric entries of /proc and this process itself.
        if (!end || *end != '\0' || !e->d_name[0] || pid_t(pid) == self) continue;
        const std::string pd = std::string("/proc/") + e->d_name;
        // The same executable alone is not enough; the other process must also have started no
        // later than this one, and a start in the same tick counts. A process whose exe link
        // cannot be read gives "" and never matches.
        if (ReadLink(pd + "/exe") == selfExe && StartTime(pd) <= selfStart) {
            f.previousInstance = true;
            break;
        }
    }
    ::closedir(dir);
}

}  // namespace

SysFacts CollectLinuxFacts(const plat::ProgramInfo& program) {
    // Fact by fact; one that cannot be had keeps the value that reads as unknown.
    SysFacts f;
    plat::Step([&] {
        char host[256] = {0};
        // The zeroed buffer, with its last byte never written, keeps the name NUL-terminated even
        // when it is cut short.
        if (::gethostname(host, sizeof host - 1) == 0) f.computerName = std::string(host);
    });
    plat::Step([&] { ApplicationFacts(f, program); });
    plat::Step([&] { ProgramFileFacts(f, program); });
    plat::Step([&] { OperatingSystemFacts(f); });
    plat::Step([&] { WindowsDirectoryFacts(f); });
    plat::Step([&] {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) f.currentPath = cwd;
    });
    plat::Step([&] { IniFacts(f); });
    plat::Step([&] { f.memory = LinuxMemoryStatus(); });
    plat::Step([&] {
        const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
        // sysconf returns -1 on failure, which is written as 0 CPUs.
        f.processors = cpus > 0 ? int(cpus) : 0;
    });
    plat::Step([&] { DriveFacts(f); });
    plat::Step([&] { ScreenFacts(f); });
    plat::Step([&] { MouseFacts(f); });
    plat::Step([&] { PreviousInstanceFacts(f); });
    plat::Step([&] {
        const plat::NumberFormat numbers = plat::UserNumberFormat();
        f.groupSeparator = numbers.groupSeparator;
        f.decimalSeparator = numbers.decimalSeparator;
    });
    return f;
}

std::string CollectSysInfo(const plat::ProgramInfo& program) {
    // The hourglass stays: the report window puts the pointer back.
    plat::Step([] { plat::CurrentUi().SetMousePointer(plat::vbHourglass); });
    plat::Step([] { plat::CurrentUi().DoEvents(); });
    return BuildSysInfoText(CollectLinuxFacts(program));
}

}  // namespace trace
