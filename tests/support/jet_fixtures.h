// The Jet and ACE databases written by Windows programs, which cannot be made
// here. They lie in a folder beside the clone (CMake's LODRIN_JET_FIXTURES,
// by default <source>/../shared/fixtures/jet) and are only read from there: a
// test that converts one copies it into its own folder first.
//
//   const std::string nwind = jetfix::Datei("nwind.mdb");   // fails the test when missing
//   std::filesystem::copy_file(nwind, dir / "nwind.mdb");
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace jetfix {

inline std::string Ordner() { return LODRIN_JET_FIXTURES_DIR; }

// The path of a fixture file; a missing folder or file fails the calling test
// with a message that names the folder.
inline std::string Datei(const std::string& name) {
    const std::string pfad = Ordner() + "/" + name;
    if (!std::filesystem::is_directory(Ordner()))
        ADD_FAILURE() << "the folder of the Jet test databases is missing: " << Ordner()
                      << " (it lies beside the clone as ../shared/fixtures/jet; configure with "
                         "-DLODRIN_JET_FIXTURES=<folder> to name another)";
    else if (!std::filesystem::is_regular_file(pfad))
        ADD_FAILURE() << "the Jet test database " << name << " is missing from " << Ordner();
    return pfad;
}

// Copies a fixture into a folder of the test's (writable, as the conversion
// needs); the copy's path, empty when the fixture is missing.
inline std::string Kopie(const std::string& name, const std::string& ordner, const std::string& alsName = "") {
    const std::string quelle = Datei(name);
    if (!std::filesystem::is_regular_file(quelle)) return {};
    const std::string ziel = ordner + "/" + (alsName.empty() ? name : alsName);
    std::filesystem::copy_file(quelle, ziel, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(ziel, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return ziel;
}

}  // namespace jetfix
