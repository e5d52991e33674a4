// The run-time error that the library's members and its automation layer throw:
// the error number a late-bound caller read (429 a class that is not registered,
// 438 no such member, 450 wrong number of arguments, 13 type mismatch, ...),
// its source and text, and the help file and context.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

#include "lodrin4/export.h"

namespace lodrin4 {

struct LODRIN4_API RtError : std::exception {
    int32_t number = 0;
    std::string source;
    std::string description;  // the platform's standard text unless a caller set its own
    std::string helpFile;
    int32_t helpContext = 0;

    RtError() = default;
    explicit RtError(int32_t num, std::string src = {}, std::string desc = {},
                     std::string hFile = {}, int32_t hCtx = 0);
    const char* what() const noexcept override { return description.c_str(); }
};

}  // namespace lodrin4
