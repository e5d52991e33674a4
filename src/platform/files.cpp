// The real file layer over POSIX calls: the operations of FileSystem on
// paths, which arrive in the original's form ("\" joined, any case) and are
// resolved component by component (files_paths.cpp). Folders held open are in
// files_folder.cpp, files shared by users in files_shared.cpp, temporary files
// in files_temp.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/db_companions.h"
#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/rterror.h"

namespace plat {

namespace {

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The entries of a folder with their type as the reading gives it (DT_...),
// "." and ".." left out; empty when it cannot be read.
std::vector<std::pair<std::string, unsigned char>> ReadFolderTypes(const std::string& folder) {
    std::vector<std::pair<std::string, unsigned char>> names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(std::move(n), e->d_type);
    }
    ::closedir(d);
    return names;
}

}  // namespace

// Checks the target of a write: its folder must exist, an existing target
// must be a writable file (owner-write bit set; root would pass the kernel's test).
// replaces: the write puts a file of its own in the target's place (renamed
// there), so a link under the name is no file to keep, and neither the link's
// target nor its bits are looked at; otherwise it writes into the file the
// name leads to.
void CheckWriteTarget(const std::string& target, struct stat* existing, bool* exists, bool replaces,
                      const Seen* seen) {
    struct stat st {};
    const Seen::What what = seen ? seen->what : Seen::What::Unknown;
    // A name that stands lies in a folder; a missing one was looked for in its folder.
    const bool folderKnown = what == Seen::What::Stands || (what == Seen::What::Missing && seen->folderIsDir);
    if (!folderKnown) {
        std::string folder = DirName(target);
        if (!StatPath(folder, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    }
    if (what == Seen::What::Unknown)
        *exists = replaces ? ::lstat(target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) : StatPath(target, st);
    else if (replaces)
        *exists = what == Seen::What::Stands && !S_ISLNK((st = seen->st).st_mode);
    else
        *exists = StatSeen(target, *seen, st);
    if (*exists) {
        if (S_ISDIR(st.st_mode)) Raise(errPathFileAccess);
        if (OwnerWriteClear(st)) Raise(errPermission);
        if (existing) *existing = st;
    }
}

namespace {

// Writes bytes to a temporary file beside target,
// forced to the disk, and renames it into place.
void WriteViaTemp(const std::string& target, std::string_view bytes, const mode_t* keepMode) {
    TempWriter w(target, keepMode, true);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
}

}  // namespace

CopySource::~CopySource() {
    if (fd >= 0) ::close(fd);
}

void CopySource::Open(const std::string& src) {
    struct stat sst {};
    if (::lstat(src.c_str(), &sst) != 0) Raise(errFileNotFound);
    if (!S_ISREG(sst.st_mode)) Raise(errPathFileAccess);
    fd = ::open(src.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) Raise(errPathFileAccess);
        RaiseErrno(errno);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != sst.st_dev || st.st_ino != sst.st_ino)
        Raise(errPathFileAccess);
}

void CopySource::CopyTo(FileWriter& w) {
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            RaiseErrno(errno);
        }
        if (r == 0) break;
        w.Write(buf, static_cast<size_t>(r));
    }
    w.Commit();
}

bool WriteAllAt(int fd, int64_t offset, std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    off_t at = static_cast<off_t>(offset);
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
        at += w;
    }
    return true;
}

size_t ReadAllAt(int fd, int64_t offset, char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::pread(fd, buf + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            Raise(errDeviceIO);
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

namespace {

class FdOffsetWriter : public OffsetWriter {
public:
    explicit FdOffsetWriter(int fd) : fd_(fd) {}
    ~FdOffsetWriter() override { ::close(fd_); }
    FdOffsetWriter(const FdOffsetWriter&) = delete;
    FdOffsetWriter& operator=(const FdOffsetWriter&) = delete;
    // Each write goes to the system at once: a crash of the program after it
    // keeps what was written.
    bool WriteAt(int64_t offset, std::string_view bytes) override { return WriteAllAt(fd_, offset, bytes); }

private:
    int fd_;
};

// The bytes of a file; its status taken on the open file. regularOnly: any
// other kind of file (a device, a pipe) is refused before a byte is read.
std::string ReadFile(const std::string& p, FileStatus* status, bool regularOnly) {
    struct stat st {};
    if (!StatPath(p, st)) Raise(errFileNotFound);
    if (S_ISDIR(st.st_mode)) Raise(errPathFileAccess);
    // Where only a regular file will do, the open must not wait: a FIFO put at
    // the path would otherwise hold the program up until someone writes to it.
    const int wait = regularOnly ? O_NONBLOCK | O_NOCTTY : 0;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | wait);
    if (fd < 0) RaiseErrno(errno);
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        ::close(fd);
        Raise(errPathFileAccess);
    }
    if (status) *status = StatusOf(st);
    std::string out;
    // Exchange files run to tens of megabytes: read straight into one
    // allocation of the file's size, growing only when the file does.
    size_t gelesen = 0;
    out.resize(S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 65536);
    for (;;) {
        // Once the string is full, a small read tells whether the file goes
        // on: growing the string first would copy the whole file into an
        // allocation of twice its size just to find its end.
        char weiter[16384];
        const bool voll = gelesen == out.size();
        ssize_t r = voll ? ::read(fd, weiter, sizeof weiter) : ::read(fd, out.data() + gelesen, out.size() - gelesen);
        if (r < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            RaiseErrno(e);
        }
        if (r == 0) break;
        if (voll) out.append(weiter, static_cast<size_t>(r));
        gelesen += static_cast<size_t>(r);
    }
    ::close(fd);
    out.resize(gelesen);
    return out;
}

class FdReader final : public FileReader {
public:
    FdReader(int fd, int64_t size) : fd_(fd), size_(size) {}
    ~FdReader() override { ::close(fd_); }
    int64_t Size() const override { return size_; }
    size_t ReadAt(int64_t offset, char* buf, size_t n) override { return ReadAllAt(fd_, offset, buf, n); }

private:
    int fd_;
    int64_t size_;
};

std::atomic<const FileSystem*> gInstalled{nullptr};

}  // namespace

bool FileSystem::FileExists(std::string_view path) const {
    try {
        Seen seen;
        const std::string p = ResolveSeeing(path, seen);
        struct stat st {};
        return StatSeen(p, seen, st) && S_ISREG(st.st_mode);
    } catch (const RtError&) {
        return false;
    }
}

bool FileSystem::DirExists(std::string_view path) const {
    try {
        Seen seen;
        const std::string p = ResolveSeeing(path, seen);
        struct stat st {};
        return StatSeen(p, seen, st) && S_ISDIR(st.st_mode);
    } catch (const RtError&) {
        return false;
    }
}

std::vector<std::string> FileSystem::List(std::string_view pathWithPattern, int attributes) const {
    CheckNotBare(pathWithPattern);
    size_t sep = LastSeparator(pathWithPattern);
    std::string folder;
    std::string pattern;
    if (sep == std::string_view::npos) {
        folder = ".";
        pattern = std::string(pathWithPattern);
    } else {
        folder = sep == 0 ? "/" : Resolve(pathWithPattern.substr(0, sep));
        pattern = std::string(pathWithPattern.substr(sep + 1));
    }
    if (pattern.empty()) pattern = "*";  // "folder\" lists the folder
    // As MatchesPattern, with the pattern folded once for the whole folder.
    const bool everything = pattern == "*.*" || pattern == "*";
    const std::u32string foldedPattern = everything ? std::u32string() : FoldCase(pattern);
    struct Listed {
        std::u32string folded;
        std::string name;
    };
    std::vector<Listed> found;
    for (auto& [n, type] : ReadFolderTypes(folder)) {
        if (n.find('\\') != std::string::npos) continue;  // no name of the original could hold it
        std::u32string folded = FoldCase(n);
        if (!everything && !MatchFolded(folded, foldedPattern)) continue;
        // A link is listed as what it leads to; a name whose kind the reading
        // does not give is looked at.
        bool isDir = type == DT_DIR;
        if (type != DT_DIR && type != DT_REG) {
            struct stat st {};
            if (!StatPath(JoinNative(folder, n), st)) continue;
            isDir = S_ISDIR(st.st_mode);
            if (!isDir && !S_ISREG(st.st_mode)) continue;
        }
        if (isDir && !(attributes & attrDirectory)) continue;
        if (n[0] == '.' && !(attributes & attrHidden)) continue;
        found.push_back({std::move(folded), std::move(n)});
    }
    // Names regardless of case, and names that differ only in case in byte
    // order: one order whatever the order the folder gives them in.
    std::sort(found.begin(), found.end(), [](const Listed& a, const Listed& b) {
        if (a.folded != b.folded) return a.folded < b.folded;
        return a.name < b.name;
    });
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(std::move(f.name));
    return out;
}

int FileSystem::GetAttr(std::string_view path) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(p, st)) Raise(errFileNotFound);
    int a = attrNormal;
    if (S_ISDIR(st.st_mode)) a |= attrDirectory;
    if (OwnerWriteClear(st)) a |= attrReadOnly;
    std::string name = BaseName(p.size() > 1 && p.back() == '/' ? p.substr(0, p.size() - 1) : p);
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= attrHidden;
    return a;
}

int64_t FileSystem::FileLen(std::string_view path) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(p, st)) Raise(errFileNotFound);
    return S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

void FileSystem::Copy(std::string_view from, std::string_view to) const {
    std::string src = Resolve(from);
    std::string dst = Resolve(to);
    CopySource source;
    source.Open(src);
    bool exists = false;
    struct stat dstSt {};
    CheckWriteTarget(dst, &dstSt, &exists);
    if (exists && source.SameAs(dstSt)) Raise(errPathFileAccess);
    const mode_t mode = source.CopyMode();
    TempWriter w(dst, &mode, true);
    source.CopyTo(w);
}

void FileSystem::Kill(std::string_view path) const {
    CheckNotBare(path);
    size_t sep = LastSeparator(path);
    std::string_view last = sep == std::string_view::npos ? path : path.substr(sep + 1);
    std::vector<std::string> targets;
    if (HasWildcard(last)) {
        std::string prefix(sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1));
        for (const auto& n : List(path, attrNormal)) targets.push_back(Resolve(prefix + n));
        if (targets.empty()) Raise(errFileNotFound);
    } else {
        targets.push_back(Resolve(path));
    }
    for (const auto& t : targets) {
        struct stat st {};
        if (!StatPath(t, st) || !S_ISREG(st.st_mode)) Raise(errFileNotFound);
        if (OwnerWriteClear(st)) Raise(errPermission);
        if (::unlink(t.c_str()) != 0) RaiseErrno(errno);
        NoteRemoved(t);
        DropDatabaseCompanions(t);
    }
}

namespace {

// A new folder where no name stands (75 when one does, 76 when the parent is
// missing); one not private to its owner takes its parent's access while the
// folders are shared (SharedFolders).
void MakeFolder(const FileSystem& fs, std::string_view path, mode_t mode) {
    std::string p = fs.Resolve(path);
    struct stat st {};
    if (StatPath(p, st)) Raise(errPathFileAccess);
    std::string parent = DirName(p);
    struct stat dir {};
    if (!StatPath(parent, dir) || !S_ISDIR(dir.st_mode)) Raise(errPathNotFound);
    if (::mkdir(p.c_str(), mode) != 0) RaiseErrno(errno, true);
    NoteAdded(p);
    if (mode == 0700 || !SharingWithFolders()) return;
    // The folder just made, never what was put in its place since.
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    ShareWithFolder(fd, dir);
    ::close(fd);
}

}  // namespace

void FileSystem::MkDir(std::string_view path) const { MakeFolder(*this, path, 0777); }

void FileSystem::MkPrivateDir(std::string_view path) const { MakeFolder(*this, path, 0700); }

void FileSystem::RmDir(std::string_view path) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(p, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    if (::rmdir(p.c_str()) != 0) {
        if (errno == ENOTEMPTY || errno == EEXIST || errno == EBUSY) Raise(errPathFileAccess);
        RaiseErrno(errno, true);
    }
    NoteRemoved(p);
}

void FileSystem::Rename(std::string_view from, std::string_view to) const {
    std::string src = Resolve(from);
    std::string dst = Resolve(to);
    struct stat sst {}, dst_st {};
    if (::lstat(src.c_str(), &sst) != 0) Raise(errFileNotFound);
    if (::lstat(dst.c_str(), &dst_st) == 0) {
        if (dst_st.st_dev != sst.st_dev || dst_st.st_ino != sst.st_ino) Raise(errFileExists);
        // The same entry under another case: a change of case only, which the original allowed.
        size_t sep = LastSeparator(to);
        std::string newName(sep == std::string_view::npos ? to : to.substr(sep + 1));
        dst = JoinNative(DirName(dst), newName);
        if (dst == src) return;
    }
    struct stat pst {};
    if (!StatPath(DirName(dst), pst) || !S_ISDIR(pst.st_mode)) Raise(errPathNotFound);
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        if (errno == EXDEV) Raise(74);  // "Can't rename with different drive"
        RaiseErrno(errno, true);
    }
    NoteRemoved(src);
    NoteAdded(dst);
    MoveDatabaseCompanions(src, dst);
}

std::string FileSystem::ReadAll(std::string_view path) const { return ReadFile(Resolve(path), nullptr, false); }

std::string FileSystem::ReadWithStatus(std::string_view path, FileStatus& status) const {
    return ReadFile(Resolve(path), &status, true);
}

void FileSystem::WriteAtomic(std::string_view path, std::string_view bytes) const {
    std::string p = Resolve(path);
    bool exists = false;
    struct stat st {};
    CheckWriteTarget(p, &st, &exists);
    mode_t mode = PermissionBits(st.st_mode);
    WriteViaTemp(p, bytes, exists ? &mode : nullptr);
}

std::unique_ptr<FileReader> FileSystem::OpenRead(std::string_view path, Link link) const {
    std::string p = Resolve(path);
    // Non-blocking: a pipe put under the name opens at once instead of waiting
    // for a writer, and is refused with everything else that is not a regular
    // file before a byte is read. Reads of a regular file never wait anyway.
    struct stat st {};
    const int fd = OpenRegular(p, link, st);
    return std::make_unique<FdReader>(fd, static_cast<int64_t>(st.st_size));
}

AtomicTarget CheckAtomicTarget(std::string_view path) {
    Seen seen;
    AtomicTarget t;
    t.path = ResolveSeeing(path, seen);
    bool exists = false;
    struct stat st {};
    CheckWriteTarget(t.path, &st, &exists, true, &seen);
    if (exists) t.keepMode = PermissionBits(st.st_mode);
    return t;
}

std::unique_ptr<FileWriter> FileSystem::CreateAtomic(std::string_view path) const {
    const AtomicTarget t = CheckAtomicTarget(path);
    return std::make_unique<TempWriter>(t.path, t.keepMode ? &*t.keepMode : nullptr, false);
}

std::unique_ptr<FileWriter> FileSystem::CreateNew(std::string_view path, NewFileOptions options) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(DirName(p), st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    if (::lstat(p.c_str(), &st) == 0) Raise(errFileExists);
    return std::make_unique<TempWriter>(p, nullptr, options.forced, true, options.ownerOnly);
}

void FileSystem::Append(std::string_view path, std::string_view bytes) const {
    std::string p = Resolve(path);
    bool exists = false;
    CheckWriteTarget(p, nullptr, &exists, false);
    int fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) RaiseErrno(errno, true);
    if (!exists) NoteAdded(p);
    bool ok = WriteAllFd(fd, bytes.data(), bytes.size());
    int e = errno;
    ::close(fd);
    if (!ok) RaiseErrno(e);
}

void FileSystem::SetReadOnly(std::string_view path, bool readOnly) const {
    Seen seen;
    std::string p = ResolveSeeing(path, seen);
    while (p.size() > 1 && p.back() == '/') p.pop_back();   // "x/" would follow a link at x
    struct stat st {};
    if (seen.what == Seen::What::Stands)
        st = seen.st;   // the lstat of the name itself
    else if (seen.what == Seen::What::Missing || ::lstat(p.c_str(), &st) != 0)
        Raise(errFileNotFound);
    if (S_ISLNK(st.st_mode)) Raise(errPathFileAccess);
    mode_t m = st.st_mode & 07777;
    m = readOnly ? (m & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    if (m == (st.st_mode & 07777)) return;   // already so: nothing to change
    // On the name itself: a link put there meanwhile is refused, not followed.
    if (::fchmodat(AT_FDCWD, p.c_str(), m, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == EOPNOTSUPP || errno == ELOOP) Raise(errPathFileAccess);
        RaiseErrno(errno);
    }
}

void FileSystem::TakeAccessOf(std::string_view path, std::string_view like) const {
    std::string model, file;
    try {
        model = Resolve(like);
        file = Resolve(path);
    } catch (const RtError&) {
        return;   // a path that names no file
    }
    struct stat bits {};
    if (::stat(model.c_str(), &bits) != 0) return;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (::fchown(fd, bits.st_uid, bits.st_gid) != 0) {
            // Not the superuser: the file stays its maker's.
        }
        if (::fchmod(fd, PermissionBits(bits.st_mode) | S_IWUSR) != 0) {
            // A file system without permission bits keeps what it has.
        }
    }
    ::close(fd);
}

std::optional<FileStatus> FileSystem::Status(std::string_view path, bool followLinks) const {
    Seen seen;
    std::string p = ResolveSeeing(path, seen);
    struct stat st {};
    if (followLinks) {
        if (!StatSeen(p, seen, st)) return std::nullopt;
    } else if (seen.what == Seen::What::Stands) {
        st = seen.st;
    } else if (seen.what == Seen::What::Missing || ::lstat(p.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return StatusOf(st);
}

FileStatus FileSystem::CreateExclusive(std::string_view path) const {
    std::string p = Resolve(path);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) RaiseErrno(errno, true);
    NoteAdded(p);
    struct stat st {};
    bool known = ::fstat(fd, &st) == 0;
    int e = errno;
    ::close(fd);
    if (!known) RaiseErrno(e);
    return StatusOf(st);
}

bool FileSystem::KillIfSame(std::string_view path, const FileStatus& created) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!StatusOf(st).SameFile(created)) return false;
    if (::unlink(p.c_str()) != 0) RaiseErrno(errno);
    NoteRemoved(p);
    DropDatabaseCompanions(p);
    return true;
}

std::unique_ptr<OffsetWriter> FileSystem::OpenForWriting(std::string_view path) const {
    std::string p = Resolve(path);
    bool exists = false;
    CheckWriteTarget(p, nullptr, &exists, false);
    int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) RaiseErrno(errno, true);
    if (!exists) NoteAdded(p);
    return std::make_unique<FdOffsetWriter>(fd);
}

const FileSystem& Files() {
    static const FileSystem real;
    const FileSystem* fs = gInstalled.load();
    return fs ? *fs : real;
}

void SetFiles(const FileSystem* fs) { gInstalled.store(fs); }

namespace {

// Whether a listing with the attributes finds anything. A name without
// wildcards that stands as a visible regular file (under that spelling or
// another case), or as a folder when folders are listed, is listed: the answer
// of the listing, without reading the whole folder. Anything else asks the
// listing; a path made from an empty setting finds nothing.
bool ListedWith(std::string_view pathWithPattern, int attributes) {
    const size_t sep = LastSeparator(pathWithPattern);
    const std::string_view name = sep == std::string_view::npos ? pathWithPattern : pathWithPattern.substr(sep + 1);
    if (!name.empty() && name.front() != '.' && !HasWildcard(name) && MatchesPattern(name, name)) {
        try {
            const std::optional<FileStatus> st = Files().Status(pathWithPattern, true);
            if (st && (st->kind == FileStatus::Kind::Regular ||
                       (st->kind == FileStatus::Kind::Directory && (attributes & attrDirectory))))
                return true;
            // No name in any spelling (the path is resolved regardless of
            // case) in a folder that stands: the listing finds nothing either,
            // and a folder of thousands need not be read for it.
            if (!st && sep != std::string_view::npos && sep > 0 && !Files().Status(pathWithPattern, false) &&
                Files().DirExists(pathWithPattern.substr(0, sep)))
                return false;
        } catch (const RtError&) {
        }
    }
    try {
        return !Files().List(pathWithPattern, attributes).empty();
    } catch (const RtError& e) {
        if (e.number == errPathNotFound && !pathWithPattern.empty() && pathWithPattern.front() == '\\') return false;
        throw;
    }
}

}  // namespace

bool Listed(std::string_view pathWithPattern) { return ListedWith(pathWithPattern, attrNormal); }

bool FolderListed(std::string_view path) {
    const size_t sep = LastSeparator(path);
    const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    // The folder itself ("x/"), or its own entries: a listing finds them in
    // every folder there is.
    if (name.empty() || name == "." || name == "..") return Files().DirExists(path);
    // A pattern that "." or ".." matches finds them in every folder there is.
    if (HasWildcard(name) && (MatchesPattern(".", name) || MatchesPattern("..", name)))
        return Files().DirExists(sep == std::string_view::npos ? std::string_view(".") : path.substr(0, sep + 1));
    return ListedWith(path, attrDirectory);
}

std::string ToCp1252Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += Utf8ToCp1252(l);
        out += "\r\n";
    }
    return out;
}

std::optional<int64_t> OpenFilesLimit() {
    struct rlimit rl {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<int64_t>(rl.rlim_cur);
}

}  // namespace plat
