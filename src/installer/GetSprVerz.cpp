/*
 * Maps a language code to its folder name with one switch, traced under the installer object; a
 * caught exception is reported, and whatever result was set is returned.
 */
#include "installer/GetSprVerz.h"

#include "trace/trace.h"

namespace lodrin4 {

std::string GetSprVerz(int32_t code) {
    std::string result;
    trace::Proc fs("CLodrin", "Function GetSprVerz");
    try {
        fs.at(10);
        switch (code) {
        case 1: result = "Kap_d"; break;
        case 2: result = "Kap_f"; break;
        case 3: result = "Kap_i"; break;
        case 6:
        case 7:
        case 8:
        case 9: result = "Kap_dfi"; break;
        // Zero, negative and any unlisted code all end here with the empty name.
        default: result.clear(); break;
        }
    } catch (...) {
        fs.fail();
    }
    return result;
}

}  // namespace lodrin4
