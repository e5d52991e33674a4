#include "platform/files.h"
#include "platform/rterror.h"
#include "platform_test_util.h"
#include "support/error_of.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform_test::ReadBytes;
using platform_test::TempFolder;
using platform_test::WriteBytes;
namespace fs = std::filesystem;

using testutil::ErrorOf;

// Every name in a folder, hidden ones included, straight from the system.
std::vector<std::string> RawNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void MakeReadOnly(const std::string& p) { ::chmod(p.c_str(), 0444); }

const plat::FileSystem& F() { return plat::Files(); }

struct ListCase {
    const char* pattern;
    int attributes;
    std::vector<std::string> expected;
};

TEST(FilesList, WildcardsAttributesAndOrder) {
    TempFolder t;
    for (const char* n : {"b.txt", "A.txt", "c.DAT", "noext", ".hidden", "x\\y.txt"}) WriteBytes(t / n, "1");
    fs::create_directory(t / "Sub");
    fs::create_directory(t / ".git");
    WriteBytes(t / "ro.txt", "r");
    MakeReadOnly(t / "ro.txt");
    const ListCase cases[] = {
        {"*", plat::attrNormal, {"A.txt", "b.txt", "c.DAT", "noext", "ro.txt"}},
        {"*.*", plat::attrNormal, {"A.txt", "b.txt", "c.DAT", "noext", "ro.txt"}},
        {"", plat::attrNormal, {"A.txt", "b.txt", "c.DAT", "noext", "ro.txt"}},
        {"*.TXT", plat::attrNormal, {"A.txt", "b.txt", "ro.txt"}},
        {"?.txt", plat::attrNormal, {"A.txt", "b.txt"}},
        {"c.dat", plat::attrNormal, {"c.DAT"}},
        {"*", plat::attrDirectory, {"A.txt", "b.txt", "c.DAT", "noext", "ro.txt", "Sub"}},
        {"*", plat::attrHidden, {".hidden", "A.txt", "b.txt", "c.DAT", "noext", "ro.txt"}},
        {"*", plat::attrHidden | plat::attrDirectory,
         {".git", ".hidden", "A.txt", "b.txt", "c.DAT", "noext", "ro.txt", "Sub"}},
        {"sub", plat::attrDirectory, {"Sub"}},
        {"sub", plat::attrNormal, {}},
        {"*.xyz", plat::attrNormal, {}},
        {"*.*", plat::attrReadOnly, {"A.txt", "b.txt", "c.DAT", "noext", "ro.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("pattern ") + c.pattern + " attributes " + std::to_string(c.attributes));
        EXPECT_EQ(F().List(t.path() + "\\" + c.pattern, c.attributes), c.expected);
    }
    // The folder part resolves regardless of case too; a missing folder lists nothing.
    WriteBytes(t / "Sub/in.txt", "1");
    EXPECT_EQ(F().List(t.path() + "\\SUB\\*.*"), std::vector<std::string>{"in.txt"});
    EXPECT_TRUE(F().List(t.path() + "\\missing\\*.*").empty());
}

TEST(FilesList, ListedAsDirSeesIt) {
    TempFolder t;
    WriteBytes(t / "korvo.ini", "1");
    WriteBytes(t / ".hidden.ini", "1");
    fs::create_directory(t / "Sub");
    EXPECT_TRUE(plat::Listed(t.path() + "\\KORVO.INI"));
    EXPECT_TRUE(plat::Listed(t.path() + "\\*.ini"));
    EXPECT_FALSE(plat::Listed(t.path() + "\\.hidden.ini"));  // normal attributes only
    EXPECT_FALSE(plat::Listed(t.path() + "\\Sub"));
    EXPECT_FALSE(plat::Listed(t.path() + "\\missing\\korvo.ini"));
    // The path of an empty setting finds nothing; an empty path is still an error.
    EXPECT_FALSE(plat::Listed("\\korvo.ini"));
    EXPECT_EQ(ErrorOf([] { plat::Listed(""); }), plat::errBadFileNameOrNumber);
}

// Listed answers what a listing answers, for every kind of entry under the
// name, under its own spelling or another case.
TEST(FilesList, ListedIsWhatTheListingFinds) {
    TempFolder t;
    WriteBytes(t / "kap.mdb", "1");
    WriteBytes(t / "NUR.MDB", "1");                  // only another case
    fs::create_directory(t / "ordner.mdb");
    WriteBytes(t / "Ordner.MDB", "1");               // a file beside a folder of the same name
    fs::create_directory(t / "nurordner.mdb");
    fs::create_symlink(t / "kap.mdb", t / "verweis.mdb");
    fs::create_symlink(t / "fehlt.mdb", t / "tot.mdb");
    WriteBytes(t / ".versteckt.mdb", "1");
    WriteBytes(t / "zähler.mdb", "1");
    for (const char* name : {"kap.mdb", "KAP.MDB", "nur.mdb", "ordner.mdb", "nurordner.mdb", "verweis.mdb", "tot.mdb",
                             ".versteckt.mdb", "ZÄHLER.mdb", "fehlt.mdb", "k?p.mdb", "*.MDB"}) {
        SCOPED_TRACE(name);
        const std::string p = t.path() + "\\" + name;
        EXPECT_EQ(plat::Listed(p), !F().List(p).empty());
    }
    EXPECT_TRUE(plat::Listed(t.path() + "\\ordner.mdb"));
    EXPECT_FALSE(plat::Listed(t.path() + "\\nurordner.mdb"));
    EXPECT_FALSE(plat::Listed(t.path() + "\\tot.mdb"));
}

// The existence test of a folder finds it under every spelling a path may
// give it, as the original's listing found a folder by its own "." entry.
TEST(FilesList, AFolderIsListedWhateverItsSpelling) {
    TempFolder t;
    fs::create_directories(t / "Ordner/unter");
    fs::create_directories(t / "leer");
    fs::create_directories(t / ".versteckt");
    WriteBytes(t / "Ordner/datei.txt", "x");
    const std::string d = t.path();
    const std::pair<std::string, bool> cases[] = {
        {d + "\\Ordner", true},            {d + "\\ordner", true},            {d + "/Ordner/", true},
        {d + "\\Ordner\\", true},          {d + "\\Ordner\\.", true},         {d + "/ordner/./", true},
        {d + "\\Ordner\\unter\\..", true}, {d + "\\leer", true},              {d + "\\leer\\", true},
        {d + "\\leer\\.", true},           {d + "\\Ordner\\datei.txt", true}, {d + "\\Ordner\\*.txt", true},
        {d + "\\Ordner\\u*", true},        {d + "\\leer\\*", true},           {d + "\\leer\\*.*", true},
        {d + "\\fehlt", false},            {d + "\\fehlt\\", false},          {d + "\\fehlt\\.", false},
        {d + "\\fehlt\\*", false},         {d + "\\leer\\x*", false},         {d + "\\.versteckt", false},
        {d + "\\Ordner\\datei.txt\\.", false}, {"\\Ordner", false},           {"", false},
    };
    for (const auto& [pfad, gefunden] : cases) {
        SCOPED_TRACE(pfad);
        EXPECT_EQ(plat::FolderListed(pfad), gefunden);
    }
    // "." and ".." as the path itself: the current folder and its parent.
    const std::string vorher = fs::current_path();
    ASSERT_EQ(::chdir((t / "leer").c_str()), 0);
    const bool punkt = plat::FolderListed("."), punkte = plat::FolderListed("..");
    ASSERT_EQ(::chdir(vorher.c_str()), 0);
    EXPECT_TRUE(punkt);
    EXPECT_TRUE(punkte);
}

TEST(FilesAttributes, AttrAndLength) {
    TempFolder t;
    WriteBytes(t / "five.txt", "12345");
    WriteBytes(t / ".dot", "");
    WriteBytes(t / "ro.txt", "r");
    MakeReadOnly(t / "ro.txt");
    fs::create_directory(t / "d");
    EXPECT_EQ(F().GetAttr(t / "five.txt"), plat::attrNormal);
    EXPECT_EQ(F().GetAttr(t / "FIVE.TXT"), plat::attrNormal);
    EXPECT_EQ(F().GetAttr(t / ".dot"), plat::attrHidden);
    EXPECT_EQ(F().GetAttr(t / "ro.txt"), plat::attrReadOnly);
    EXPECT_EQ(F().GetAttr(t / "d"), plat::attrDirectory);
    EXPECT_EQ(ErrorOf([&] { F().GetAttr(t / "none"); }), plat::errFileNotFound);
    EXPECT_EQ(F().FileLen(t.path() + "\\Five.txt"), 5);
    EXPECT_EQ(ErrorOf([&] { F().FileLen(t / "none"); }), plat::errFileNotFound);
    F().SetReadOnly(t / "five.txt", true);
    EXPECT_EQ(F().GetAttr(t / "five.txt"), plat::attrReadOnly);
    F().SetReadOnly(t / "five.txt", false);
    EXPECT_EQ(F().GetAttr(t / "five.txt"), plat::attrNormal);
}

TEST(FilesKill, DeletesAndRefusesReadOnlyEvenForRoot) {
    TempFolder t;
    WriteBytes(t / "gone.txt", "1");
    WriteBytes(t / "ro.txt", "1");
    MakeReadOnly(t / "ro.txt");
    F().Kill(t.path() + "\\GONE.TXT");
    EXPECT_FALSE(fs::exists(t / "gone.txt"));
    EXPECT_EQ(ErrorOf([&] { F().Kill(t / "ro.txt"); }), plat::errPermission);
    EXPECT_TRUE(fs::exists(t / "ro.txt"));
    EXPECT_EQ(ErrorOf([&] { F().Kill(t / "none.txt"); }), plat::errFileNotFound);
    fs::create_directory(t / "dir");
    EXPECT_EQ(ErrorOf([&] { F().Kill(t / "dir"); }), plat::errFileNotFound);
    EXPECT_TRUE(fs::exists(t / "dir"));
}

TEST(FilesKill, WildcardDeletesMatchingFilesOnly) {
    TempFolder t;
    for (const char* n : {"a.tmp", "B.TMP", "keep.txt", ".h.tmp"}) WriteBytes(t / n, "1");
    F().Kill(t.path() + "\\*.tmp");
    EXPECT_EQ(RawNames(t.path()), (std::vector<std::string>{".h.tmp", "keep.txt"}));
    EXPECT_EQ(ErrorOf([&] { F().Kill(t.path() + "\\*.tmp"); }), plat::errFileNotFound);
}

TEST(FilesFolders, MkDirRmDirErrors) {
    TempFolder t;
    F().MkDir(t.path() + "\\New");
    EXPECT_TRUE(fs::is_directory(t / "New"));
    EXPECT_EQ(ErrorOf([&] { F().MkDir(t.path() + "\\new"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().MkDir(t.path() + "\\missing\\x"); }), plat::errPathNotFound);
    WriteBytes(t / "New/f", "1");
    EXPECT_EQ(ErrorOf([&] { F().RmDir(t.path() + "\\NEW"); }), plat::errPathFileAccess);
    fs::remove(t / "New/f");
    F().RmDir(t.path() + "\\NEW");
    EXPECT_FALSE(fs::exists(t / "New"));
    EXPECT_EQ(ErrorOf([&] { F().RmDir(t.path() + "\\New"); }), plat::errPathNotFound);
}

// A folder of the user's own (the outbox, the scratch folder): only its owner
// may enter it, whatever the umask; otherwise as MkDir.
TEST(FilesFolders, PrivateFolderIsItsOwnersAlone) {
    TempFolder t;
    const mode_t old = ::umask(0);
    F().MkPrivateDir(t.path() + "\\Post");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((t / "Post").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(ErrorOf([&] { F().MkPrivateDir(t.path() + "\\post"); }), plat::errPathFileAccess);
    WriteBytes(t / "datei", "x");
    EXPECT_EQ(ErrorOf([&] { F().MkPrivateDir(t / "datei"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().MkPrivateDir(t.path() + "\\missing\\x"); }), plat::errPathNotFound);
}

TEST(FilesRename, ErrorsAndCaseChange) {
    TempFolder t;
    WriteBytes(t / "old.txt", "o");
    WriteBytes(t / "taken.txt", "t");
    EXPECT_EQ(ErrorOf([&] { F().Rename(t / "old.txt", t.path() + "\\TAKEN.txt"); }), plat::errFileExists);
    EXPECT_EQ(ReadBytes(t / "taken.txt"), "t");
    EXPECT_EQ(ErrorOf([&] { F().Rename(t / "none.txt", t / "x.txt"); }), plat::errFileNotFound);
    EXPECT_EQ(ErrorOf([&] { F().Rename(t / "old.txt", t.path() + "\\missing\\x.txt"); }), plat::errPathNotFound);
    F().Rename(t.path() + "\\OLD.txt", t / "new.txt");
    EXPECT_EQ(ReadBytes(t / "new.txt"), "o");
    F().Rename(t / "new.txt", t / "NEW.TXT");  // a change of case only
    EXPECT_EQ(RawNames(t.path()), (std::vector<std::string>{"NEW.TXT", "taken.txt"}));
}

TEST(FilesCopy, CopiesThroughTemporaryNameWithErrors) {
    TempFolder t;
    WriteBytes(t / "src.bin", std::string("a\0b\r\n", 5));
    fs::create_directory(t / "out");
    F().Copy(t.path() + "\\SRC.bin", t.path() + "\\OUT\\dst.bin");
    EXPECT_EQ(ReadBytes(t / "out/dst.bin"), std::string("a\0b\r\n", 5));
    EXPECT_EQ(RawNames(t / "out"), std::vector<std::string>{"dst.bin"});
    // Overwrites an existing file, found regardless of case.
    WriteBytes(t / "src.bin", "new");
    F().Copy(t / "src.bin", t.path() + "\\out\\DST.BIN");
    EXPECT_EQ(ReadBytes(t / "out/dst.bin"), "new");
    EXPECT_EQ(RawNames(t / "out"), std::vector<std::string>{"dst.bin"});

    EXPECT_EQ(ErrorOf([&] { F().Copy(t / "none", t / "out/x"); }), plat::errFileNotFound);
    EXPECT_EQ(ErrorOf([&] { F().Copy(t / "src.bin", t / "missing/x"); }), plat::errPathNotFound);
    MakeReadOnly(t / "out/dst.bin");
    EXPECT_EQ(ErrorOf([&] { F().Copy(t / "src.bin", t / "out/dst.bin"); }), plat::errPermission);
    EXPECT_EQ(RawNames(t / "out"), std::vector<std::string>{"dst.bin"});
    // The copy of a read-only file may be written by its owner: a later run replaces it.
    F().Copy(t / "out/dst.bin", t / "ro-copy.bin");
    EXPECT_EQ(F().GetAttr(t / "ro-copy.bin"), plat::attrNormal);
    F().Copy(t / "src.bin", t / "ro-copy.bin");
    EXPECT_EQ(ReadBytes(t / "ro-copy.bin"), "new");
}

// A delivery on read-only media: every copy keeps the source's bits and
// gains the owner's write bit, so the next run can replace it. It never keeps
// setuid, setgid or sticky: a delivery must not plant a program that runs
// with the rights of whoever installed it.
TEST(FilesCopy, TheCopyIsWritableByItsOwnerWhateverTheSource) {
    TempFolder t;
    const std::pair<mode_t, uint32_t> cases[] = {
        {0444, 0644}, {0400, 0600}, {0555, 0755}, {0640, 0640}, {0600, 0600}, {0000, 0200},
        {06755, 0755}, {04555, 0755}, {02750, 0750}, {01777, 0777}, {07000, 0200},
    };
    for (const auto& [quelle, kopie] : cases) {
        SCOPED_TRACE(quelle);
        const std::string src = t / ("src" + std::to_string(quelle));
        WriteBytes(src, "data");
        ::chmod(src.c_str(), quelle);
        F().Copy(src, t / "copy");
        EXPECT_EQ(F().Status(t / "copy")->mode, kopie);
        EXPECT_EQ(ReadBytes(t / "copy"), "data");
    }
}

// A copy takes the file under the source's name, never what a link there
// points at: a delivered link to a file elsewhere copies nothing.
TEST(FilesCopy, ALinkIsNeverFollowed) {
    TempFolder t;
    WriteBytes(t / "geheim", "privat");
    fs::create_directory(t / "lieferung");
    fs::create_symlink(t / "geheim", t / "lieferung/zlink.txt");
    fs::create_symlink(t / "fehlt", t / "lieferung/tot.txt");
    fs::create_directory(t / "ziel");
    EXPECT_EQ(ErrorOf([&] { F().Copy(t / "lieferung/zlink.txt", t / "ziel/zlink.txt"); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().Copy(t.path() + "\\LIEFERUNG\\ZLINK.TXT", t / "ziel/z.txt"); }),
              plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().Copy(t / "lieferung/tot.txt", t / "ziel/tot.txt"); }), plat::errPathFileAccess);
    EXPECT_EQ(RawNames(t / "ziel"), std::vector<std::string>{});
}

// Clearing the read-only bit acts on the file under the name: a link there is
// refused and what it points at keeps its bits.
TEST(FilesAttributes, SetReadOnlyNeverActsThroughALink) {
    TempFolder t;
    WriteBytes(t / "fremd.mdb", "x");
    ::chmod((t / "fremd.mdb").c_str(), 0440);
    fs::create_symlink(t / "fremd.mdb", t / "KvLodrin.mdb");
    EXPECT_EQ(ErrorOf([&] { F().SetReadOnly(t / "KvLodrin.mdb", false); }), plat::errPathFileAccess);
    EXPECT_EQ(ErrorOf([&] { F().SetReadOnly(t.path() + "\\kvlodrin.MDB", true); }), plat::errPathFileAccess);
    EXPECT_EQ(F().Status(t / "fremd.mdb")->mode, 0440u);
    EXPECT_TRUE(fs::is_symlink(t / "KvLodrin.mdb"));
    // The file itself, as before.
    WriteBytes(t / "eigen.mdb", "x");
    ::chmod((t / "eigen.mdb").c_str(), 0444);
    F().SetReadOnly(t / "eigen.mdb", false);
    EXPECT_EQ(F().Status(t / "eigen.mdb")->mode, 0644u);
    F().SetReadOnly(t / "eigen.mdb", true);
    EXPECT_EQ(F().Status(t / "eigen.mdb")->mode, 0444u);
}

// A file made like another takes its bits (never setuid, setgid or sticky;
// always the owner's write) on the file itself: a link under the name is left
// as it is, and what it points at keeps its bits.
TEST(FilesAttributes, TakeAccessOfActsOnTheFileItselfOnly) {
    TempFolder t;
    WriteBytes(t / "vorbild.mdb", "x");
    const std::pair<mode_t, mode_t> cases[] = {{0640, 0640}, {0444, 0644}, {06755, 0755}, {01777, 0777}};
    for (const auto& [like, expected] : cases) {
        ::chmod((t / "vorbild.mdb").c_str(), like);
        WriteBytes(t / "neu.mdb", "y");
        ::chmod((t / "neu.mdb").c_str(), 0600);
        F().TakeAccessOf(t / "neu.mdb", t.path() + "\\VORBILD.mdb");
        EXPECT_EQ(F().Status(t / "neu.mdb")->mode, expected) << std::oct << like;
        EXPECT_EQ(F().Status(t / "neu.mdb")->owner, F().Status(t / "vorbild.mdb")->owner);
    }
    WriteBytes(t / "fremd.mdb", "z");
    ::chmod((t / "fremd.mdb").c_str(), 0600);
    fs::create_symlink(t / "fremd.mdb", t / "link.mdb");
    ::chmod((t / "vorbild.mdb").c_str(), 0644);
    F().TakeAccessOf(t / "link.mdb", t / "vorbild.mdb");
    EXPECT_EQ(F().Status(t / "fremd.mdb")->mode, 0600u);
    F().TakeAccessOf(t / "fehlt.mdb", t / "vorbild.mdb");   // nothing to act on: nothing happens
    EXPECT_FALSE(F().Status(t / "fehlt.mdb"));
}

// A file written over one that carries setuid, setgid or sticky keeps its
// permission bits, never those: what is written is not what was there.
TEST(FilesWrite, AWriteOverAFileNeverKeepsSetuidSetgidOrSticky) {
    TempFolder t;
    for (const char* name : {"a.ka1", "b.ka1", "c.ka1"}) {
        WriteBytes(t / name, "alt");
        ::chmod((t / name).c_str(), 06755);
    }
    F().WriteAtomic(t / "a.ka1", "neu");
    auto w = F().CreateAtomic(t / "b.ka1");
    w->Write("neu", 3);
    w->Commit();
    auto ordner = F().OpenFolder(t.path());
    auto v = ordner->CreateAtomic("c.ka1");
    v->Write("neu", 3);
    v->Commit();
    for (const char* name : {"a.ka1", "b.ka1", "c.ka1"}) {
        EXPECT_EQ(F().Status(t / name)->mode, 0755u) << name;
        EXPECT_EQ(ReadBytes(t / name), "neu") << name;
    }
}

TEST(FilesWrite, AtomicWriteLeavesNoTemporaryFile) {
    TempFolder t;
    F().WriteAtomic(t.path() + "\\out.xml", "first");
    EXPECT_EQ(ReadBytes(t / "out.xml"), "first");
    F().WriteAtomic(t.path() + "\\OUT.XML", "second");
    EXPECT_EQ(ReadBytes(t / "out.xml"), "second");
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"out.xml"});
    EXPECT_EQ(ErrorOf([&] { F().WriteAtomic(t / "missing/out.xml", "x"); }), plat::errPathNotFound);
    MakeReadOnly(t / "out.xml");
    EXPECT_EQ(ErrorOf([&] { F().WriteAtomic(t / "out.xml", "third"); }), plat::errPermission);
    EXPECT_EQ(ReadBytes(t / "out.xml"), "second");
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"out.xml"});
    fs::create_directory(t / "adir");
    EXPECT_EQ(ErrorOf([&] { F().WriteAtomic(t / "adir", "x"); }), plat::errPathFileAccess);
}

TEST(FilesWrite, AtomicWriteKeepsPermissions) {
    TempFolder t;
    mode_t old = ::umask(022);
    F().WriteAtomic(t / "new.txt", "n");
    ::umask(old);
    struct stat st {};
    ::stat((t / "new.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // as any new file, not the temporary file's own
    ::chmod((t / "new.txt").c_str(), 0600);
    F().WriteAtomic(t / "new.txt", "again");
    ::stat((t / "new.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FilesWrite, WriterInPiecesShowsTheFileOnlyOnCommit) {
    TempFolder t;
    WriteBytes(t / "Kap.ka1", "old");
    ::chmod((t / "Kap.ka1").c_str(), 0640);
    {
        auto w = F().CreateAtomic(t.path() + "\\KAP.KA1");
        w->Write("new ", 4);
        w->Write("data", 4);
        EXPECT_EQ(ReadBytes(t / "Kap.ka1"), "old");
        w->Commit();
    }
    EXPECT_EQ(ReadBytes(t / "Kap.ka1"), "new data");
    struct stat st {};
    ::stat((t / "Kap.ka1").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        auto w = F().CreateAtomic(t / "Kap.ka1");
        w->Write("lost", 4);
    }  // dropped without Commit
    EXPECT_EQ(ReadBytes(t / "Kap.ka1"), "new data");
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"Kap.ka1"});
    EXPECT_EQ(ErrorOf([&] { F().CreateAtomic(t / "missing/x"); }), plat::errPathNotFound);
    MakeReadOnly(t / "Kap.ka1");
    EXPECT_EQ(ErrorOf([&] { F().CreateAtomic(t / "Kap.ka1"); }), plat::errPermission);
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"Kap.ka1"});
}

TEST(FilesWrite, NewFileNeverReplacesOneThatAppeared) {
    TempFolder t;
    {
        auto w = F().CreateNew(t / "out.xml");
        w->Write("mine", 4);
        EXPECT_FALSE(fs::exists(t / "out.xml"));
        w->Commit();
    }
    EXPECT_EQ(ReadBytes(t / "out.xml"), "mine");
    // A file that appears at the path while the content is written stays.
    {
        auto w = F().CreateNew(t / "race.xml");
        w->Write("mine", 4);
        WriteBytes(t / "race.xml", "theirs");
        EXPECT_EQ(ErrorOf([&] { w->Commit(); }), plat::errFileExists);
    }
    EXPECT_EQ(ReadBytes(t / "race.xml"), "theirs");
    // A name taken already, also in another case; a missing folder.
    EXPECT_EQ(ErrorOf([&] { F().CreateNew(t / "OUT.XML"); }), plat::errFileExists);
    EXPECT_EQ(ErrorOf([&] { F().CreateNew(t / "missing/x"); }), plat::errPathNotFound);
    { auto w = F().CreateNew(t / "dropped.xml"); }  // without Commit
    EXPECT_EQ(RawNames(t.path()), (std::vector<std::string>{"out.xml", "race.xml"}));
}

// A new file for its owner only (a message of the user's outbox): no other
// user may read it, not even while it is written under its temporary name.
TEST(FilesWrite, NewFileForItsOwnerOnly) {
    TempFolder t;
    const mode_t old = ::umask(0);
    auto w = F().CreateNew(t / "brief.eml", plat::NewFileOptions{true, true});
    ::umask(old);
    w->Write("Inhalt", 6);
    const std::vector<std::string> during = RawNames(t.path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(plat::IsTempFileName(during[0]));
    struct stat st {};
    ASSERT_EQ(::stat((t / during[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    w->Commit();
    ASSERT_EQ(::stat((t / "brief.eml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(t / "brief.eml"), "Inhalt");
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"brief.eml"});
    EXPECT_EQ(ErrorOf([&] { F().CreateNew(t / "brief.eml", plat::NewFileOptions{true, true}); }), plat::errFileExists);
}

TEST(FilesWrite, NewFileWithTheLongestNames) {
    // The temporary name is short, so every name the system allows works.
    TempFolder t;
    for (size_t laenge : {244u, 250u, 255u}) {
        const std::string name = std::string(laenge - 4, 'e') + ".xml";
        auto w = F().CreateNew(t / name);
        w->Write("x", 1);
        w->Commit();
        EXPECT_EQ(ReadBytes(t / name), "x") << laenge;
    }
}

TEST(FilesRead, ReaderTakesPiecesAnywhere) {
    TempFolder t;
    WriteBytes(t / "Kap.cab", "0123456789");
    auto r = F().OpenRead(t.path() + "\\kap.CAB");
    EXPECT_EQ(r->Size(), 10);
    char buf[8] = {};
    EXPECT_EQ(r->ReadAt(6, buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "678");
    EXPECT_EQ(r->ReadAt(8, buf, 8), 2u);  // fewer only at the end
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(r->ReadAt(10, buf, 8), 0u);
    EXPECT_EQ(ErrorOf([&] { F().OpenRead(t / "missing.cab"); }), plat::errFileNotFound);
    fs::create_directory(t / "adir");
    EXPECT_EQ(ErrorOf([&] { F().OpenRead(t / "adir"); }), plat::errFileNotFound);
}

// A pipe under the archive's name must not hold the reader up until someone
// writes to it: the open returns at once and refuses anything but a file.
TEST(FilesRead, ReaderRefusesAPipeWithoutWaiting) {
    TempFolder t;
    ASSERT_EQ(::mkfifo((t / "rohr.cab").c_str(), 0600), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::alarm(10);   // a hanging open ends the child with SIGALRM
        const int nr = ErrorOf([&] { F().OpenRead(t / "rohr.cab"); });
        ::_exit(nr == plat::errFileNotFound ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status)) << "the open of a pipe did not return";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

TEST(FilesWrite, AppendCreatesAndGrows) {
    TempFolder t;
    F().Append(t.path() + "\\log.txt", "one\r\n");
    F().Append(t.path() + "\\LOG.txt", "two\r\n");
    EXPECT_EQ(ReadBytes(t / "log.txt"), "one\r\ntwo\r\n");
    EXPECT_EQ(ErrorOf([&] { F().Append(t / "missing/log.txt", "x"); }), plat::errPathNotFound);
    MakeReadOnly(t / "log.txt");
    EXPECT_EQ(ErrorOf([&] { F().Append(t / "log.txt", "x"); }), plat::errPermission);
    EXPECT_EQ(ErrorOf([&] { F().ReadAll(t / "none"); }), plat::errFileNotFound);
}

TEST(FilesStatus, KindSizeModeOwnerAndIdentity) {
    TempFolder t;
    WriteBytes(t / "Data.bin", "12345");
    ::chmod((t / "Data.bin").c_str(), 0640);
    fs::create_directory(t / "sub");
    ASSERT_EQ(::symlink((t / "Data.bin").c_str(), (t / "link").c_str()), 0);

    auto f = F().Status(t.path() + "\\data.BIN");  // resolved regardless of case
    ASSERT_TRUE(f);
    EXPECT_EQ(f->kind, plat::FileStatus::Kind::Regular);
    EXPECT_EQ(f->size, 5);
    EXPECT_EQ(f->mode, 0640u);
    EXPECT_EQ(f->owner, ::geteuid());
    EXPECT_GT(f->modified, 0);
    EXPECT_EQ(F().Status(t / "sub")->kind, plat::FileStatus::Kind::Directory);
    EXPECT_EQ(F().Status(t / "link")->kind, plat::FileStatus::Kind::Regular);  // followed by default
    auto l = F().Status(t / "link", false);
    EXPECT_EQ(l->kind, plat::FileStatus::Kind::Link);
    EXPECT_FALSE(l->SameFile(*f));
    EXPECT_TRUE(F().Status(t / "link")->SameFile(*f));
    EXPECT_EQ(F().Status("/dev/null")->kind, plat::FileStatus::Kind::Other);
    EXPECT_FALSE(F().Status(t / "missing"));
    EXPECT_FALSE(F().Status(t / "missing/deeper"));
    EXPECT_EQ(ErrorOf([] { F().Status("\\name"); }), plat::errPathNotFound);
}

TEST(FilesStatus, ReadWithStatusDescribesTheFileRead) {
    TempFolder t;
    WriteBytes(t / "secret.ini", "[a]\nb=c\n");
    ::chmod((t / "secret.ini").c_str(), 0600);
    plat::FileStatus st;
    EXPECT_EQ(F().ReadWithStatus(t / "SECRET.ini", st), "[a]\nb=c\n");
    EXPECT_EQ(st.kind, plat::FileStatus::Kind::Regular);
    EXPECT_EQ(st.mode, 0600u);
    EXPECT_EQ(st.size, 8);
    EXPECT_EQ(ErrorOf([&] { F().ReadWithStatus(t / "none.ini", st); }), plat::errFileNotFound);
    EXPECT_EQ(ErrorOf([&] { F().ReadWithStatus(t.path(), st); }), plat::errPathFileAccess);
    // A device is never read as a file (ReadAll still reads what it is given).
    EXPECT_EQ(ErrorOf([&] { F().ReadWithStatus("/dev/zero", st); }), plat::errPathFileAccess);
    EXPECT_EQ(F().ReadAll("/dev/null"), "");
}

TEST(FilesExclusive, CreatesOnlyWhereNoNameStands) {
    TempFolder t;
    auto made = F().CreateExclusive(t.path() + "\\probe.xml");
    EXPECT_EQ(made.kind, plat::FileStatus::Kind::Regular);
    EXPECT_EQ(made.size, 0);
    EXPECT_TRUE(F().Status(t / "probe.xml")->SameFile(made));

    WriteBytes(t / ".hidden.xml", "keep");
    ASSERT_EQ(::symlink((t / "target.xml").c_str(), (t / "dangling.xml").c_str()), 0);
    EXPECT_EQ(ErrorOf([&] { F().CreateExclusive(t / "probe.xml"); }), plat::errFileExists);
    EXPECT_EQ(ErrorOf([&] { F().CreateExclusive(t / ".hidden.xml"); }), plat::errFileExists);
    EXPECT_EQ(ErrorOf([&] { F().CreateExclusive(t / "dangling.xml"); }), plat::errFileExists);
    EXPECT_FALSE(fs::exists(t / "target.xml"));  // the link's target is never created
    EXPECT_EQ(ErrorOf([&] { F().CreateExclusive(t / "missing/x.xml"); }), plat::errPathNotFound);
    EXPECT_EQ(ReadBytes(t / ".hidden.xml"), "keep");
}

TEST(FilesExclusive, KillIfSameRemovesOnlyTheFileItCreated) {
    TempFolder t;
    auto made = F().CreateExclusive(t / "probe.xml");
    MakeReadOnly(t / "probe.xml");  // its own file goes whatever the bit says
    EXPECT_TRUE(F().KillIfSame(t / "PROBE.xml", made));
    EXPECT_FALSE(fs::exists(t / "probe.xml"));
    EXPECT_FALSE(F().KillIfSame(t / "probe.xml", made));  // nothing stands there any more

    // Another file put under the name in between stays (the created one is
    // moved aside, so its inode cannot be handed to the newcomer).
    made = F().CreateExclusive(t / "probe.xml");
    fs::rename(t / "probe.xml", t / "aside.xml");
    WriteBytes(t / "other.xml", "other");
    fs::rename(t / "other.xml", t / "probe.xml");
    EXPECT_FALSE(F().KillIfSame(t / "probe.xml", made));
    EXPECT_EQ(ReadBytes(t / "probe.xml"), "other");

    // A link to the created file is not the file: neither goes.
    made = F().CreateExclusive(t / "real.xml");
    ASSERT_EQ(::symlink((t / "real.xml").c_str(), (t / "alias.xml").c_str()), 0);
    EXPECT_FALSE(F().KillIfSame(t / "alias.xml", made));
    EXPECT_TRUE(fs::exists(t / "real.xml"));
    EXPECT_TRUE(fs::is_symlink(t / "alias.xml"));
}

TEST(FilesOffsets, WritesAtOffsetsWhileOpenAndNeverCuts) {
    TempFolder t;
    {
        auto w = F().OpenForWriting(t.path() + "\\circ.log");
        EXPECT_TRUE(w->WriteAt(4, "abc"));
        EXPECT_TRUE(w->WriteAt(0, "HM"));
        // Visible to readers while the file is still open.
        EXPECT_EQ(ReadBytes(t / "circ.log"), std::string("HM\0\0abc", 7));
    }
    {
        auto w = F().OpenForWriting(t / "CIRC.LOG");  // the existing file, not cut
        EXPECT_TRUE(w->WriteAt(1, "x"));
    }
    EXPECT_EQ(ReadBytes(t / "circ.log"), std::string("Hx\0\0abc", 7));
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{"circ.log"});

    EXPECT_EQ(ErrorOf([&] { F().OpenForWriting(t / "missing/circ.log"); }), plat::errPathNotFound);
    EXPECT_EQ(ErrorOf([&] { F().OpenForWriting(t.path()); }), plat::errPathFileAccess);
    MakeReadOnly(t / "circ.log");
    EXPECT_EQ(ErrorOf([&] { F().OpenForWriting(t / "circ.log"); }), plat::errPermission);
}

TEST(FilesPrivateTemp, OwnerOnlyAndGoneWithTheHandle) {
    TempFolder t;
    std::string folder, file;
    {
        auto temp = F().CreatePrivateTemp(t.path() + "/", "lodrin4-x-");
        file = temp->Path();
        folder = fs::path(file).parent_path().string();
        EXPECT_EQ(fs::path(folder).parent_path().string(), t.path());
        EXPECT_EQ(fs::path(folder).filename().string().rfind("lodrin4-x-", 0), 0u);
        EXPECT_EQ(F().Status(folder)->mode, 0700u);
        EXPECT_EQ(F().Status(file)->mode, 0600u);
        EXPECT_EQ(ReadBytes(file), "");
        F().Append(file, "report");
        EXPECT_EQ(ReadBytes(file), "report");
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(RawNames(t.path()), std::vector<std::string>{});
    EXPECT_EQ(ErrorOf([&] { F().CreatePrivateTemp(t / "missing", "x-"); }), plat::errPathNotFound);
}

TEST(FilesText, NativePathSeparatorAndCp1252Lines) {
    EXPECT_EQ(plat::NativePath("C\\dir\\file.txt"), "C/dir/file.txt");
    EXPECT_EQ(plat::NativePath("/a/b"), "/a/b");
    const std::pair<const char*, size_t> seps[] = {
        {"a\\b/c", 3}, {"a/b\\c", 3}, {"abc", std::string::npos}, {"dir\\", 3}, {"", std::string::npos}};
    for (const auto& s : seps) EXPECT_EQ(plat::LastSeparator(s.first), s.second) << s.first;
    EXPECT_EQ(plat::ToCp1252Lines({"Gr\xC3\xBCsse", "\xE2\x82\xAC \xE2\x98\x83", ""}),
              "Gr\xFCsse\r\n\x80 ?\r\n\r\n");
    EXPECT_EQ(plat::ToCp1252Lines({}), "");
}

TEST(FilesSeam, InstalledFileSystemIsUsedUntilRestored) {
    struct Fake : plat::FileSystem {
        bool FileExists(std::string_view) const override { return true; }
    } fake;
    plat::SetFiles(&fake);
    EXPECT_TRUE(plat::Files().FileExists("/no/such/file"));
    plat::SetFiles(nullptr);
    EXPECT_FALSE(plat::Files().FileExists("/no/such/file"));
}

}  // namespace
