// The name of a delivery's language folder for each language code.
#include <gtest/gtest.h>

#include "installer/GetSprVerz.h"
#include "trace/trace.h"

namespace {

// Codes 1 to 3 each give their own folder and 6 to 9 all give the shared "Kap_dfi"; every other
// code, including 0, 4, 5, negatives and both int32 limits, gives an empty name.
TEST(GetSprVerz, EveryCodeGivesItsFolderOrNothing) {
    const struct {
        int32_t code;
        const char* folder;
    } cases[] = {{1, "Kap_d"}, {2, "Kap_f"}, {3, "Kap_i"}, {6, "Kap_dfi"}, {7, "Kap_dfi"}, {8, "Kap_dfi"},
                 {9, "Kap_dfi"}, {0, ""},       {4, ""},       {5, ""},       {10, ""},      {-1, ""},
                 {-9, ""},       {INT32_MAX, ""}, {INT32_MIN, ""}};
    for (const auto& c : cases) EXPECT_EQ(lodrin4::GetSprVerz(c.code), c.folder) << c.code;
}

TEST(GetSprVerz, IsTracedAsAFunctionOfTheInstallerObject) {
    trace::Recorder rec;
    lodrin4::GetSprVerz(9);
    // Exactly one PUSH and one matching POP at depth 1 are expected, both under CLodrin.
    EXPECT_EQ(rec.Lines(), (std::vector<std::string>{"PUSH 1 CLodrin : Function GetSprVerz",
                                                     "POP 1 CLodrin : Function GetSprVerz"}));
}

}  // namespace
