// The system information text: fixed facts line by line, and this machine.
#include "trace/sysinfo.h"
#include "trace_test_util.h"
#include "support/scripted_ui.h"

using namespace trace_test;

namespace {

// Splits the text at each CR LF and returns the lines without their ends; for example,
// "a\r\nb\r\n" gives {"a","b"} and leaves p at 6, the text's size. A trailing piece with no CR LF
// is not returned, and the check below reports it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t p = 0;
    for (size_t q; (q = text.find("\r\n", p)) != std::string::npos; p = q + 2) out.push_back(text.substr(p, q - p));
    EXPECT_EQ(p, text.size()) << "text does not end with CR LF";
    return out;
}

bool Contains(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// Fixed facts, so the expected text does not depend on the machine. Platform 3 is one the version
// table does not list, so only a bare " 6.1" line appears and there is no process section.
trace::SysFacts Facts() {
    trace::SysFacts f;
    f.computerName = std::string("buildhost");
    f.title = "Lodrin4";
    f.folder = "/opt/lodrin4";
    f.exeName = "Lodrin4";
    f.major = 4;
    f.minor = 10;
    f.revision = 19;
    f.platformId = 3;
    f.osMajor = 6;
    f.osMinor = 1;
    f.currentPath = "/home/user";
    // 8 GiB is shown in K as 8,388,608K; available 3 GiB gives 3,145,728K and 3/8, that is 37.5%
    // free.
    f.memory.totalPhys = 8ull * 1024 * 1024 * 1024;
    f.memory.availPhys = 3ull * 1024 * 1024 * 1024;  // far above 32767 K
    // 2^47 bytes is 137,438,953,472K; taking away 1 MiB removes 1024K and gives 137,438,952,448K.
    f.memory.totalVirtual = 1ull << 47;
    f.memory.availVirtual = (1ull << 47) - 1024 * 1024;
    f.processorType = 586;
    f.processors = 8;
    // Each drive is a letter, a type and its free bytes. Types 3, 4 and 5 print as Fixed, Network
    // and CD. C's 1499 bytes print as 1 KB. D (failed query) and E (0 bytes) both print blank,
    // since ThousandsFormat(0) is empty.
    f.drives = {{'C', 3, 1499}, {'D', 3, std::nullopt}, {'E', 3, 0}, {'F', 4, std::nullopt}, {'G', 5, std::nullopt}};
    // Each process is an id, a thread count, a module and a path; id 0x2A prints in hex as 0x2A.
    f.processes = {{1, 1, "init", "/sbin/init"}, {0x2A, 3, "Lodrin4", "/opt/lodrin4/Lodrin4"}};
    return f;
}

}  // namespace

TEST(SysInfo, TextFromFixedFacts) {
    const auto lines = Lines(trace::BuildSysInfoText(Facts()));
    // The type names are padded to ten characters, Disks counts all five drives, and the text ends
    // with two empty lines.
    const std::vector<std::string> expected = {
        "Application running on computer buildhost",
        "   Title...............Lodrin4",
        "   Path................/opt/lodrin4",
        "   Project Version.....4.10.19",
        "   OLE Server..........NO",
        "   Previous Instance...False",
        "  EXE Name............Lodrin4",
        "Operating System",
        " 6.1",
        "   Service Pack........<none installed>",
        "   Debug Kernel........No",
        "   Language............<Unknown>",
        "   Windows Directory...<Unknown>",
        "   Current Path......../home/user",
        "",
        "Memory Information",
        "   Total Physical......8,388,608K",
        "   Available Physical..3,145,728K",
        "   Virtual Memory......137,438,953,472K",
        "   Available Virtual...137,438,952,448K",
        "   Pct Physical Free...37.5%",
        "",
        "Processor",
        "   CPU.................Intel Pentium or better",
        "   Number of CPUs......8",
        "Drives",
        "   Floppies............0",
        "   Disks...............5",
        "   Drive C:...........Fixed     1 KB Free",
        "   Drive D:...........Fixed      KB Free",  // the query failed: no other drive's value
        "   Drive E:...........Fixed      KB Free",
        "   Drive F:...........Network   ",
        "   Drive G:...........CD        ",
        "Printer",
        "   Description.........<Unknown>",
        "Ports",
        "   Serial Driver.......<Unknown>",
        "   Com1................<Unknown>",
        "   Com2................<Unknown>",
        "   Com3................<Unknown>",
        "   Com4................<Unknown>",
        "Network",
        "   Driver..............<Unknown>",
        "   Description.........<Unknown>",
        "   Driver..............<Unknown>",
        "   Description.........<Unknown>",
        "   Colors..............<Unknown>",
        "   Screen size.........<Unknown>",
        "Mouse",
        "   Mouse Present.......No",
        "   Driver..............<Unknown>",
        "   Description.........<Unknown>",
        "Keyboard",
        "   Driver..............<Unknown>",
        "   Description.........<Unknown>",
        "",
        "",  // no process section on an operating system the table does not list
    };
    EXPECT_EQ(lines, expected);
}

TEST(SysInfo, ProcessSectionOfTheWindowsVersionsThatHadOne) {
    auto f = Facts();
    // Platform 2 with major version 5 is a version that gets the process section.
    f.platformId = 2;
    f.osMajor = 5;
    const auto lines = Lines(trace::BuildSysInfoText(f));
    const std::vector<std::string> section = {
        "   Description.........<Unknown>",
        "",
        "////////////////////////////////////////////",
        "/// Processes Running Concurrently with  ///",
        "/// Lodrin4 at Time of Error            ///",
        "////////////////////////////////////////////",
        "",
        "   Module Name.........init",
        "   Process ID..........0x1",
        "   Thread Count........1",
        "   Full Path.........../sbin/init",
        "",
        "   Module Name.........Lodrin4",
        "   Process ID..........0x2A",
        "   Thread Count........3",
        "   Full Path.........../opt/lodrin4/Lodrin4",
        "",
        "",
    };
    // Checked first so that the slice below cannot start before the first line.
    ASSERT_GE(lines.size(), section.size());
    // Compares the last section.size() lines, the tail from the final Description line on.
    EXPECT_EQ(std::vector<std::string>(lines.end() - long(section.size()), lines.end()), section);
}

TEST(SysInfo, WindowsVersionLinesAndProcessSection) {
    struct Case {
        int platform, major, minor;
        std::string line;
        bool build, processes;
    };
    // Platform 2 prints an NT version line plus a Build line, and only version 5 also gets
    // processes. On platform 1, minor 90 falls back to the bare version, while minor 10 is Windows
    // 98 with processes. The Win32s line carries one extra dot.
    const std::vector<Case> cases = {
        {2, 5, 1, "   Windows Version.....Windows NT  5.1", true, true},
        {2, 4, 0, "   Windows Version.....Windows NT  4.0", true, false},
        {2, 6, 1, "   Windows Version.....Windows NT  6.1", true, false},
        {1, 4, 90, " 4.90", false, false},
        {1, 4, 10, "   Windows Version.....Windows 98, version  4.10", false, true},
        {0, 3, 11, "   Windows Version......Windows 3.x running Win32s 3.11", false, false},
        {3, 6, 1, " 6.1", false, false},  // any other platform, Linux among them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto f = Facts();
        f.platformId = c.platform;
        f.osMajor = c.major;
        f.osMinor = c.minor;
        f.build = 2600;
        // 19 bytes: "Service Pack 2", a NUL and "junk"; the text stops at the NUL.
        f.servicePack = std::string("Service Pack 2\0junk", 19);
        const auto lines = Lines(trace::BuildSysInfoText(f));
        EXPECT_TRUE(Contains(lines, c.line));
        EXPECT_EQ(Contains(lines, "   Build...............2600"), c.build);
        EXPECT_TRUE(Contains(lines, "   Service Pack........Service Pack 2"));
        EXPECT_EQ(Contains(lines, "/// Processes Running Concurrently with  ///"), c.processes);
    }
}

TEST(SysInfo, ApplicationLinesAndFailures) {
    auto f = Facts();
    // Without a computer name, the first line is just "Application".
    f.computerName.reset();
    f.exeTimeStamp = "14.12.2026 10:20:30";
    f.exeSize = 1234567;
    f.memory.availPhys = 512;  // below 1 K
    // An unknown version drops the lines between the heading and Language and also suppresses the
    // process section.
    f.versionKnown = false;
    f.processListOk = false;
    f.groupSeparator = "'";
    const auto lines = Lines(trace::BuildSysInfoText(f));
    EXPECT_EQ(lines.at(0), "Application");
    EXPECT_EQ(lines.at(7), "  EXE Time Stamp......14.12.2026 10:20:30");
    EXPECT_EQ(lines.at(8), "  EXE Size............1'234'567 bytes");
    EXPECT_EQ(lines.at(9), "");
    EXPECT_EQ(lines.at(10), "Operating System");
    EXPECT_EQ(lines.at(11), "   Language............<Unknown>");
    EXPECT_TRUE(Contains(lines, "   Available Physical..<none>"));
    // No version: no process section either.
    EXPECT_FALSE(Contains(lines, "/// Processes Running Concurrently with  ///"));
}

TEST(SysInfo, NumberFormats) {
    // Zero gives an empty string, not "0".
    EXPECT_EQ(trace::ThousandsFormat(0, ","), "");
    EXPECT_EQ(trace::ThousandsFormat(999, ","), "999");
    EXPECT_EQ(trace::ThousandsFormat(1000, ","), "1,000");
    EXPECT_EQ(trace::ThousandsFormat(1234567890123ull, "'"), "1'234'567'890'123");
    // Two decimals, rounded: 45.678 gives 45.68. A whole number keeps the bare separator ("45."),
    // and no zero comes before it (",5", ".").
    EXPECT_EQ(trace::PercentFormat(45.678, "."), "45.68");
    EXPECT_EQ(trace::PercentFormat(45, "."), "45.");
    EXPECT_EQ(trace::PercentFormat(0.5, ","), ",5");
    EXPECT_EQ(trace::PercentFormat(0, "."), ".");
}

// Runs on the real machine, so only the form is checked: every LF follows a CR and every CR
// precedes an LF.
TEST(SysInfo, ThisMachineHeadingsInOrderWithCrLf) {
    plat::ProgramInfo p;
    p.folder = "/opt/lodrin4";
    p.name = "Lodrin4";
    const std::string text = trace::CollectSysInfo(p);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << i;
        }
    }
    const auto lines = Lines(text);
    const std::vector<std::string> headings = {"Operating System", "Memory Information", "Processor", "Drives",
                                               "Printer", "Ports", "Network", "Mouse", "Keyboard"};
    // Each search starts at the previous heading's position, so the headings must appear in this
    // order.
    size_t at = 0;
    ASSERT_FALSE(lines.empty());
    // The rest of the first line names the machine, which varies.
    EXPECT_EQ(lines[0].substr(0, 11), "Application");
    for (const auto& h : headings) {
        auto it = std::find(lines.begin() + long(at), lines.end(), h);
        ASSERT_NE(it, lines.end()) << h;
        at = size_t(it - lines.begin());
    }
    // No list of the machine's processes: not even this process is named.
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("Processes Running"), std::string::npos) << l;
        EXPECT_EQ(l.find("   Module Name"), std::string::npos) << l;
    }
    // rfind with position 0 tests whether the line starts with the prefix.
    auto c = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("   Drive C:", 0) == 0; });
    ASSERT_NE(c, lines.end());
    EXPECT_EQ(c->substr(0, 32), "   Drive C:...........Fixed     ");
    // The free count varies, so only the label and the " KB Free" end are checked.
    EXPECT_EQ(c->substr(c->size() - 8), " KB Free");
}

TEST(SysInfo, ColorsAndScreenSizeComeFromTheDisplay) {
    struct Case {
        int bits;
        int32_t twips;
        std::string colors, size;
    };
    // Colors is 2 to the power of the bits; 32 bits gives 4294967296, which does not fit in 32
    // bits. The size is twips divided by twips per pixel, so 1280*12/12 gives 1280.
    const std::vector<Case> cases = {
        {24, 15, "16777216", "1280 X 1024"},
        {32, 12, "4294967296", "1280 X 1024"},  // beyond 32 bits, at the screen's own twips per pixel
        {8, 15, "256", "1280 X 1024"},
        {0, 15, "<Unknown>", "<Unknown>"},  // no display: the console
    };
    plat::ProgramInfo p;
    p.folder = "/opt/lodrin4";
    p.name = "Lodrin4";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        auto ui = std::make_shared<testutil::ScriptedUi>();
        ui->bitsPerPixel = c.bits;
        ui->twipsX = ui->twipsY = c.twips;
        ui->screenW = 1280 * c.twips;
        ui->screenH = 1024 * c.twips;
        plat::SetUi(ui);
        const auto lines = Lines(trace::BuildSysInfoText(trace::CollectLinuxFacts(p)));
        plat::SetUi(nullptr);
        EXPECT_TRUE(Contains(lines, "   Colors.............." + c.colors));
        EXPECT_TRUE(Contains(lines, "   Screen size........." + c.size));
    }
    // A console UI has no display either, so both values stay <Unknown>.
    plat::SetUi(std::make_shared<plat::ConsoleUi>());
    const auto lines = Lines(trace::BuildSysInfoText(trace::CollectLinuxFacts(p)));
    plat::SetUi(nullptr);
    EXPECT_TRUE(Contains(lines, "   Colors..............<Unknown>"));
    EXPECT_TRUE(Contains(lines, "   Screen size.........<Unknown>"));
}

TEST(SysInfo, CollectingShowsTheHourglassAndLetsMessagesRunOnce) {
    auto ui = std::make_shared<testutil::ScriptedUi>();
    plat::SetUi(ui);
    plat::ProgramInfo p;
    p.folder = "/opt/lodrin4";
    p.name = "Lodrin4";
    std::vector<int> pointerAtDoEvents;
    // Records the pointer each time messages are processed during collecting.
    ui->onDoEvents = [&](int) { pointerAtDoEvents.push_back(ui->GetMousePointer()); };
    const std::string text = trace::CollectSysInfo(p);
    ui->onDoEvents = nullptr;
    plat::SetUi(nullptr);
    EXPECT_FALSE(text.empty());
    // Exactly one pointer change, to the hourglass; collecting does not set it back.
    EXPECT_EQ(ui->pointerChanges, std::vector<int>{plat::vbHourglass});  // not restored here
    EXPECT_EQ(pointerAtDoEvents, std::vector<int>{plat::vbHourglass});
}

TEST(SysInfo, FloppiesCountOnlyAAndBInTheirPlaces) {
    struct Case {
        std::vector<trace::SysFacts::Drive> drives;
        std::string floppies, disks;
    };
    // A floppy is counted only for A: in the first place and B: in the second. B: as the first
    // root counts as a disk, so B, C gives 0 floppies and 2 disks.
    const std::vector<Case> cases = {
        {{{'A', 2, std::nullopt}, {'B', 2, std::nullopt}, {'C', 3, 1000}}, "2", "1"},
        {{{'A', 2, std::nullopt}, {'C', 3, 1000}}, "1", "1"},
        {{{'B', 2, std::nullopt}, {'C', 3, 1000}}, "0", "2"},  // B: as the first root is no floppy
        {{}, "0", "0"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        auto f = Facts();
        f.drives = cases[i].drives;
        const auto lines = Lines(trace::BuildSysInfoText(f));
        EXPECT_TRUE(Contains(lines, "   Floppies............" + cases[i].floppies));
        EXPECT_TRUE(Contains(lines, "   Disks..............." + cases[i].disks));
    }
}
