// The set-up as a new user meets it: one line says what it installs, and what
// the package manager says goes to build/setup.log, shown only when the
// set-up fails. The package manager is a stand-in on PATH here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/test_files.h"

namespace {

using testutil::ReadBytes;
using testutil::TempFolder;
using testutil::WriteBytes;

class Setup : public ::testing::Test {
protected:
    void SetUp() override {
        // The script in a clone of its own, so its build folder is this test's.
        std::filesystem::create_directories(clone / "scripts");
        const char* source = std::getenv("LODRIN_SOURCE_DIR");
        ASSERT_TRUE(source);
        std::filesystem::copy_file(std::string(source) + "/scripts/setup", clone / "scripts/setup");
        std::filesystem::create_directories(tools.path());
        // Every package installed but the ones named in MISSING; apt-get
        // talks as much as it does on a fresh machine and ends as FAIL says.
        Tool("dpkg-query", "for p; do :; done\ncase \" $MISSING \" in *\" $p \"*) exit 1;; esac\n"
                           "echo 'install ok installed'\n");
        Tool("apt-get",
             "echo \"apt-get $*\" >> \"$0.calls\"\n"
             "i=0; while [ $i -lt 163 ]; do echo \"Unpacking package $i ...\"; echo \"Setting up $i\" >&2; "
             "i=$((i+1)); done\n"
             "[ -z \"$FAIL\" ] || { echo 'E: Unable to locate package' >&2; exit 100; }\n");
        Tool("id", "echo 0\n");
    }
    void Tool(const std::string& name, const std::string& body) {
        WriteBytes(tools / name, "#!/bin/sh\n" + body);
        ::chmod((tools / name).c_str(), 0755);
    }
    testutil::ChildExit Run(const std::string& missing, bool fail = false) {
        testutil::Child c;
        c.argv = {"/bin/bash", clone / "scripts/setup"};
        c.outputDir = out.path();
        c.env = {"PATH=" + tools.path() + ":" + std::getenv("PATH"), "MISSING=" + missing,
                 std::string("FAIL=") + (fail ? "1" : "")};
        return testutil::RunChild(c);
    }
    TempFolder clone, tools, out;
};

}  // namespace

TEST_F(Setup, ThePackageManagerTalksIntoTheLog) {
    const testutil::ChildExit e = Run("man-db sqlite3");
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, "Installing: sqlite3 man-db (the package manager's output goes to build/setup.log)\n");
    EXPECT_EQ(e.err, "");
    const std::string log = ReadBytes(clone / "build/setup.log");
    EXPECT_NE(log.find("Unpacking package 162 ..."), std::string::npos);
    EXPECT_NE(log.find("Setting up 162"), std::string::npos);
    EXPECT_EQ(ReadBytes(tools / "apt-get.calls"),
              "apt-get update -qq\napt-get install -y -qq --no-install-recommends sqlite3 man-db\n");
}

TEST_F(Setup, AFailureShowsWhatThePackageManagerSaid) {
    const testutil::ChildExit e = Run("man-db", true);
    EXPECT_EQ(e.status, 1);
    EXPECT_EQ(e.out, "Installing: man-db (the package manager's output goes to build/setup.log)\n");
    EXPECT_NE(e.err.find("Unpacking package 162 ...\n"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("E: Unable to locate package\n"), std::string::npos) << e.err;
    EXPECT_NE(e.err.find("The set-up failed; the package manager's output is above and in " + clone.path() +
                         "/build/setup.log.\n"),
              std::string::npos)
        << e.err;
}

TEST_F(Setup, NothingMissingSaysNothing) {
    const testutil::ChildExit e = Run("");
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "");
    EXPECT_FALSE(std::filesystem::exists(clone / "build"));
    EXPECT_FALSE(std::filesystem::exists(tools / "apt-get.calls"));
}
