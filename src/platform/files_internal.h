// Inside the file layer: what its sources share. files_paths.cpp: paths and
// the errors of system calls; files_names.cpp: names regardless of case and
// wildcards; files_kept_names.cpp: the folder names a run keeps; files_temp.cpp:
// temporary files and their writers; files.cpp, files_folder.cpp and
// files_shared.cpp: the real FileSystem. Not for code outside the layer.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace plat {

// ---- paths (files_paths.cpp)

// Maps a failed system call to the original's error number. missingIsPath:
// ENOENT means the folder is missing rather than the file.
[[noreturn]] void RaiseErrno(int e, bool missingIsPath = false);
bool StatPath(const std::string& p, struct stat& st);   // stat(), links followed
bool OwnerWriteClear(const struct stat& st);            // the read-only state of the original
std::string BaseName(const std::string& native);        // what stands after the last "/"
std::string JoinNative(const std::string& base, const std::string& name);
// 52 for an empty path, 76 for one that starts with "\" (an empty setting
// joined with a name): it never reaches the file system root.
void CheckNotBare(std::string_view path);
FileStatus StatusOf(const struct stat& st);

// What FileSystem::Resolve saw of the path it gave, where it looked there
// itself: the name stands (st: lstat of it, a link not followed), or the
// name is missing in a folder it looked at (folderIsDir: that folder, links
// followed, is one). Unknown where it did not look (a path resolved
// component by component). A caller takes it for its own look at the path.
struct Seen {
    enum class What { Unknown, Stands, Missing } what = What::Unknown;
    struct stat st {};
    bool folderIsDir = false;
};
// Resolve, telling what it saw.
std::string ResolveSeeing(std::string_view path, Seen& seen);
// What stands under the path Resolve gave, links followed (stat): from what
// it saw where it can tell, else looked at. False when nothing stands there.
bool StatSeen(const std::string& p, const Seen& seen, struct stat& st);

// ---- names (files_names.cpp)

bool IsAscii(std::string_view s);
// The key under which a name is found regardless of case (one key for all
// the spellings of a name, and for no other name).
std::string FoldKey(std::string_view name);
// Dir's wildcard match of a name against a pattern, both folded (FoldCase).
bool MatchFolded(const std::u32string& n, const std::u32string& p);

// ---- kept folder names (files_kept_names.cpp)

// The first name of the folder, in byte order, that equals `name` regardless
// of case; false when none does or the folder cannot be read. Taken from the
// names kept while a KeptFolderNames lives, else from a reading for this name.
// folderSt: the folder's status (stat) where the caller has just taken it.
bool FindNameInFolder(const std::string& folder, std::string_view name, std::string& found,
                      const struct stat* folderSt = nullptr);
// Whether a KeptFolderNames lives.
bool KeepingFolderNames();
// Every name of the folder as the layer read them elsewhere (`count` names,
// each ended by a NUL, one after the other), with the folder's state taken
// before that reading: kept as if a look-up had read them, where none are
// kept yet. Takes the buffer.
void OfferFolderNames(const std::string& folder, const struct stat& stamp, std::string&& all, size_t count);
// The layer made or removed the file or folder at the native path (as
// Resolve built it): entered in the names kept of its folder.
void NoteAdded(const std::string& native);
void NoteRemoved(const std::string& native);

// ---- temporary files (files_temp.cpp)

// Locks the whole file for its writer (an open-file-description lock); false
// with errno when the system refuses.
bool LockWhole(int fd, short type, bool wait);
// Whether a lock refused with this error means the file system keeps no
// locks (the file then goes unlocked) rather than that someone holds one.
bool KeepsNoLocks(int err);
// A new temporary file in the folder, locked by its writer: its descriptor,
// or -1 with errno. With a folder held open (dir), tempName is a name in it.
int MakeTemp(const std::string& folder, std::string& tempName, int dir = AT_FDCWD);
// The permission bits a file made by this layer may take from another file.
mode_t PermissionBits(mode_t mode);
// Writes all the bytes; false with errno when the system did not take them.
bool WriteAllFd(int fd, const char* p, size_t n);
// Gives the file `from` the name `to` only where no name stands yet; false
// with errno EEXIST when one does.
bool RenameNoReplace(const std::string& from, const std::string& to, int dir = AT_FDCWD);

// A temporary file beside its target, renamed into place by Commit and removed
// when dropped uncommitted. keepMode: the permission bits the result gets.
// onlyNew: Commit never replaces a file that stands under the target's name (58).
// ownerOnly: the file is its owner's alone (0600) before a byte is written;
// any other takes its folder's access at Commit while the folders are shared
// (SharedFolders).
// The target is a path, or a name in a folder held open (its descriptor,
// which the writer holds a copy of while it lives): then neither the folder's
// path nor a link put in its place is followed.
class TempWriter final : public FileWriter {
public:
    TempWriter(std::string target, const mode_t* keepMode, bool sync, bool onlyNew = false, bool ownerOnly = false);
    TempWriter(int dir, std::string folder, std::string name, const mode_t* keepMode, bool sync);
    // A writer whose bytes are the file without a name at fd (made with
    // O_TMPFILE, not O_EXCL), given a temporary name beside the target;
    // nothing where it cannot take one there (another disk, no /proc).
    static std::unique_ptr<TempWriter> Adopting(std::string target, const mode_t* keepMode, int fd);
    ~TempWriter() override;
    void Write(const char* p, size_t n) override;
    void Commit() override;

private:
    TempWriter(std::string target, const mode_t* keepMode);
    void Start();

    int dir_ = AT_FDCWD;
    std::string folder_;   // native path of the target's folder
    std::string target_;   // a path, or with a descriptor, a name in its folder
    std::string temp_;     // the same for the temporary file
    int fd_ = -1;
    bool sync_;
    bool keep_;
    mode_t mode_;
    bool onlyNew_;
    bool shared_;
    bool committed_ = false;
    bool adopted_ = false;   // the file is another holder's too: its lock is given up here
};

// ---- files the users of a folder share (files_shared.cpp)

// Opens the regular file at the native path for reading, never waiting (a
// pipe under the name): its descriptor, with its status in st. 53 when
// nothing or anything but a regular file stands there; with Link::Refuse a
// link under the name, and anything but a regular file, is 75.
int OpenRegular(const std::string& native, Link link, struct stat& st);
// Whether a SharedFolders object lives: what the layer makes takes the
// access of its folder.
bool SharingWithFolders();
// Gives the file or folder open at fd the access of the folder it lies in
// (its status, or its path): the folder's owner and group where the user may
// give them; a folder the folder's permission bits and setgid, a file read and
// write for group and others where the folder lets them write.
void ShareWithFolder(int fd, const struct stat& folder);
void ShareWithFolderAt(int fd, const std::string& folder);

// ---- the real FileSystem (files.cpp)

// Checks the target of a write (76 for a missing folder, 75 for a folder, 70
// for a read-only file); exists and existing tell what stands there. seen:
// what Resolve saw of the target, which is not looked at again.
void CheckWriteTarget(const std::string& target, struct stat* existing, bool* exists, bool replaces = true,
                      const Seen* seen = nullptr);
// The target of a file written whole under a temporary name and renamed into
// place (CreateAtomic, PublishAtomic), resolved and checked as CheckWriteTarget
// checks one it replaces: its native path, and the permission bits of the file
// standing there, which the new one keeps.
struct AtomicTarget {
    std::string path;
    std::optional<mode_t> keepMode;
};
AtomicTarget CheckAtomicTarget(std::string_view path);

// The source of a copy, open for reading: a regular file under its own name,
// not what a link under it points at (a copy never follows a link out of the
// folder it copies from). 53 when nothing stands there, 75 for anything but a
// regular file, a link put there meanwhile included.
struct CopySource {
    int fd = -1;
    struct stat st {};
    CopySource() = default;
    CopySource(const CopySource&) = delete;
    CopySource& operator=(const CopySource&) = delete;
    ~CopySource();
    void Open(const std::string& src);
    // The source's permission bits, and the owner may write: a delivery on
    // read-only media must not make copies that a later run cannot replace.
    mode_t CopyMode() const { return PermissionBits(st.st_mode) | S_IWUSR; }
    bool SameAs(const struct stat& o) const { return o.st_dev == st.st_dev && o.st_ino == st.st_ino; }
    // Its content through the writer, which it then commits.
    void CopyTo(FileWriter& w);
};

// Writes all the bytes at the offset; false when the system did not take them all.
bool WriteAllAt(int fd, int64_t offset, std::string_view bytes);
// Up to n bytes from the offset, fewer only at the end of the file; 57 on a read error.
size_t ReadAllAt(int fd, int64_t offset, char* buf, size_t n);

}  // namespace plat
