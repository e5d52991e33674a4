// The inspection tool lodrin4-typelib, run as a program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace {

// The tool sits beside the test program (LODRIN_TEST_BIN names that folder too).
std::string ToolPath() {
    std::string folder;
    if (const char* bin = std::getenv("LODRIN_TEST_BIN")) folder = bin;
    if (folder.empty()) {
        char self[4096];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            std::string exe(self, static_cast<size_t>(n));
            folder = exe.substr(0, exe.rfind('/'));
        }
    }
    std::string p = folder + "/lodrin4-typelib";
    return ::access(p.c_str(), X_OK) == 0 ? p : std::string();
}

// Runs the tool with fixed arguments (no outside input reaches the shell line);
// returns its standard output (with its standard error when asked) and sets the
// exit status.
std::string RunTool(const std::string& args, int& status, const std::string& tool = ToolPath(),
                    bool withErrors = false) {
    std::string cmd = tool + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null");
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int rc = ::pclose(p);
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

class TypelibTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (ToolPath().empty()) GTEST_SKIP() << "lodrin4-typelib not built";
    }
};

}  // namespace

TEST_F(TypelibTool, ListsTheLibrary) {
    int rc = -1;
    std::string out = RunTool("", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("library Lodrin4 1.0 LIBID {87221B05-C707-4582-A58D-AF68DC6E2C2C} locale 0x0409"),
              std::string::npos);
    EXPECT_NE(out.find("classes: 8"), std::string::npos);
    EXPECT_NE(out.find("CGlbConst  CLSID {AED81928-80BC-4B9C-A60D-4855022868B4}  flags 0x0B  global  77 members"),
              std::string::npos);
    EXPECT_NE(out.find("CKorConst  CLSID {48466243-6104-49F2-8A75-B6AF478704AF}  flags 0x0B  global  267 members"),
              std::string::npos);
    EXPECT_NE(out.find("CLodrin  CLSID {DF8034B2-F1FB-451A-8349-6D9F53DCC4D9}"), std::string::npos);
    EXPECT_NE(out.find("enumerations: 54"), std::string::npos);
}

TEST_F(TypelibTool, ReadsMembersWithTheirType) {
    int rc = -1;
    EXPECT_EQ(RunTool("get CKorConst.KAT_JAHR_DIR", rc), "String \"ka_\"\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(RunTool("get CGlbConst.ZEILEN_DELIM", rc), "String \"; \"\n");  // the trailing blank shows
    EXPECT_EQ(RunTool("get CKorConst.GL_LEER_SIGN", rc), "String \" -1\"\n");
    EXPECT_EQ(RunTool("get CGlbConst.FLAGS", rc), "Long 3\n");
    EXPECT_EQ(RunTool("get ckorconst.twips_to_mm", rc), "Single 5.5\n");
    EXPECT_EQ(RunTool("get CKorConst.LDP_KUERZEL", rc), "Integer 5\n");
    EXPECT_EQ(RunTool("get CGlbConst.NO_SUCH", rc), "");
    EXPECT_NE(rc, 0);
}

// The tool links the library and sees its error trace only from outside, as
// the trace's monitor: the getter's entry and exit, nested ones between.
TEST_F(TypelibTool, GetWithTraceShowsTheTracesLinesAsItsMonitorReceivesThem) {
    int rc = -1;
    const std::string all = RunTool("get --trace CGlbConst.FLAGS", rc, ToolPath(), true);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(all.rfind("Long 3\n", 0), 0u) << all;
    const size_t push = all.find("->CGlbConst : Property (Get) FLAGS\n");
    const size_t nested = all.find("->\tCGlbConst : Property (Get) SWP_NOMOVE\n");
    const size_t pop = all.find("<-CGlbConst : Property (Get) FLAGS\n");
    EXPECT_NE(push, std::string::npos) << all;
    EXPECT_NE(nested, std::string::npos) << all;
    EXPECT_NE(pop, std::string::npos) << all;
    EXPECT_LT(push, nested);
    EXPECT_LT(nested, pop);
}

// Every constant once, byte for byte: each member of the two constant classes
// with its DISPID, declared type and value, and every enumeration member. The
// listing was checked row by row against the tables when it was made.
TEST_F(TypelibTool, EveryConstantAsTheGoldenListing) {
    int rc = -1;
    const std::string out = RunTool("constants", rc);
    EXPECT_EQ(rc, 0);
    const std::string golden = testutil::GoldenFile("constants/typelib_constants.txt", out);
    ASSERT_FALSE(golden.empty()) << "missing tests/golden/constants/typelib_constants.txt";
    EXPECT_EQ(out, golden);
}

TEST_F(TypelibTool, NeverPrintsThePassword) {
    // The tool in a folder of its own, beside deployment settings that hold a password.
    testutil::TempFolder dir;
    const std::string tool = dir / "lodrin4-typelib";
    std::filesystem::copy_file(ToolPath(), tool);
    const std::string secret = "Qz7#w";
    testutil::WriteBytes(dir / "lodrin4.deploy", "[Deployment]\r\nWorkgroupPassword=" + secret + "\r\n");
    ASSERT_EQ(::chmod((dir / "lodrin4.deploy").c_str(), 0600), 0);
    int rc = -1;
    for (const char* args : {"get CKorConst.KORVO_PASSWORD", "get --trace ckorconst.korvo_password", "constants",
                             "class CKorConst"}) {
        const std::string all = RunTool(args, rc, tool, true);
        EXPECT_EQ(rc, 0) << args;
        EXPECT_TRUE(all.find(secret) == std::string::npos) << args;  // the output itself is not shown here
        if (std::string(args) == "constants") {
            EXPECT_NE(all.find("  0x6803007C  KORVO_PASSWORD  String  (not shown)\n"), std::string::npos);
        }
    }
}

TEST_F(TypelibTool, ShowsAnEnumerationInPublishedOrder) {
    int rc = -1;
    std::string out = RunTool("enum EPosColor", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out,
              "enum EPosColor: 3 members\n"
              "  DEL_COL = 8421504 (0x00808080)\n"
              "  UNMARK_COL = -2147483640 (0x80000008)\n"
              "  PREIS_FIX_COL = 16711680 (0x00FF0000)\n");
}
