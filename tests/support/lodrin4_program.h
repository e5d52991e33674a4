// The program Lodrin4 of this build, for the tests that run it as a user
// runs it, and an installation given to the user who runs it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/delivery.h"
#include "support/jet_fixtures.h"
#include "support/test_files.h"

namespace testutil {

// The built program: in the folder that LODRIN_TEST_BIN names, else beside
// the test program.
inline std::string BuiltLodrin4() {
    const char* bin = std::getenv("LODRIN_TEST_BIN");
    if (bin && *bin) return std::string(bin) + "/Lodrin4";
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Lodrin4").string();
}

// Gives a tree to a user and group (links themselves, not what they point
// at); the paths that could not be given.
inline std::vector<std::string> GiveTreeTo(const std::string& root, uid_t user, gid_t group) {
    std::vector<std::string> failed;
    if (::lchown(root.c_str(), user, group) != 0) failed.push_back(root);
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (::lchown(e.path().c_str(), user, group) != 0) failed.push_back(e.path().string());
    return failed;
}

// A delivery of one chapter, N241 of 2011 for 2012, whose file in the
// cabinet is a database from Windows (a Jet file; the one at hand lacks the
// chapter's table "Info"); empty when that Jet file is missing.
inline std::optional<delivery::Builder> JetChapterDelivery() {
    const std::string jet = jetfix::Path("DateTestDatabase.mdb");
    if (!std::filesystem::exists(jet)) return std::nullopt;
    delivery::Builder d(2012);
    d.Pictures(0, 0).Chapter("N", 241, 2011).NotInCab();
    d.Member("N2411112.ka1", ReadBytes(jet));
    return d;
}

}  // namespace testutil
