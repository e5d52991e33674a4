// The error trace that nearly every procedure of Lodrin4 reports to, and the
// small helper that every traced procedure uses.
//
// The pattern of a traced procedure:
//
//     std::string CKorIni::Foo() {
//         std::string result;
//         trace::Proc fs("CKorIni", "Property (Get) Foo");   // fsPUSH now, fsPOP on exit
//         try {
//             fs.at(10); result = ...;
//             fs.at(20); ...;
//         } catch (...) {
//             fs.fail();   // fsERROR while this entry is still on the call stack
//         }
//         return result;   // the normal exit, with the result set before the error
//     }
//
// The scope object is created before the try block, never inside it.
//
// The trace is switched on by "FSCLIENT.INI" in the folder of the program file
// (see failsafe.h for the trace object, its services and its reset for tests).
//
// Watching the trace in a test of another area: a trace::Recorder attached to
// the process-wide trace records every push, pop and error as a text line,
// whatever the settings file says:
//
//     trace::ResetDefault();            // fresh trace (optional)
//     trace::Recorder rec;              // attached until it goes out of scope
//     gGlbConst().FLAGS();              // nested traced getters
//     EXPECT_EQ(rec.Lines(), (std::vector<std::string>{
//         "PUSH 1 CGlbConst : Property (Get) FLAGS",
//         "PUSH 2 CGlbConst : Property (Get) SWP_NOMOVE",
//         "POP 2 CGlbConst : Property (Get) SWP_NOMOVE",
//         "PUSH 2 CGlbConst : Property (Get) SWP_NOSIZE",
//         "POP 2 CGlbConst : Property (Get) SWP_NOSIZE",
//         "POP 1 CGlbConst : Property (Get) FLAGS"}));
//
// Line forms: "PUSH <new depth> <module> : <label>", "POP <depth> <module> :
// <label>", "POP! <module> : <label>" for an unbalanced pop (the depth drops
// to 0), "ERROR <number> <module> : <label> : Line <statement>". An error also
// opens the report window; without a display the console window prints the
// details to standard error and answers OK at once. To keep a test quiet and
// look at the error record instead:
//
//     auto window = testutil::ResetDefaultForTests();   // tests/support/scripted_report_window.h
//     ... a traced call that fails ...
//     EXPECT_EQ(window->shown.at(0).number[0], 53);
//     EXPECT_EQ(window->shown.at(0).line[0], 30);
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trace {

// Entry into a traced procedure (module file name, procedure label, argument text).
void fsPUSH(const std::string& module, const std::string& label, const std::string& args = "");
// Exit from a traced procedure.
void fsPOP(const std::string& module, const std::string& label, const std::string& args = "");
// Called while a run-time error is pending (plat::Err()): records and reports it,
// clears it, and answers how the procedure goes on (empty in a silent run; never
// 1 or 2 in this system, so the caller always leaves through its normal exit).
std::optional<int> fsERROR(const std::string& module, const std::string& label);

// A line of what a component noticed on the trace's outputs (capture file,
// circular log, monitor, as the settings switch them on): the program's
// prefix, the source, ": " and the text.
void TraceNote(const std::string& source, const std::string& text);

// While one lives, the procedures its thread runs stay out of the trace:
// work done beside the run's own steps (a guess the run may go without) is
// not the run's, and a failure in it is nobody's to report.
class Unseen {
public:
    Unseen();
    ~Unseen();
    Unseen(const Unseen&) = delete;
    Unseen& operator=(const Unseen&) = delete;
};

class Proc {
public:
    Proc(const char* module, std::string label);
    Proc(const Proc&) = delete;
    Proc& operator=(const Proc&) = delete;
    ~Proc();
    // Marks the statement about to run (10, 20, 30 ... in text order).
    void at(int32_t statement) { line_ = statement; }
    // From a catch(...) around the body: makes the current exception the pending
    // error with the marked statement as its line, and calls fsERROR.
    void fail();

private:
    std::string module_;
    std::string label_;
    int32_t line_ = 0;
    bool seen_ = true;   // not under Unseen
};

// The body of a plain property procedure: return a value or store a field,
// with its entry and exit on the error trace (the one statement is 10). A
// run-time error goes to the error trace and the procedure still leaves through
// its normal exit, a getter with what its result held (the type's empty value
// when the error came before the assignment). Labels carry the name only,
// never a value (some values hold a database login).
template <typename R, typename F>
R TracedGetFrom(const char* module, const char* name, F&& value) {
    R result{};
    Proc fs(module, std::string("Property (Get) ") + name);
    try {
        fs.at(10);
        result = value();
    } catch (...) {
        fs.fail();
    }
    return result;
}

template <typename T>
T TracedGet(const char* module, const char* name, const T& field) {
    return TracedGetFrom<T>(module, name, [&]() -> const T& { return field; });
}

// What TracedLet and TracedSet below do: the assignment as a traced procedure
// of its own.
template <typename T>
void TracedStore(const char* module, std::string label, T& field, const T& value) {
    Proc fs(module, std::move(label));
    try {
        fs.at(10);
        field = value;
    } catch (...) {
        fs.fail();
    }
}

// A value property ("Property (Let)") and an object property ("Property (Set)").
template <typename T>
void TracedLet(const char* module, const char* name, T& field, const T& value) {
    TracedStore(module, std::string("Property (Let) ") + name, field, value);
}
template <typename T>
void TracedSet(const char* module, const char* name, T& field, const T& value) {
    TracedStore(module, std::string("Property (Set) ") + name, field, value);
}

// The program directory of the command line, kept by the installer's Main
// (gProgrammVerzeichnis): empty until Main sets it. The error report reads it.
void SetProgrammVerzeichnis(const std::string& folder);
const std::string& ProgrammVerzeichnis();

struct TraceEvent;

// Records the pushes, pops and errors of the process-wide trace while it lives
// (it stays attached across trace::ResetDefault).
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    void Add(const TraceEvent& e);
    std::vector<std::string> lines_;
    int id_ = 0;
};

}  // namespace trace
