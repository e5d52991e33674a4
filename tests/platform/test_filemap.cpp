// A whole file's bytes without a copy: the same bytes as ReadAll, mapped
// where the file can be mapped, read where it cannot, with ReadAll's errors.
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform_test_util.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

using platform_test::TempFolder;
using platform_test::WriteBytes;
using testutil::ErrorOf;

const plat::FileSystem& F() { return plat::Files(); }

// Whether the process has the file mapped now, by the system's own list.
bool Gemappt(const std::string& pfad) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0) return false;
    std::ifstream maps("/proc/self/maps");
    std::string zeile;
    const std::string inode = " " + std::to_string(st.st_ino) + " ";
    while (std::getline(maps, zeile))
        if (zeile.find(inode) != std::string::npos && zeile.find(pfad) != std::string::npos) return true;
    return false;
}

TEST(FilesMapped, TheBytesOfReadAllWithoutACopy) {
    TempFolder t;
    std::string inhalt;
    for (int k = 0; k < 300000; ++k) inhalt += static_cast<char>(k * 7 % 256);  // every byte, NUL too
    WriteBytes(t / "Gross.01s", inhalt);
    WriteBytes(t / "klein.01s", "A\r\nZ");

    {
        const std::unique_ptr<plat::FileBytes> b = F().ReadMapped(t.path() + "\\GROSS.01s");  // any case
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Bytes(), inhalt);
        EXPECT_TRUE(Gemappt(t / "Gross.01s"));
        // The bytes stay while the object lives, also when the name goes.
        ASSERT_EQ(::unlink((t / "Gross.01s").c_str()), 0);
        EXPECT_EQ(b->Bytes(), inhalt);
    }
    EXPECT_EQ(F().ReadMapped(t / "klein.01s")->Bytes(), "A\r\nZ");
    // Released with the object.
    {
        const auto b = F().ReadMapped(t / "klein.01s");
        EXPECT_TRUE(Gemappt(t / "klein.01s"));
    }
    EXPECT_FALSE(Gemappt(t / "klein.01s"));
}

TEST(FilesMapped, WhatCannotBeMappedIsReadAsReadAllReadsIt) {
    TempFolder t;
    WriteBytes(t / "leer.01s", "");
    EXPECT_EQ(F().ReadMapped(t / "leer.01s")->Bytes(), "");
    EXPECT_EQ(F().ReadMapped("/dev/null")->Bytes(), "");
    // A pipe with something in it: read, not mapped.
    ASSERT_EQ(::mkfifo((t / "rohr").c_str(), 0600), 0);
    std::thread schreiber([&] { WriteBytes(t / "rohr", "aus dem Rohr"); });
    EXPECT_EQ(F().ReadMapped(t / "rohr")->Bytes(), "aus dem Rohr");
    schreiber.join();
    // ReadAll's errors.
    EXPECT_EQ(ErrorOf([&] { F().ReadMapped(t / "fehlt.01s"); }), plat::errFileNotFound);
    EXPECT_EQ(ErrorOf([&] { F().ReadMapped(t.path()); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([] { F().ReadMapped("\\etc\\passwd"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([] { F().ReadMapped(""); }), ErrorOf([] { F().ReadAll(""); }));
}

}  // namespace
