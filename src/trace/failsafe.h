// The error trace object behind fsPUSH / fsPOP / fsERROR: its injected
// services, its settings from "FSCLIENT.INI", the error record and the seams
// that the report window, the monitor link and tests plug into.
//
// Most code never sees this header: traced procedures use trace::Proc from
// trace/trace.h. The report window, the start-up code and tests use it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/progenv.h"

namespace plat {
class FileSystem;
class OffsetWriter;
class Ui;
class Mailer;
}  // namespace plat

namespace trace {

inline constexpr int kMaxDepth = 1000;   // deepest stack entry kept
inline constexpr int kMaxLevels = 10;    // remote error levels kept (1..10)
inline constexpr const char* kIniFileName = "FSCLIENT.INI";
// Version text of the kit in the start and stop lines.
inline constexpr const char* kKitVersion = "5.2 (Linux port)";
// How long a traced procedure waiting for the report window sleeps between looks.
inline constexpr int32_t kBusyWaitMs = 20;

// Values read from "FSCLIENT.INI". The six small switches keep the stored
// value of the original (the negated digit: "1" gives -1).
struct Settings {
    bool fileExists = false;
    bool circularOn = false;
    std::string circularPath;
    int32_t recordSize = 0;
    int16_t maxRecords = 0;
    std::string mailAddress;
    bool writeToDisk = false;
    bool captureToDisk = false;
    std::string reportPath;
    int16_t silentRun = 0;
    int16_t displayMode = 0;
    int16_t includeResources = 0;
    int16_t includeMemory = 0;
    int16_t includeArguments = 0;
    int16_t includeUser = 0;

    bool SilentRun() const { return silentRun == -1; }
    bool IncludeArguments() const { return includeArguments == -1; }
    bool DisplayMode() const { return displayMode != 0; }
    bool IncludeResources() const { return includeResources != 0; }
    bool IncludeMemory() const { return includeMemory != 0; }
    bool IncludeUser() const { return includeUser != 0; }
};

// Everything about one intercepted error; levels 0 (the program) to 10.
struct ErrorRecord {
    static constexpr int kLevels = kMaxLevels + 1;
    std::array<std::string, kLevels> source, module, procedure, text, category, helpFile;
    std::array<int32_t, kLevels> line{}, number{}, helpContext{};
    int16_t levels = 0;               // remote levels held, 0..10
    std::vector<std::string> stack;   // [0] the depth in decimal, [1..depth] the stack entries
    int32_t codePointer = 0;          // always 0 here
    std::string userText;             // set by the report window's OK
    std::string sysText;              // system information text the window held
};

// Memory facts of the resources/memory part of a trace record.
struct MemoryStatus {
    uint32_t loadPercent = 0;
    uint64_t totalPhys = 0, availPhys = 0;
    uint64_t totalVirtual = 0, availVirtual = 0;
};
// From /proc/meminfo and the process's own address space.
MemoryStatus LinuxMemoryStatus();

// The link to an outside monitor program that receives every trace line.
class MonitorLink {
public:
    virtual ~MonitorLink() = default;
    // Looks for a running monitor; true when one was found and accepted.
    virtual bool Find() = 0;
    // Sends one message (0x000C: a line, 0x0464: the pause poll) and returns
    // the monitor's reply; 0 when the monitor has gone away.
    virtual int32_t Send(uint32_t message, int32_t wParam, const std::string& ansiText) = 0;
};
// The monitor as a Unix socket: see MonitorSocketPath.
std::shared_ptr<MonitorLink> MakeSocketMonitor();
// "$XDG_RUNTIME_DIR/lodrin4-failsafe.sock"; empty when XDG_RUNTIME_DIR is
// unset, not absolute, not a folder owned by this user or open to others.
// A monitor program listens there and answers each frame (u32 message, i32
// wParam, u32 length, the CP1252 bytes; little-endian) with an i32 reply.
// A listener whose user id differs from ours is refused.
std::string MonitorSocketPath();
inline constexpr uint32_t kMsgSetText = 0x000C;
inline constexpr uint32_t kMsgPause = 0x0464;
inline constexpr int32_t kReplyPause = 128;

class Trace;

// The modal error report window. It reads trace.Record() and trace.Settings(),
// sets trace.SetBusy(true) while up, stores Record().userText and
// Record().sysText, and returns its answer (0 for OK).
class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    virtual int ShowError(Trace& trace) = 0;
};
// Without a display: prints the error details and the call sequence to
// standard error and answers OK at once, keeping the preset description.
class ConsoleReportWindow : public ReportWindow {
public:
    int ShowError(Trace& trace) override;
};
// The preset description of the report window.
inline constexpr const char* kPresetUserText = "Bitte beschreiben Sie, was sie eben gemacht haben";
// The window a trace uses when none was injected: the dialog of the window
// module when windows are in use, else the console one.
std::shared_ptr<ReportWindow> DefaultReportWindow();

// One push, pop or error as tests see it (trace::Recorder in trace.h).
struct TraceEvent {
    enum Kind { Push, Pop, UnbalancedPop, Error } kind = Push;
    int depth = 0;  // push: the new depth; pop: the depth of the entry left; error: the current depth
    std::string module, label;
    int32_t number = 0, line = 0;  // error only
};

// What the trace uses of the outside world. Empty members take the process's
// current ones (plat::CurrentClock(), plat::Program(), plat::Files(),
// plat::CurrentUi(), the socket monitor, the outbox mailer, /proc facts).
struct Services {
    const plat::Clock* clock = nullptr;
    std::optional<plat::ProgramInfo> program;
    const plat::FileSystem* files = nullptr;
    plat::Ui* ui = nullptr;
    std::shared_ptr<ReportWindow> window;
    std::shared_ptr<MonitorLink> monitor;
    const plat::Mailer* mailer = nullptr;
    std::function<MemoryStatus()> memory;
    std::function<void(bool enable)> enableForms;  // the monitor's pause disables the forms
    std::string tempFolder;  // parent of the private folder of the mail report ($TMPDIR, else /tmp)
};

class Trace {
public:
    explicit Trace(Services services = {});
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // The protocol.
    void Push(const std::string& module, const std::string& label, const std::string& args);
    void Pop(const std::string& module, const std::string& label, const std::string& args);
    std::optional<int> Error(const std::string& module, const std::string& label);
    void Start();

    // State the report window and tests read.
    bool Started() const { return started_; }
    bool Busy() const { return busy_; }
    void SetBusy(bool b) { busy_ = b; }
    int Depth() const { return depth_; }
    const std::string& StackEntry(int k) const;  // 0..1000; "" beyond
    int32_t RecordCount() const { return recordCount_; }
    int16_t CircularIndex() const { return recordIndex_; }
    const Settings& GetSettings() const { return settings_; }
    const std::string& Prefix() const { return prefix_; }
    bool MonitorOn() const { return monitorOn_; }
    ErrorRecord& Record() { return record_; }
    const ErrorRecord& Record() const { return record_; }
    std::string IniPath() const;
    const plat::ProgramInfo& Program() const;

    // Outputs.
    void WriteLine(const std::string& line);      // capture file, circular log, monitor
    std::string TraceRecord(int64_t overheadMs, bool exit);
    std::string ErrorLine() const;
    std::string ReportText() const;  // one report of the current record (UTF-8)
    void WriteReport();
    void MailReport();
    // Call tree lines of the report (without the 14 leading blanks).
    std::vector<std::string> CallTreeLines() const;

    // Observers (tests): called on every push, pop and error.
    int AddObserver(std::function<void(const TraceEvent&)> f);
    void RemoveObserver(int id);

    const Services& GetServices() const { return svc_; }

private:
    struct Impl;
    const plat::Clock& Clock() const;
    const plat::FileSystem& Files() const;
    plat::Ui& Ui() const;
    ReportWindow& Window();
    MonitorLink* Monitor();
    int64_t Elapsed() const;
    void WaitWhileBusy();
    void ReadSettings(const std::string& folder, const std::string& iniPath);
    void OpenCircular();
    void WriteCircular(const std::string& line);
    void WriteMonitor(const std::string& line);
    void InternalError(int32_t number, const std::string& procedure);
    // The steps of Error.
    struct PendingError;
    std::string BeginError(const PendingError& e);  // the failing procedure's stack entry
    void RecordFailingProcedure(std::string entry, const std::string& module, const std::string& label);
    void RecordOwnError(const PendingError& e);
    void UnfoldRemoteChain(int32_t number);
    void CopyStackIntoRecord();
    std::optional<int> ShowReportWindow();
    void Notify(const TraceEvent& e);
    std::string DateTimeText() const;

    Services svc_;
    std::shared_ptr<ReportWindow> window_;
    std::shared_ptr<MonitorLink> monitor_;
    bool started_ = false;
    bool busy_ = false;
    int depth_ = 0;
    std::vector<std::string> stack_;
    std::vector<int64_t> times_;
    int32_t recordCount_ = 0;
    std::string prefix_;
    std::string ownSource_;
    int64_t entryOverhead_ = 0, exitOverhead_ = 0, overheadStart_ = 0;
    bool monitorOn_ = false;
    Settings settings_;
    std::unique_ptr<plat::OffsetWriter> circular_;  // the circular log, open for the whole run
    int16_t recordIndex_ = 0;
    uint32_t startTick_ = 0;
    ErrorRecord record_;
    std::vector<std::pair<int, std::function<void(const TraceEvent&)>>> observers_;
    int nextObserver_ = 1;
};

// The process-wide instance that fsPUSH / fsPOP / fsERROR use.
Trace& Default();
// Replaces the process-wide instance with a fresh one (tests, and main() to
// wire production services). Also empties the program directory.
void ResetDefault(Services services = {});

// The kit's message table: the text of message n, "" for numbers not listed.
// Messages 20 and 31 (start and stop of a data capture) carry the date and
// time, 62 the program file and its version: the first form takes them from
// the process's clock and program, the second from the values given.
std::string Msg(int n);
std::string Msg(int n, const plat::LocalTime& now, const plat::ProgramInfo& program);
// Error categories: the index of an error number and the name of an index.
int16_t ErrorClass(int32_t number);
std::string ClassName(int16_t index);
// The seconds of a trace record: at least five integer digits, "." and three decimals.
std::string FormatSeconds(int64_t milliseconds);

}  // namespace trace
