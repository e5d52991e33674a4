// The Jet and ACE databases written by Windows programs, which cannot be made
// here. They lie in a folder beside the clone (CMake's LODRIN_JET_FIXTURES,
// by default <source>/../shared/fixtures/jet) and are only read from there: a
// test that converts one copies it into its own folder first.
//
//   const std::string nwind = jetfix::Path("nwind.mdb");   // fails the test when missing
//   std::filesystem::copy_file(nwind, dir / "nwind.mdb");
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace jetfix {

inline std::string Folder() { return LODRIN_JET_FIXTURES_DIR; }

// The path of a fixture file; a missing folder or file fails the calling test
// with a message that names the folder.
inline std::string Path(const std::string& name) {
    const std::string path = Folder() + "/" + name;
    if (!std::filesystem::is_directory(Folder()))
        ADD_FAILURE() << "the folder of the Jet test databases is missing: " << Folder()
                      << " (it lies beside the clone as ../shared/fixtures/jet; configure with "
                         "-DLODRIN_JET_FIXTURES=<folder> to name another)";
    else if (!std::filesystem::is_regular_file(path))
        ADD_FAILURE() << "the Jet test database " << name << " is missing from " << Folder();
    return path;
}

// Copies a fixture into a folder of the test's (writable, as the conversion
// needs); the copy's path, empty when the fixture is missing.
inline std::string CopyInto(const std::string& name, const std::string& folder, const std::string& asName = "") {
    const std::string source = Path(name);
    if (!std::filesystem::is_regular_file(source)) return {};
    const std::string target = folder + "/" + (asName.empty() ? name : asName);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return target;
}

}  // namespace jetfix
