// The two digits of a year that name its folders and files ("ka_12",
// "ZOVO12.mdb" for 2012).
#pragma once
#include <cstdint>
#include <string>

namespace lodrin4 {

// The two-digit form of a year, as Format(jahr Mod 100, "00") writes it: the
// remainder keeps the year's sign.
std::string ZweiStellig(int32_t jahr);

}  // namespace lodrin4
