// Temporary files: their own form of name, the lock their writer holds on
// them, the writer that renames one into place (TempWriter), and the sweep of
// those that ended writers left; also the private and the nameless
// temporaries of FileSystem.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db_companions.h"
#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/rterror.h"

namespace plat {

namespace {

// The temporaries' own name: ".~lodrin4~" and 16 hexadecimal digits, hidden
// so that no listing shows it, short whatever the target's name, and of a
// form that no user's file takes by chance (IsTempFileName).
constexpr std::string_view kTempPrefix = ".~lodrin4~";
constexpr size_t kTempDigits = 16;

// The bits of a new name: the system's random source is asked once for the
// process, and each name takes its own mix of that with a count (splitmix64,
// which gives a different result for every count), so that an installation
// of hundreds of files does not ask it once a file. A name that stands all
// the same is never taken (the file is created exclusively).
uint64_t TempNameBits() {
    static const uint64_t seed = [] {
        uint64_t bits = 0;
        if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
        // Without the system's random source: the process and the time.
        struct timespec ts {};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(ts.tv_nsec) ^
               (static_cast<uint64_t>(ts.tv_sec) << 20);
    }();
    static std::atomic<uint64_t> counter{0};
    uint64_t z = seed + (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string TempName() {
    char hex[kTempDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(TempNameBits()));
    return std::string(kTempPrefix) + hex;
}

class RealPrivateTempFile : public PrivateTempFile {
public:
    RealPrivateTempFile(std::string folder, std::string file) : folder_(std::move(folder)), file_(std::move(file)) {}
    ~RealPrivateTempFile() override {
        ::unlink(file_.c_str());
        ::rmdir(folder_.c_str());
    }
    const std::string& Path() const override { return file_; }

private:
    std::string folder_, file_;
};

}  // namespace

// The lock a writer holds on its temporary file while it writes it: an
// open-file-description lock, which the system keeps for the open file (not
// for a process id), releases however the writer ends, and shows to every
// other opener of the file, in another process, container or (on a shared
// folder) host. Where the file system keeps no locks the file goes unlocked,
// and a sweep, which cannot lock it either, leaves it.
bool LockWhole(int fd, short type, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;   // the whole file, however long it grows
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool KeepsNoLocks(int err) { return err == ENOLCK || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// Locks a writer's temporary file (LockWhole, waiting): false only where the
// system refused the lock, with errno; a file system that keeps no locks
// leaves the file unlocked, as LockWhole says.
static bool LockForWriter(int fd) { return LockWhole(fd, F_WRLCK, true) || KeepsNoLocks(errno); }

// A new temporary file in the folder, created with the usual permissions
// (0666 less the umask) and never over an existing name, locked by its writer
// from the start. A sweep could take the file between its creation and the
// lock (it can lock it then): a file found unlinked once locked is given up
// for another name. With a folder held open (dir), tempName is a name in it;
// else a path in `folder`.
int MakeTemp(const std::string& folder, std::string& tempName, int dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = dir == AT_FDCWD ? JoinNative(folder, TempName()) : TempName();
        int fd = ::openat(dir, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (!LockForWriter(fd)) {
            const int e = errno;
            ::unlinkat(dir, tempName.c_str(), 0);
            ::close(fd);
            errno = e;
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {   // swept before it was locked
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// The permission bits a file made by this layer may take from another file:
// read, write and execute of owner, group and others; never setuid, setgid or
// sticky, which would let a delivered file run with the rights of whoever
// installed it.
mode_t PermissionBits(mode_t mode) { return mode & 0777; }

bool WriteAllFd(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Gives the file `from` the name `to` only where no name stands yet; false
// with errno EEXIST when one does. Where the file system cannot rename without
// replacing, a second link under the new name (which fails on a taken name)
// and the removal of the old one do the same. With a folder held open (dir),
// both are names in it.
bool RenameNoReplace(const std::string& from, const std::string& to, int dir) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
    ::unlinkat(dir, from.c_str(), 0);
    return true;
}

TempWriter::TempWriter(std::string target, const mode_t* keepMode, bool sync, bool onlyNew, bool ownerOnly)
    : folder_(DirName(target)), target_(std::move(target)), sync_(sync), keep_(keepMode != nullptr || ownerOnly),
      mode_(ownerOnly ? S_IRUSR | S_IWUSR : keepMode ? PermissionBits(*keepMode) : 0), onlyNew_(onlyNew),
      shared_(!ownerOnly && SharingWithFolders()) {
    Start();
    if (ownerOnly && ::fchmod(fd_, mode_) != 0) RaiseErrno(errno);
}

TempWriter::TempWriter(int dir, std::string folder, std::string name, const mode_t* keepMode, bool sync)
    : folder_(std::move(folder)), target_(std::move(name)), sync_(sync), keep_(keepMode != nullptr),
      mode_(keepMode ? PermissionBits(*keepMode) : 0), onlyNew_(false), shared_(SharingWithFolders()) {
    dir_ = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (dir_ < 0) RaiseErrno(errno, true);
    Start();
}

TempWriter::TempWriter(std::string target, const mode_t* keepMode)
    : folder_(DirName(target)), target_(std::move(target)), sync_(false), keep_(keepMode != nullptr),
      mode_(keepMode ? PermissionBits(*keepMode) : 0), onlyNew_(false), shared_(SharingWithFolders()) {}

// Gives the file at fd (made with O_TMPFILE, not O_EXCL) the name `to`: by
// its descriptor where the system lets this process (once it refused, not
// tried again), else through /proc. False with errno as the system gives it.
static bool LinkUnnamed(int fd, const std::string& to) {
    static std::atomic<bool> byDescriptor{true};
    if (byDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) return false;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::unique_ptr<TempWriter> TempWriter::Adopting(std::string target, const mode_t* keepMode, int fd) {
    std::unique_ptr<TempWriter> w(new TempWriter(std::move(target), keepMode));
    // The file's other holder keeps it open: the lock, which lives while any
    // of its descriptors is open, is given up by the writer itself (Commit).
    w->fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (w->fd_ < 0) RaiseErrno(errno, true);
    w->adopted_ = true;
    if (!LockForWriter(w->fd_)) RaiseErrno(errno, true);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = JoinNative(w->folder_, TempName());
        if (LinkUnnamed(w->fd_, temp)) {
            w->temp_ = std::move(temp);
            return w;
        }
        if (errno == EEXIST) continue;
        // Another disk, a file system that names no such file, no /proc: the
        // caller writes the bytes anew.
        if (errno == EXDEV || errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP || errno == EINVAL)
            return nullptr;
        RaiseErrno(errno, true);
    }
    RaiseErrno(EEXIST, true);
}

TempWriter::~TempWriter() {
    // Removed while still locked: no sweep takes it in between.
    if (!committed_ && !temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
    if (adopted_ && fd_ >= 0) LockWhole(fd_, F_UNLCK, false);
    if (fd_ >= 0) ::close(fd_);
    if (dir_ != AT_FDCWD) ::close(dir_);
}

void TempWriter::Write(const char* p, size_t n) {
    if (fd_ < 0 || !WriteAllFd(fd_, p, n)) RaiseErrno(fd_ < 0 ? EBADF : errno);
}

void TempWriter::Commit() {
    if (fd_ < 0) RaiseErrno(EBADF);
    int fd = fd_;
    fd_ = -1;
    bool ok = !(keep_ && ::fchmod(fd, mode_) != 0);
    if (ok && shared_) {
        struct stat dir {};
        if (dir_ == AT_FDCWD ? ::stat(folder_.c_str(), &dir) == 0 : ::fstat(dir_, &dir) == 0) ShareWithFolder(fd, dir);
    }
    ok = ok && !(sync_ && ::fsync(fd) != 0);
    int err = errno;
    // The lock lasts while a descriptor of the file is open: a second one
    // holds it until the file has its real name, while the close of the
    // first still reports what the system could not write.
    const int halter = ok ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !(onlyNew_ ? RenameNoReplace(temp_, target_, dir_)
                         : ::renameat(dir_, temp_.c_str(), dir_, target_.c_str()) == 0)) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlinkat(dir_, temp_.c_str(), 0);
        committed_ = true;   // nothing of it is left to remove
    }
    if (adopted_ && halter >= 0) LockWhole(halter, F_UNLCK, false);
    if (halter >= 0) ::close(halter);
    if (!ok) RaiseErrno(err);
    committed_ = true;
    NoteAdded(dir_ == AT_FDCWD ? target_ : JoinNative(folder_, target_));
    // A log or journal left beside the file that stood here (a program
    // killed while it wrote to it) belongs to that file, not to this one.
    DropDatabaseCompanionsAt(dir_, target_);
}

void TempWriter::Start() {
    fd_ = MakeTemp(folder_, temp_, dir_);
    if (fd_ < 0) {
        temp_.clear();
        RaiseErrno(errno, true);
    }
}

namespace {

// How many bytes this user may still write on the disk of the file or
// folder open at fd; nothing when the system does not say.
std::optional<int64_t> RoomOnDiskOf(int fd) {
    struct statvfs st {};
    if (::fstatvfs(fd, &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

class FdUnnamedFile final : public UnnamedFile {
public:
    explicit FdUnnamedFile(int fd, bool publishable = false) : fd_(fd), publishable_(publishable) {}
    ~FdUnnamedFile() override { ::close(fd_); }
    FdUnnamedFile(const FdUnnamedFile&) = delete;
    FdUnnamedFile& operator=(const FdUnnamedFile&) = delete;
    bool WriteAt(int64_t offset, std::string_view bytes) override { return WriteAllAt(fd_, offset, bytes); }
    size_t ReadAt(int64_t offset, char* buf, size_t n) override { return ReadAllAt(fd_, offset, buf, n); }
    void Punch(int64_t offset, int64_t length) override {
        if (length > 0) ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
    }
    std::optional<int64_t> Room() const override { return RoomOnDiskOf(fd_); }
    std::optional<FileStatus> Status() const override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return StatusOf(st);
    }
    // The descriptor of a file an UnnamedFolder made; -1 for one that may not be named.
    int PublishableFd() const { return publishable_ ? fd_ : -1; }

private:
    int fd_;
    bool publishable_;
};

class FdUnnamedFolder final : public UnnamedFolder {
public:
    explicit FdUnnamedFolder(int dir) : dir_(dir) {}
    ~FdUnnamedFolder() override { ::close(dir_); }
    FdUnnamedFolder(const FdUnnamedFolder&) = delete;
    FdUnnamedFolder& operator=(const FdUnnamedFolder&) = delete;
    std::unique_ptr<UnnamedFile> Make() override {
        // The permissions of any file this layer makes (0666 less the umask):
        // they are the published file's.
        const int fd = ::openat(dir_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        return std::make_unique<FdUnnamedFile>(fd, true);
    }
    std::optional<int64_t> Room() const override { return RoomOnDiskOf(dir_); }

private:
    int dir_;
};

}  // namespace

std::unique_ptr<UnnamedFolder> FileSystem::OpenUnnamedFolder(std::string_view folder) const {
    const std::string f = Resolve(folder);
    const int dir = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        if (errno == ENOENT || errno == ENOTDIR) Raise(errPathNotFound);
        RaiseErrno(errno, true);
    }
    auto made = std::make_unique<FdUnnamedFolder>(dir);
    // A file system without such files, or one that cannot name them later
    // (no /proc to name them through): nothing.
    if (!made->Make() || ::access("/proc/self/fd", X_OK) != 0) return nullptr;
    return made;
}

std::unique_ptr<FileWriter> FileSystem::PublishAtomic(UnnamedFile& file, std::string_view path) const {
    auto* made = dynamic_cast<FdUnnamedFile*>(&file);
    if (!made || made->PublishableFd() < 0) return nullptr;
    const AtomicTarget t = CheckAtomicTarget(path);
    return TempWriter::Adopting(t.path, t.keepMode ? &*t.keepMode : nullptr, made->PublishableFd());
}

std::unique_ptr<UnnamedFile> FileSystem::CreateUnnamed(std::string_view folder) const {
    std::string f = Resolve(folder);
    struct stat st {};
    if (!StatPath(f, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    int fd = ::open(f.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EACCES && errno != EROFS && errno != ENOSPC && errno != EDQUOT) {
        // A file system without nameless files: a temporary name, given up at once.
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = JoinNative(f, TempName());
            fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::unlink(name.c_str());
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    if (fd < 0) RaiseErrno(errno, true);
    return std::make_unique<FdUnnamedFile>(fd);
}

bool FileSystem::RemoveLeftoverTemp(std::string_view path) const {
    std::string p = Resolve(path);
    if (!IsTempFileName(BaseName(p))) return false;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    // Opening it neither waits (no pipe can stand here by now, but the name may
    // change hands) nor follows a link; it must still be the file looked at.
    short art = F_RDLCK;
    int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        art = F_WRLCK;
        fd = ::open(p.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) return false;
    bool entfernt = false;
    struct stat ost {};
    if (::fstat(fd, &ost) == 0 && ost.st_dev == st.st_dev && ost.st_ino == st.st_ino && LockWhole(fd, art, false)) {
        // No writer holds it: a file left by one that ended. Still the same file?
        struct stat jetzt {};
        if (::lstat(p.c_str(), &jetzt) == 0 && jetzt.st_dev == st.st_dev && jetzt.st_ino == st.st_ino)
            entfernt = ::unlink(p.c_str()) == 0;
        if (entfernt) NoteRemoved(p);
    }
    ::close(fd);
    // A database the engine made under the name may have left its log or journal.
    if (entfernt) DropDatabaseCompanions(p);
    return entfernt;
}

namespace {

class HeldTempLock final : public TempLock {
public:
    explicit HeldTempLock(int fd) : fd_(fd) {}
    ~HeldTempLock() override { ::close(fd_); }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<TempLock> FileSystem::LockTemp(std::string_view nativePath) const {
    const std::string p(nativePath);
    // Opened for writing: a write lock, the one that keeps a sweep off, is
    // granted only on a file opened so.
    const int fd = ::open(p.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0x40000000;   // below SQLite's lock bytes
    // Held without waiting: a sweep holds its lock for a moment only, and a
    // lock the engine's own lock stands in for (a shared folder that keeps
    // whole-file locks alike) is never granted; the file then goes unlocked
    // (the engine's lock keeps a sweep off it there).
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) break;
        if (errno != EINTR && errno != EAGAIN && errno != EACCES) break;
        if (errno != EINTR) ::usleep(2000);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HeldTempLock>(fd);
}

std::unique_ptr<PrivateTempFile> FileSystem::CreatePrivateTemp(std::string_view parent, std::string_view prefix) const {
    std::string base = Resolve(parent);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string folder = JoinNative(base, std::string(prefix) + "XXXXXX");
    if (!::mkdtemp(folder.data())) RaiseErrno(errno, true);
    NoteAdded(folder);
    std::string file = folder + "/" + std::string(prefix) + "XXXXXX";
    int fd = ::mkstemp(file.data());
    if (fd < 0) {
        int e = errno;
        ::rmdir(folder.c_str());
        RaiseErrno(e);
    }
    ::close(fd);
    return std::make_unique<RealPrivateTempFile>(std::move(folder), std::move(file));
}

std::string NewTempFileName() { return TempName(); }

bool IsTempFileName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempDigits || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0)
        return false;
    return name.substr(kTempPrefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace plat
