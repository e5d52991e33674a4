// Every test program starts with the environment the tests expect, also when it
// is run by hand rather than through CTest: the offscreen Qt platform, the folder
// of the built programs and the source folder (for golden files).
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LODRIN_TEST_BIN", LODRIN_TEST_BIN_DIR, 0);
        setenv("LODRIN_SOURCE_DIR", LODRIN_SOURCE_DIR_DEFAULT, 0);
    }
} const testEnvironment;
}  // namespace
