// The error trace: call stack, start with "FSCLIENT.INI", trace records and
// their outputs (capture file, circular log, monitor), error interception.
//
// The trace never hands a failure to its caller: every step that can fail is
// guarded on its own and skipped, so a traced procedure never fails because
// of the trace.
#include "trace/failsafe.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/mail.h"
#include "platform/rterror.h"
#include "platform/step.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/unicode.h"
#include "platform/vbnum.h"
#include "trace/trace.h"

namespace trace {

namespace {

// Separates the fields of a stack entry: module, label and arguments.
const std::string kSep = " : ";

// A name holding either kind of slash is taken as a path, not as a name in the program folder.
bool HasSeparator(const std::string& s) { return s.find_first_of("\\/") != std::string::npos; }

// The folder without a trailing separator, "\" and the name; a root folder
// keeps its one separator.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/')) f.pop_back();
    // A folder made only of separators, such as "/", yields its first character plus the name, for
    // example "/error.log".
    if (f.empty() && !folder.empty()) return std::string(1, folder[0]) + name;
    // Otherwise the joint is always a backslash: folder "/opt/app/" with name "x.ini" gives
    // "/opt/app\x.ini".
    return f + "\\" + name;
}

// The value of a settings row with a buffer of 2: the negated digit.
int16_t SwitchValue(const std::string& text) {
    // Only the first character is read, so "1" yields -1 and "0" yields 0.
    double v = plat::Val(text.substr(0, 1));
    return int16_t(-int(plat::RoundHalfEven(v)));
}

// A 16-bit setting; no value when the text is no number or out of range.
std::optional<int16_t> Int16Setting(const std::string& text) {
    try {
        // CIntText throws for text that is not a number or is out of the 16-bit range, and the
        // catch turns that into no value, so the caller keeps its preset.
        return plat::CIntText(text);
    } catch (...) {
        return std::nullopt;
    }
}

// Gives the error number carried by an exception; if the conversion throws as well, out-of-memory
// is reported.
int32_t NumberOf(std::exception_ptr e) {
    try {
        return plat::ToRtError(e).number;
    } catch (...) {
        return plat::errOutOfMemory;
    }
}

// Guards DefaultObservers and gNextDefaultObserver, which Recorder constructors and destructors
// change.
std::mutex& ObserverMutex() {
    static std::mutex m;
    return m;
}
// Recorders attached to whichever trace is the process-wide one.
std::vector<std::pair<int, std::function<void(const TraceEvent&)>>>& DefaultObservers() {
    static std::vector<std::pair<int, std::function<void(const TraceEvent&)>>> v;
    return v;
}
// Ids for default observers start at 1 and rise with each Recorder; no id is handed out twice.
int gNextDefaultObserver = 1;

// Holds the process-wide Trace; Default creates it on first use and ResetDefault replaces it.
std::unique_ptr<Trace>& DefaultSlot() {
    static std::unique_ptr<Trace> t;
    return t;
}
std::string& ProgDir() {
    static std::string s;
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------

Trace::Trace(Services services) : svc_(std::move(services)) {
    // Index 0 holds the start text and 1..kMaxDepth hold the kept entries, so both arrays have
    // kMaxDepth + 1 slots.
    stack_.assign(kMaxDepth + 1, std::string());
    times_.assign(kMaxDepth + 1, 0);
    // Errors raised by the program itself carry the program's name as their
    // source (an empty source counts as the program's own, see Error).
    ownSource_ = Program().name;
}

Trace::~Trace() = default;

// Each service falls back to the platform's global one when none was injected.
const plat::ProgramInfo& Trace::Program() const { return svc_.program ? *svc_.program : plat::Program(); }
const plat::Clock& Trace::Clock() const { return svc_.clock ? *svc_.clock : plat::CurrentClock(); }
const plat::FileSystem& Trace::Files() const { return svc_.files ? *svc_.files : plat::Files(); }
plat::Ui& Trace::Ui() const { return svc_.ui ? *svc_.ui : plat::CurrentUi(); }

ReportWindow& Trace::Window() {
    // The report window and the monitor are resolved on first use and then kept; an injected one
    // takes precedence over the default.
    if (!window_) window_ = svc_.window ? svc_.window : DefaultReportWindow();
    return *window_;
}

MonitorLink* Trace::Monitor() {
    if (!monitor_) monitor_ = svc_.monitor ? svc_.monitor : MakeSocketMonitor();
    return monitor_.get();
}

// The difference is taken in 32 bits, so a tick counter that wraps past its maximum still gives
// the right elapsed milliseconds.
int64_t Trace::Elapsed() const { return int64_t(uint32_t(Clock().TickCount() - startTick_)); }

const std::string& Trace::StackEntry(int k) const {
    static const std::string empty;
    // Depths outside 0..kMaxDepth, negative ones included, yield an empty entry.
    return (k >= 0 && k <= kMaxDepth) ? stack_[size_t(k)] : empty;
}

std::string Trace::IniPath() const {
    // A program whose folder is unknown has no settings file (never one
    // looked up at the file system root or in the current folder).
    if (Program().folder.empty()) return std::string();
    return JoinFolder(Program().folder, kIniFileName);
}

std::string Trace::DateTimeText() const {
    plat::LocalTime t = Clock().Now();
    char b[64];
    // Month comes first, then day and a four-digit year, then the time, each zero-padded, so
    // character 10 is the space that Start replaces.
    std::snprintf(b, sizeof b, "%02d-%02d-%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                  t.second);
    return b;
}

void Trace::WaitWhileBusy() {
    // Sleeps between looks, so a procedure waiting for the report window
    // costs no processor time.
    while (busy_) Ui().WaitEvents(kBusyWaitMs);
}

void Trace::Notify(const TraceEvent& e) {
    // Each observer runs as its own step, so one that throws does not stop the others.
    for (auto& o : observers_) {
        plat::Step([&] { o.second(e); });
    }
    // Default observers hear only the process-wide trace. They are copied under the lock and
    // called after it is released, so an observer can create or destroy Recorders without
    // deadlock.
    if (DefaultSlot().get() == this) {
        std::vector<std::function<void(const TraceEvent&)>> copy;
        {
            std::lock_guard<std::mutex> lock(ObserverMutex());
            for (auto& o : DefaultObservers()) copy.push_back(o.second);
        }
        for (auto& f : copy) {
            plat::Step([&] { f(e); });
        }
    }
}

int Trace::AddObserver(std::function<void(const TraceEvent&)> f) {
    observers_.emplace_back(nextObserver_, std::move(f));
    // Returns this observer's id; RemoveObserver with an unknown id does nothing.
    return nextObserver_++;
}

void Trace::RemoveObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it)
        if (it->first == id) {
            observers_.erase(it);
            return;
        }
}

// ---------------------------------------------------------------------------
// Start

void Trace::ReadSettings(const std::string& folder, const std::string& iniPath) {
    // buffer limits the value's length as in the profile API, so a buffer of 2 keeps one
    // character.
    auto ini = [&](const char* section, const char* key, const char* def, size_t buffer) {
        return plat::GetPrivateProfileString(section, key, def, buffer, iniPath);
    };
    Settings& s = settings_;
    plat::Step([&] { s.mailAddress = ini("email", "Address", "", 255); });
    // Any number above zero turns writing on; an empty value leaves it off.
    plat::Step([&] { s.writeToDisk = plat::Val(ini("log file", "Write To Disk", "", 8)) > 0; });
    plat::Step([&] { s.captureToDisk = plat::Val(ini("log file", "Capture To Disk", "", 8)) > 0; });
    // The report path is read only when writing is on; otherwise it keeps its earlier value.
    if (s.writeToDisk) {
        plat::Step([&] {
            std::string v = ini("log file", "Log File", "", 128);
            if (v.empty()) v = "error.log";
            // A bare name goes into the program folder, so "error.log" becomes folder\error.log; a
            // value with a slash is used as given.
            s.reportPath = HasSeparator(v) ? v : JoinFolder(folder, v);
        });
    }
    struct Row {
        const char* section;
        const char* key;
        const char* def;
        int16_t* target;
    } rows[] = {
        {"preferences", "Silent Run", "0", &s.silentRun},
        {"preferences", "Display Mode", "0", &s.displayMode},
        {"include", "Resources", "1", &s.includeResources},
        {"include", "Memory", "1", &s.includeMemory},
        {"include", "Arguments", "1", &s.includeArguments},
        {"include", "User", "1", &s.includeUser},
    };
    for (auto& r : rows) {
        // Each row is its own step, so a key that fails leaves its field unchanged while the other
        // keys are still read.
        plat::Step([&] { *r.target = SwitchValue(ini(r.section, r.key, r.def, 2)); });
    }
}

void Trace::OpenCircular() {
    plat::Step([&] { circular_ = Files().OpenForWriting(settings_.circularPath); });
    // When opening fails, WriteCircular tries once more on the first record and switches the log
    // off if that fails too.
    if (!circular_) return;  // the first record write settles it
    // Records start at offset 512 (see WriteCircular), leaving room for this header, which is
    // written at offset 4.
    circular_->WriteAt(4, std::to_string(settings_.recordSize) + "HM100");
}

void Trace::Start() {
    // A second call does nothing. started_ is set before the settings file is read, so a failed
    // read is not retried.
    if (started_) return;
    const std::string folder = Program().folder;
    const std::string iniPath = IniPath();
    auto ini = [&](const char* section, const char* key, const char* def, size_t buffer) {
        // With no settings file every key reads its default, cut to the buffer as the profile call
        // would cut it.
        if (iniPath.empty()) return std::string(def).substr(0, buffer - 1);
        return plat::GetPrivateProfileString(section, key, def, buffer, iniPath);
    };
    // Up to the start text every failing step is skipped on its own.
    plat::Step([&] {
        std::string v = ini("Log File", "CircularLog", "0", 5);
        // Only a value starting with "1" turns the circular log on.
        settings_.circularOn = !v.empty() && v[0] == '1';
    });
    plat::Step([&] {
        settings_.circularPath = JoinFolder(folder, ini("CircularLog", "FileName", "circ0001.log", 128));
    });
    // Record size and count are read only when the circular log is on; a value that is not a
    // 16-bit number keeps the preset.
    if (settings_.circularOn) {
        plat::Step([&] {
            if (auto v = Int16Setting(ini("CircularLog", "RecordSize", "1024", 128))) settings_.recordSize = *v;
        });
        plat::Step([&] {
            if (auto v = Int16Setting(ini("CircularLog", "MaxRecords", "10", 128))) settings_.maxRecords = *v;
        });
        plat::Step([&] { OpenCircular(); });
    }
    started_ = true;
    // Stack slot 0 becomes the start text with the time; the space between date and time is
    // replaced by ", ".
    plat::Step([&] { stack_[0] = Msg(32) + " <" + DateTimeText().replace(10, 1, ", ") + ">"; });
    // From here a failing step ends the start, reported once.
    try {
        // A missing settings file leaves every setting at its preset.
        settings_.fileExists = !iniPath.empty() && Files().FileExists(iniPath);
        if (settings_.fileExists) ReadSettings(folder, iniPath);
        prefix_ = "[" + Program().name + "] ";
        // The tick taken here is the zero point of Elapsed and of every record time.
        startTick_ = Clock().TickCount();
        times_[0] = startTick_;
        MonitorLink* m = Monitor();
        // The monitor counts as on only when one exists and Find succeeds.
        monitorOn_ = m && m->Find();
        WriteLine(prefix_ + Msg(20, Clock().Now(), Program()) + "\r\n");
    } catch (...) {
        // Any failure in this block is shown once through InternalError, and the rest of the start
        // is skipped.
        InternalError(NumberOf(std::current_exception()), "fsSTART()");
        return;
    }
    plat::Step([&] { ownSource_ = Program().name; });
}

// ---------------------------------------------------------------------------
// Stack operations

void Trace::Push(const std::string& module, const std::string& label, const std::string& args) {
    // The first push starts the trace implicitly.
    if (!started_) plat::Step([&] { Start(); });
    plat::Step([&] {
        // With no record written yet and a monitor present, this push is timed to learn the entry
        // overhead, which later records subtract from their times.
        if (recordCount_ == 0 && monitorOn_) overheadStart_ = Elapsed();
    });
    plat::Step([&] { WaitWhileBusy(); });
    // At 32767 the push is dropped, with no record and no event.
    if (depth_ >= 32767) return;  // the 16-bit depth cannot rise further
    ++depth_;
    // Levels above kMaxDepth are counted in depth_ but are neither stored nor written.
    const bool kept = depth_ <= kMaxDepth;
    const bool active = settings_.captureToDisk || settings_.circularOn || monitorOn_;
    plat::Step([&] {
        // The entry is indented with one tab per level above 1, so depth 3 gives two tabs followed
        // by "module : label : args".
        if (kept) stack_[size_t(depth_)] = std::string(size_t(depth_ - 1), '\t') + module + kSep + label + kSep + args;
        if (active) {
            ++recordCount_;
            // The record is written before the depth number is prefixed, so entry records show no
            // depth; records are counted only while some output is active.
            if (kept) WriteLine(TraceRecord(entryOverhead_, false));
        }
        // Stored entries read "depth : " before the indented entry; TraceRecord strips that prefix
        // for exit records, and Pop searches for module and label.
        if (kept) stack_[size_t(depth_)] = std::to_string(depth_) + kSep + stack_[size_t(depth_)];
    });
    // The original switched off the system's own error boxes here; the file
    // layer never shows one, so there is nothing to switch.
    plat::Step([&] {
        if (overheadStart_ != 0) {
            // Only the timed push sets the entry overhead, and the timer is then cleared.
            entryOverhead_ = Elapsed() - overheadStart_;
            overheadStart_ = 0;
        }
    });
    TraceEvent e;
    e.kind = TraceEvent::Push;
    e.depth = depth_;
    e.module = module;
    e.label = label;
    Notify(e);
}

void Trace::Pop(const std::string& module, const std::string& label, const std::string&) {
    plat::Step([&] {
        // With exactly one record written and a monitor present, this pop is timed to learn the
        // exit overhead, as Push does for entry.
        if (recordCount_ == 1 && monitorOn_) overheadStart_ = Elapsed();
    });
    plat::Step([&] { WaitWhileBusy(); });
    TraceEvent e;
    e.module = module;
    e.label = label;
    e.depth = depth_;
    const bool active = settings_.captureToDisk || settings_.circularOn || monitorOn_;
    // Above kMaxDepth nothing was stored, so the pop is not checked. Within range, the top entry
    // must contain "module : label".
    if (depth_ > kMaxDepth) {
        // Beyond the kept entries: nothing to compare, write or clear.
        if (active) ++recordCount_;
        --depth_;
        e.kind = TraceEvent::Pop;
    } else if (depth_ >= 1 && stack_[size_t(depth_)].find(module + kSep + label) != std::string::npos) {
        plat::Step([&] {
            if (active) {
                ++recordCount_;
                WriteLine(TraceRecord(exitOverhead_, true));
            }
        });
        stack_[size_t(depth_)].clear();
        --depth_;
        e.kind = TraceEvent::Pop;
    } else {
        // A pop that does not match the top entry, or that comes at depth 0, resets the depth to 0
        // without clearing stored entries and writes no record.
        depth_ = 0;
        e.kind = TraceEvent::UnbalancedPop;
    }
    plat::Step([&] {
        if (overheadStart_ != 0) {
            exitOverhead_ = Elapsed() - overheadStart_;
            overheadStart_ = 0;
        }
    });
    Notify(e);
}

// ---------------------------------------------------------------------------
// Trace records and outputs

std::string Trace::TraceRecord(int64_t overheadMs, bool exit) {
    // The record time has the measured overhead subtracted and is also kept in times_ for the
    // current level.
    int64_t t = Elapsed() - overheadMs;
    if (depth_ >= 0 && depth_ <= kMaxDepth) times_[size_t(depth_)] = t;
    std::string entry = StackEntry(depth_);
    if (exit) {
        size_t p = entry.find(kSep);
        // Exit records drop the leading "depth : " and show only the indented entry.
        entry = p == std::string::npos ? entry : entry.substr(p + kSep.size());
    }
    char num[32];
    // The record number is zero-padded to five digits, for example 00042.
    std::snprintf(num, sizeof num, "%05d", recordCount_);
    std::string s = prefix_ + "[" + num + "] [" + FormatSeconds(t) + (exit ? "] <-" : "] ->") + entry;
    // Cutting before the second colon keeps "module : label" and drops the arguments, provided the
    // prefix and the time hold no colon.
    if (!settings_.IncludeArguments()) {
        size_t first = s.find(':');
        size_t second = first == std::string::npos ? first : s.find(':', first + 1);
        if (second != std::string::npos) s = plat::RTrim(s.substr(0, second));
    }
    if (settings_.IncludeResources() || settings_.IncludeMemory()) {
        // An injected memory reader replaces the Linux one.
        MemoryStatus m = svc_.memory ? svc_.memory() : LinuxMemoryStatus();
        if (settings_.IncludeResources() && settings_.IncludeMemory())
            s += " : [res =" + std::to_string(m.loadPercent) + "%, mem = " + std::to_string(m.availPhys) + "]";
        else if (settings_.IncludeResources())
            s += " : [res =" + std::to_string(m.loadPercent) + "%]";
        else
            s += " : [mem = " + std::to_string(m.availPhys) + "]";
    }
    if (settings_.IncludeUser()) s += kSep;  // the user text is empty in this system
    return s + "\r\n";
}

void Trace::WriteLine(const std::string& line) {
    // The report file gets lines only when capture and writing are both on. The line is converted
    // to code page 1252 and an extra CRLF is appended.
    if (settings_.captureToDisk && settings_.writeToDisk) {
        plat::Step([&] { Files().Append(settings_.reportPath, plat::Utf8ToCp1252(line) + "\r\n"); });
    }
    // Each output runs as its own step, so one that fails does not stop the next.
    if (settings_.circularOn) {
        plat::Step([&] { WriteCircular(line); });
    }
    if (monitorOn_) {
        plat::Step([&] { WriteMonitor(line); });
    }
}

void Trace::WriteCircular(const std::string& line) {
    // A log that could not be opened at start is opened here on first use, and the marker is
    // written at offset 0. If the open fails again, the circular log is switched off and the
    // record index is not advanced.
    if (!circular_) {
        plat::Step([&] { circular_ = Files().OpenForWriting(settings_.circularPath); });
        if (!circular_) {
            settings_.circularOn = false;
            return;
        }
        circular_->WriteAt(0, "HM100");
    }
    int32_t next = int32_t(recordIndex_) + 1;
    // The index runs from 1 to maxRecords and then wraps: with 10 records, the eleventh write goes
    // back to slot 1.
    if (next > settings_.maxRecords || next > 32767) next = 1;
    recordIndex_ = int16_t(next);
    if (settings_.recordSize <= 0) return;
    // Zero padding followed by truncation to recordSize gives a fixed-size image that clears the
    // old record's tail; longer lines are cut.
    std::string image = plat::Utf8ToCp1252(line) + std::string(1024, '\0');
    if (image.size() > size_t(settings_.recordSize)) image.resize(size_t(settings_.recordSize));
    // Slot n starts at 512 + (n - 1) * recordSize, so with 1024-byte records slot 3 starts at
    // 2560.
    circular_->WriteAt(int64_t(512) + int64_t(recordIndex_ - 1) * int64_t(settings_.recordSize), image);
}

void Trace::WriteMonitor(const std::string& line) {
    MonitorLink* m = Monitor();
    if (!m) return;
    std::string ansi = plat::Utf8ToCp1252(line);
    // The length sent is the UTF-8 length from Utf8Length, narrowed to 16 bits, while the bytes
    // sent are the code-page text.
    int32_t reply = m->Send(kMsgSetText, int16_t(plat::Utf8Length(line)), ansi);
    // A pause reply holds the program here: forms are disabled and events keep running until the
    // monitor lets go.
    if (reply != kReplyPause) return;
    if (svc_.enableForms) svc_.enableForms(false);
    for (;;) {
        // The loop ends when the first pause query answers 0 or the second answers non-zero.
        if (m->Send(kMsgPause, 1, std::string()) == 0) break;
        Ui().DoEvents();
        if (m->Send(kMsgPause, 2, std::string()) != 0) break;
    }
    if (svc_.enableForms) svc_.enableForms(true);
}

// ---------------------------------------------------------------------------
// Error interception

void Trace::InternalError(int32_t number, const std::string& procedure) {
    // The text names the procedure, the error number and that number's standard text.
    std::string text = procedure + " " + Msg(23) + " " + std::to_string(number) + ", '" +
                       plat::StandardErrorText(number) + "', inside FAILSAFE\r\n";
    try {
        Ui().MsgBox(text, plat::vbCritical | plat::vbOKOnly, "FailSafe" + Msg(24));
    } catch (...) {
        // If the box itself fails, a shorter box with the second error's number is tried, and a
        // failure of that one is ignored.
        try {
            int32_t second = NumberOf(std::current_exception());
            Ui().MsgBox(Msg(25) + std::to_string(second) + Msg(26) + "0", plat::vbOKOnly, "");
        } catch (...) {
        }
    }
}

std::string Trace::ErrorLine() const {
    // The word is Msg(16), trimmed and in upper case; the line uses level 0 of the record only.
    std::string word = plat::UpperAscii(plat::Trim(Msg(16)));
    return prefix_ + word + " " + std::to_string(record_.number[0]) + " at " + record_.module[0] + kSep +
           record_.procedure[0] + " " + ": Line " + std::to_string(record_.line[0]) + kSep + record_.text[0] +
           "\r\n";
}

namespace {

// The fields of one remote level; a field whose "!" is missing reads "<unknown>".
std::string NextField(std::string& rest) {
    // Each field ends at a "!", which is consumed. Once no "!" is left, every further field reads
    // "<unknown>" and rest stays as it is.
    size_t p = rest.find('!');
    if (p == std::string::npos) return "<unknown>";
    std::string f = rest.substr(0, p);
    rest.erase(0, p + 1);
    return f;
}

int32_t PositiveNumber(const std::string& field) {
    try {
        double v = plat::Val(field);
        // Zero, negative and non-numeric fields give 0, as do values that CLng rejects.
        if (v > 0) return plat::CLng(v);
    } catch (...) {
    }
    return 0;
}

}  // namespace

// The run-time error as it was pending when fsERROR was called.
struct Trace::PendingError {
    int32_t number = 0;
    int32_t line = 0;
    std::string source, helpFile;
    int32_t helpContext = 0;
    std::string reason;
};

std::string Trace::BeginError(const PendingError& e) {
    ErrorRecord& r = record_;
    // An error with no source counts as the program's own and is marked local; any other source is
    // marked remote.
    r.source[0] = e.source.empty() ? ownSource_ : e.source;
    r.source[0] += (r.source[0] == ownSource_) ? " (local)" : " (remote)";
    // Waits while a report is still busy, then makes sure the trace is started before the stack is
    // read.
    WaitWhileBusy();
    if (!started_) Start();
    r.codePointer = 0;
    r.category[0] = ClassName(ErrorClass(e.number)) + Msg(16);
    // The failing procedure: the deepest entry on the stack, without its depth.
    std::string entry;
    // Searches down from the deepest kept level for the first non-empty entry; an empty stack
    // yields an empty result.
    for (int k = std::min(depth_, kMaxDepth); k >= 1; --k) {
        if (!stack_[size_t(k)].empty()) {
            entry = stack_[size_t(k)];
            break;
        }
    }
    const size_t colon = entry.find(':');
    // Cutting after the first colon drops the "depth : " prefix and keeps the indented module,
    // label and arguments.
    return plat::LTrim(colon == std::string::npos ? std::string() : entry.substr(colon + 1));
}

void Trace::RecordFailingProcedure(std::string entry, const std::string& M, const std::string& L) {
    ErrorRecord& r = record_;
    size_t tab;
    while ((tab = entry.find('\t')) != std::string::npos) entry = plat::LTrim(entry.substr(tab + 1));
    const size_t c1 = entry.find(':');
    const std::string modulePart = plat::Trim(entry.substr(0, c1));
    std::string labelPart;
    if (c1 != std::string::npos) {
        // c1 + 2 skips the colon and the space that kSep puts after it.
        const std::string after = c1 + 2 <= entry.size() ? entry.substr(c1 + 2) : std::string();
        labelPart = plat::Trim(after.substr(0, after.find(':')));
    }
    // What the trapping handler passed, where it differs from the stack's entry.
    r.module[0] = modulePart;
    // Names are compared ignoring ASCII case and surrounding spaces, so only a real difference
    // appends " << " and the handler's name.
    if (!plat::EqualsIgnoreAsciiCase(plat::Trim(modulePart), plat::Trim(M))) r.module[0] = modulePart + " << " + M;
    r.procedure[0] = labelPart;
    if (!plat::EqualsIgnoreAsciiCase(plat::Trim(labelPart), plat::Trim(L))) r.procedure[0] = labelPart + " << " + L;
}

void Trace::RecordOwnError(const PendingError& e) {
    ErrorRecord& r = record_;
    r.helpFile[0] = e.helpFile;
    r.helpContext[0] = e.helpContext;
    r.text[0] = plat::StandardErrorText(e.number);
    // A reason our own code gave (no path, no password) follows the standard text.
    if (!e.reason.empty()) r.text[0] += " : " + e.reason;
    if (e.number < 0) {
        // An object error: shown as its offset from the object-error base.
        const int32_t offset = int32_t(int64_t(e.number) + 2147221504LL);
        r.number[0] = offset;
        // The text shows the offset's standard text before the text of the original number.
        r.text[0] = plat::StandardErrorText(offset) + " : " + plat::StandardErrorText(e.number);
    }
}

void Trace::UnfoldRemoteChain(int32_t n) {
    // A chain passed on by a component: count, then groups of five "!"-ended
    // fields, the first group at the highest level. A count above 10 or below
    // 0 is held to 0..10 (only levels 1..10 exist).
    ErrorRecord& r = record_;
    int32_t count = 0;
    // The count is the number at the front of the source, rounded; a failing conversion leaves it
    // at 0.
    plat::Step([&] { count = plat::CInt(plat::RoundHalfEven(plat::Val(r.source[0]))); });
    if (count < 0) count = 0;
    // With a count above kMaxLevels, the loop still reads every group so the stored ones stay
    // aligned, and only the last kMaxLevels groups are kept.
    r.levels = int16_t(std::min<int32_t>(count, kMaxLevels));
    r.text[0] = "Remote " + plat::StandardErrorText(plat::errAutomation);
    r.category[0] = ClassName(ErrorClass(plat::errAutomation));
    std::string rest = r.source[0];
    if (count > 0) {
        // The leading count, with optional spaces and sign, is cut from the text before the fields
        // are read.
        size_t i = rest.find_first_not_of(' ');
        if (i == std::string::npos) i = rest.size();
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
        rest.erase(0, i);
    }
    for (int32_t i = count; i >= 1; --i) {
        std::string f[5];
        for (auto& x : f) x = NextField(rest);
        if (i > kMaxLevels) continue;  // read and dropped
        const size_t li = size_t(i);
        r.source[li] = f[0] + " (remote)";
        r.module[li] = f[1];
        r.procedure[li] = f[2];
        r.line[li] = PositiveNumber(f[3]);
        r.number[li] = PositiveNumber(f[4]);
        // Every remote level takes its category from the error number passed in, not from its own
        // number.
        r.category[li] = ClassName(ErrorClass(n));
        r.text[li] = plat::StandardErrorText(r.number[li]);
        r.helpFile[li].clear();
        r.helpContext[li] = 0;
    }
    r.source[0] = ownSource_ + " (local)";
    r.number[0] = plat::errAutomation;
    r.helpFile[0].clear();
    r.helpContext[0] = 0;
    // Level 0 ends up holding the whole chain, nearest level first.
    for (int i = r.levels - 1; i >= 0; --i) {
        const size_t a = size_t(i), b = size_t(i + 1);
        r.source[a] += " << " + r.source[b];
        r.module[a] += " << " + r.module[b];
        r.procedure[a] += " << " + r.procedure[b];
    }
}

void Trace::CopyStackIntoRecord() {
    // The first entry is the depth as text, followed by every kept level from 1 upward.
    record_.stack.assign(1, std::to_string(depth_));
    for (int k = 1; k <= std::min(depth_, kMaxDepth); ++k) record_.stack.push_back(stack_[size_t(k)]);
}

std::optional<int> Trace::ShowReportWindow() {
    // The mouse pointer is set to the default for the window and restored afterwards, even when
    // showing fails.
    int pointer = plat::vbDefault;
    plat::Step([&] {
        pointer = Ui().GetMousePointer();
        Ui().SetMousePointer(plat::vbDefault);
    });
    std::optional<int> answer;
    // No answer is returned if the window throws.
    plat::Step([&] { answer = Window().ShowError(*this); });
    plat::Step([&] { Ui().SetMousePointer(pointer); });
    return answer;
}

std::optional<int> Trace::Error(const std::string& M, const std::string& L) {
    plat::ErrState& err = plat::Err();
    // The pending error is captured once before any step runs, so every later step reads the same
    // values.
    const PendingError pending{err.number, err.line, err.source, err.helpFile, err.helpContext, err.reason};
    std::optional<int> answer;
    // Up to the failing procedure's entry a failure is reported once in the
    // internal error box, and the error goes no further.
    std::string entry;
    bool begun = false;
    try {
        entry = BeginError(pending);
        begun = true;
    } catch (...) {
        // If BeginError fails, nothing is recorded or shown, but the error state is still cleared
        // below.
        plat::Step([&] { InternalError(NumberOf(std::current_exception()), "fsERROR()"); });
    }
    if (begun) {
        // From here a failing step is skipped and the next one runs.
        ErrorRecord& r = record_;
        plat::Step([&] { RecordFailingProcedure(entry, M, L); });
        plat::Step([&] {
            r.line[0] = pending.line;
            r.number[0] = pending.number;
            // The texts of every level are cleared before the own or remote branch fills them.
            for (auto& t : r.text) t.clear();
            r.levels = 0;
        });
        plat::Step([&] {
            // A "!" in the source marks a chain passed on by a component.
            if (r.source[0].find('!') != std::string::npos)
                UnfoldRemoteChain(pending.number);
            else
                RecordOwnError(pending);
        });
        plat::Step([&] { WriteLine(ErrorLine()); });
        plat::Step([&] { CopyStackIntoRecord(); });
        plat::Step([&] {
            TraceEvent e;
            e.kind = TraceEvent::Error;
            e.depth = depth_;
            e.module = M;
            e.label = L;
            e.number = pending.number;
            e.line = pending.line;
            Notify(e);
        });
        // The kit's preset answer is none in this system: the report
        // window's answer, unless the run is silent.
        if (!settings_.SilentRun()) answer = ShowReportWindow();
        // A mail and a report file follow the window only when an address is set or writing is on.
        if (!settings_.mailAddress.empty()) plat::Step([&] { MailReport(); });
        if (settings_.writeToDisk) plat::Step([&] { WriteReport(); });
    }
    // The error state is cleared and the busy flag dropped on every path, so a later Push or Error
    // no longer waits.
    err.Clear();
    busy_ = false;
    return answer;
}

// ---------------------------------------------------------------------------
// The process-wide instance

Trace& Default() {
    auto& slot = DefaultSlot();
    // Created on first use with default services.
    if (!slot) slot = std::make_unique<Trace>();
    return *slot;
}

void ResetDefault(Services services) {
    DefaultSlot() = std::make_unique<Trace>(std::move(services));
    // Replacing the trace also clears the stored program folder.
    ProgDir().clear();
}

void fsPUSH(const std::string& module, const std::string& label, const std::string& args) {
    // The trace's failures are contained in a step, so the caller never sees them.
    plat::Step([&] { Default().Push(module, label, args); });
}

void fsPOP(const std::string& module, const std::string& label, const std::string& args) {
    plat::Step([&] { Default().Pop(module, label, args); });
}

std::optional<int> fsERROR(const std::string& module, const std::string& label) {
    try {
        return Default().Error(module, label);
    } catch (...) {
        // If Error itself throws, the error state is still cleared and no answer is given.
        plat::Err().Clear();
        return std::nullopt;
    }
}

void TraceNote(const std::string& source, const std::string& text) {
    plat::Step([&] {
        Trace& t = Default();
        // Notes go through the same outputs as records, after the trace's prefix and the source
        // name.
        t.WriteLine(t.Prefix() + source + ": " + text + "\r\n");
    });
}

void SetProgrammVerzeichnis(const std::string& folder) { ProgDir() = folder; }
const std::string& ProgrammVerzeichnis() { return ProgDir(); }

Recorder::Recorder() {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    id_ = gNextDefaultObserver++;
    // The observer calls back into this Recorder, so the destructor removes it under the same lock
    // before the object is gone.
    DefaultObservers().emplace_back(id_, [this](const TraceEvent& e) { Add(e); });
}

Recorder::~Recorder() {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    auto& v = DefaultObservers();
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == id_) {
            v.erase(it);
            break;
        }
}

void Recorder::Add(const TraceEvent& e) {
    // Each event becomes one text line; a push at depth 2 gives "PUSH 2 mod : lbl".
    std::string ml = e.module + " : " + e.label;
    switch (e.kind) {
        case TraceEvent::Push: lines_.push_back("PUSH " + std::to_string(e.depth) + " " + ml); break;
        case TraceEvent::Pop: lines_.push_back("POP " + std::to_string(e.depth) + " " + ml); break;
        // Unbalanced pops are marked with "!" and show no depth.
        case TraceEvent::UnbalancedPop: lines_.push_back("POP! " + ml); break;
        case TraceEvent::Error:
            lines_.push_back("ERROR " + std::to_string(e.number) + " " + ml + " : Line " + std::to_string(e.line));
            break;
    }
}

}  // namespace trace
