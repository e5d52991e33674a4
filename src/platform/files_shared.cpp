// Files that several users of a folder use at once: a file held for a
// shared or an exclusive use (a database), a log a run keeps open, a lock
// file that lets one holder at a time in, and what a run makes in the folders
// that the users of a suite share.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/rterror.h"

namespace plat {

namespace {

class FdHeldFile final : public HeldFile {
public:
    FdHeldFile(int fd, const struct stat& st) : fd_(fd), status_(StatusOf(st)) {}
    ~FdHeldFile() override { ::close(fd_); }
    FdHeldFile(const FdHeldFile&) = delete;
    FdHeldFile& operator=(const FdHeldFile&) = delete;
    const FileStatus& Status() const override { return status_; }
    bool TryUse(bool exclusive) override {
        while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }
    void EndUse() override { (void)::flock(fd_, LOCK_UN); }
    size_t ReadAt(int64_t offset, char* buf, size_t n) override { return ReadAllAt(fd_, offset, buf, n); }

private:
    int fd_;
    FileStatus status_;
};

}  // namespace

std::unique_ptr<HeldFile> FileSystem::OpenHeld(std::string_view path, Link link) const {
    std::string p = Resolve(path);
    // Not waiting: a pipe or a device at the path must not hold the open up.
    struct stat st {};
    const int fd = OpenRegular(p, link, st);
    return std::make_unique<FdHeldFile>(fd, st);
}

int OpenRegular(const std::string& native, Link link, struct stat& st) {
    const bool itself = link == Link::Refuse;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (itself ? O_NOFOLLOW : 0));
    if (fd < 0) {
        if (itself && errno == ELOOP) Raise(errPathFileAccess);
        RaiseErrno(errno);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Raise(itself ? errPathFileAccess : errFileNotFound);
    }
    return fd;
}

namespace {

std::atomic<int> gSharing{0};

}  // namespace

SharedFolders::SharedFolders() { gSharing.fetch_add(1); }
SharedFolders::~SharedFolders() { gSharing.fetch_sub(1); }

bool SharingWithFolders() { return gSharing.load() > 0; }

void ShareWithFolder(int fd, const struct stat& folder) {
    struct stat own {};
    if (::fstat(fd, &own) != 0) return;
    if ((own.st_uid != folder.st_uid || own.st_gid != folder.st_gid) &&
        ::fchown(fd, folder.st_uid, folder.st_gid) != 0 && own.st_gid != folder.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid) != 0) {
        // Not the superuser, nor a member of the folder's group: it stays the maker's.
    }
    mode_t mode = 0;
    if (S_ISDIR(own.st_mode)) {
        mode = folder.st_mode & (0777 | S_ISGID);
    } else {
        mode = own.st_mode & 0777;
        if (folder.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
        if (folder.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    }
    if (mode != (own.st_mode & 07777) && ::fchmod(fd, mode) != 0) {
        // A file system without permission bits keeps what it has.
    }
}

void ShareWithFolderAt(int fd, const std::string& folder) {
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) == 0) ShareWithFolder(fd, dir);
}

namespace {

class FdLogFile final : public LogFile {
public:
    explicit FdLogFile(int fd) : fd_(fd) {}
    ~FdLogFile() override { ::close(fd_); }
    FdLogFile(const FdLogFile&) = delete;
    FdLogFile& operator=(const FdLogFile&) = delete;
    void Append(std::string_view bytes) override {
        if (!WriteAllFd(fd_, bytes.data(), bytes.size())) RaiseErrno(errno);
    }

private:
    int fd_;
};

// The lock file under the name, opened for writing (a write lock needs it):
// never cut, never through a link, never anything but a regular file, and the
// open never waits (a pipe under the name). Where no name stands, a lock file
// is made under a temporary name with its owner, group and bits, and given the
// name only where none stands yet: no other user ever finds it half made.
int OpenLockFd(const std::string& p) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                Raise(errPathFileAccess);
            }
            return fd;
        }
        if (errno == ELOOP) Raise(errPathFileAccess);
        if (errno != ENOENT) RaiseErrno(errno, true);
        const std::string folder = DirName(p);
        std::string temp;
        const int made = MakeTemp(folder, temp);
        if (made < 0) RaiseErrno(errno, true);
        // Every user who may write in the folder may use it, whatever the
        // creator's umask: read and write for its owner, and for group and
        // others as the folder lets them write.
        (void)::fchmod(made, S_IRUSR | S_IWUSR);
        ShareWithFolderAt(made, folder);
        const bool named = RenameNoReplace(temp, p);
        const int e = errno;
        if (!named) ::unlink(temp.c_str());
        ::close(made);   // its writer's lock goes with it
        if (!named && e != EEXIST) RaiseErrno(e);
        // Opened as any other user opens it (another may have been first).
    }
    Raise(errPathFileAccess);
}

class FdLockFile final : public LockFile {
public:
    FdLockFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~FdLockFile() override { ::close(fd_); }
    FdLockFile(const FdLockFile&) = delete;
    FdLockFile& operator=(const FdLockFile&) = delete;
    bool TryLock() override {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!LockWhole(fd_, F_WRLCK, false)) {
                if (errno == EAGAIN || errno == EACCES) return false;
                if (KeepsNoLocks(errno)) return true;
                RaiseErrno(errno);
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return true;
            const int fd = OpenLockFd(path_);   // the file under the name now
            ::close(fd_);
            fd_ = fd;
        }
        return false;
    }
    void WriteHolder(std::string_view text) override {
        // In place, then the rest of an earlier holder's text cut off: a
        // reader never finds the file empty in between.
        if (!WriteAllAt(fd_, 0, text)) RaiseErrno(errno);
        while (::ftruncate(fd_, static_cast<off_t>(text.size())) != 0) {
            if (errno != EINTR) RaiseErrno(errno);
        }
    }
    std::string ReadHolder(size_t most) override {
        std::string text(most, '\0');
        try {
            text.resize(ReadAllAt(fd_, 0, text.data(), most));
        } catch (const RtError&) {
            text.clear();
        }
        return text;
    }

private:
    std::string path_;
    int fd_;
};

}  // namespace

std::unique_ptr<LogFile> FileSystem::CreateLog(std::string_view path, std::string_view first) const {
    std::string p = Resolve(path);
    bool exists = false;
    struct stat st {};
    CheckWriteTarget(p, &st, &exists);
    std::string temp;
    const int fd = MakeTemp(DirName(p), temp);
    if (fd < 0) RaiseErrno(errno, true);
    bool ok = WriteAllFd(fd, first.data(), first.size()) && !(exists && ::fchmod(fd, PermissionBits(st.st_mode)) != 0);
    if (ok && SharingWithFolders()) ShareWithFolderAt(fd, DirName(p));
    ok = ok && ::fsync(fd) == 0 && ::fcntl(fd, F_SETFL, O_APPEND) == 0 && ::rename(temp.c_str(), p.c_str()) == 0;
    if (!ok) {
        const int e = errno;
        ::unlink(temp.c_str());
        ::close(fd);
        RaiseErrno(e);
    }
    // Under its real name now: the writer's lock on the temporary is done.
    (void)LockWhole(fd, F_UNLCK, false);
    return std::make_unique<FdLogFile>(fd);
}

std::unique_ptr<LockFile> FileSystem::OpenLock(std::string_view path) const {
    std::string p = Resolve(path);
    return std::make_unique<FdLockFile>(p, OpenLockFd(p));
}

}  // namespace plat
