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
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace trace {

// Entry into a traced procedure (module file name, procedure label, argument text).
void fsPUSH(const std::string& module, const std::string& label, const std::string& args = "");
// Exit from a traced procedure.
void fsPOP(const std::string& module, const std::string& label, const std::string& args = "");
// Called while a run-time error is pending (plat::Err()): records and reports it,
// clears it, and answers how the procedure goes on (empty in a silent run; never
// 1 or 2 in this system, so the caller always leaves through its normal exit).
std::optional<int> fsERROR(const std::string& module, const std::string& label);

class Proc {
public:
    Proc(const char* module, std::string label);
    Proc(const Proc&) = delete;
    Proc& operator=(const Proc&) = delete;
    ~Proc();
    // Marks the statement about to run (10, 20, 30 ... in text order).
    void at(int32_t statement) { line_ = statement; }
    int32_t line() const { return line_; }
    // From a catch(...) around the body: makes the current exception the pending
    // error with the marked statement as its line, and calls fsERROR.
    void fail();
    const std::string& module() const { return module_; }
    const std::string& label() const { return label_; }

private:
    std::string module_;
    std::string label_;
    int32_t line_ = 0;
};

}  // namespace trace
