// Run-time errors: the one exception type that carries the original's error
// number, and the state that an error handler reads (number, source, line of
// the failing statement, text, help file and context).
#pragma once
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "lodrin4/RtError.h"

namespace plat {

// Error numbers used across the programs.
enum ErrNo : int32_t {
    errInvalidCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscript = 9,
    errDivByZero = 11,
    errTypeMismatch = 13,
    errBadFileNameOrNumber = 52,
    errFileNotFound = 53,
    errBadFileMode = 54,
    errFileAlreadyOpen = 55,
    errDeviceIO = 57,
    errFileExists = 58,
    errDiskFull = 61,
    errInputPastEnd = 62,
    errPermission = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectNotSet = 91,
    errInvalidNull = 94,
    errCantCreateObject = 429,
    errNoSuchMember = 438,
    errAutomation = 440,
    errWrongArgCount = 450,
};

// The run-time error is published with the library's automation layer.
using lodrin4::RtError;

// The platform's standard text for an error number ("Overflow", "File not found",
// "Application-defined or object-defined error" for numbers it does not know).
std::string StandardErrorText(int32_t number);
// The reason a file could not be written, for a line that names it: the
// standard text, and for "Disk full" (61) under a limit on the size of the
// files the process may write (ulimit -f), whose writes past it fail the same
// way, that limit as well.
std::string WriteFailureText(int32_t number);

[[noreturn]] void Raise(int32_t number, const std::string& source = {},
                        const std::string& description = {});

// Turns any exception into a run-time error: RtError as it is, the standard
// library's exceptions by the table (bad_alloc 7, out_of_range 9, overflow 6,
// filesystem errors by their error code: 53, 76, 70, 58, 61, 75, ...).
// The description is always the standard text, never the exception's message.
RtError ToRtError(std::exception_ptr e);

// A run-time error with a reason that our own code built from what it found
// (what a check of a file saw, the names of its tables and columns; never a
// password, nor the path of a user's file). The error trace shows the reason after the number's
// standard text; the description of any other error never reaches it.
struct ReasonedError : RtError {
    std::string reason;
    ReasonedError(int32_t num, std::string src, std::string why)
        : RtError(num, std::move(src), why), reason(std::move(why)) {}
};

// The pending error of the current procedure ("Err" of the original runtime):
// filled by the trace helper's catch, read by the error trace, cleared by it.
struct ErrState {
    int32_t number = 0;
    std::string source;
    std::string description;
    std::string helpFile;
    int32_t helpContext = 0;
    int32_t line = 0;  // number of the failing statement (10, 20, ...), 0 if none
    std::string reason;  // of a ReasonedError, "" for any other
    void Clear() { *this = ErrState{}; }
    void Set(const RtError& e, int32_t ln);
    // The exception as ToRtError makes it, with the reason of a ReasonedError.
    void Set(std::exception_ptr e, int32_t ln);
};
ErrState& Err();

}  // namespace plat
