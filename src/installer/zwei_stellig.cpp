#include "installer/zwei_stellig.h"

#include <cstdio>

namespace lodrin4 {

std::string ZweiStellig(int32_t jahr) {
    const int32_t rest = jahr % 100;  // keeps the sign, as Mod does
    char b[8];
    std::snprintf(b, sizeof b, rest < 0 ? "-%02d" : "%02d", rest < 0 ? -rest : rest);
    return b;
}

}  // namespace lodrin4
