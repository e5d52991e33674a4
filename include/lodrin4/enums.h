// The suite's public enumerations, as the type library publishes them
// (enumeration and member names exactly as published; values 32-bit signed).
#pragma once
#include <cstdint>

namespace lodrin4 {

#define ENUM_BEGIN(E) enum class E : int32_t {
#define ENUM_MEMBER(E, M, V) M = (V),
#define ENUM_END(E) };
#include "lodrin4/enum_table.inc"
#undef ENUM_BEGIN
#undef ENUM_MEMBER
#undef ENUM_END

}  // namespace lodrin4
