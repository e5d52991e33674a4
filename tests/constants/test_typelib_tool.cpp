// The inspection tool lodrin4-typelib, run as a program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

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
// returns its standard output and sets the exit status.
std::string RunTool(const std::string& args, int& status) {
    std::string cmd = ToolPath() + " " + args + " 2>/dev/null";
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

TEST_F(TypelibTool, ReadsMembers) {
    int rc = -1;
    EXPECT_EQ(RunTool("get CKorConst.KAT_JAHR_DIR", rc), "ka_\n");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(RunTool("get CGlbConst.FLAGS", rc), "3\n");
    EXPECT_EQ(RunTool("get ckorconst.twips_to_mm", rc), "5.5\n");
    EXPECT_EQ(RunTool("get CKorConst.LDP_KUERZEL", rc), "5\n");
    EXPECT_EQ(RunTool("get CGlbConst.NO_SUCH", rc), "");
    EXPECT_NE(rc, 0);
}

TEST_F(TypelibTool, NeverPrintsThePassword) {
    int rc = -1;
    EXPECT_EQ(RunTool("get CKorConst.KORVO_PASSWORD", rc), "");
    EXPECT_EQ(RunTool("get ckorconst.korvo_password", rc), "");
    std::string members = RunTool("class CKorConst", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(members.find("0x6803007C  get  KORVO_PASSWORD As String"), std::string::npos);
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
