// The real file layer over POSIX calls. Paths arrive in the original's form
// ("\" joined, any case) and are resolved component by component.
#include "platform/files.h"

#include "platform/codepage.h"
#include "platform/db_companions.h"
#include "platform/rterror.h"
#include "platform/text.h"
#include "platform/unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace plat {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// Maps a failed system call to the original's error number. missingIsPath:
// ENOENT means the folder is missing rather than the file.
[[noreturn]] void RaiseErrno(int e, bool missingIsPath = false) {
    switch (e) {
    case ENOENT: Raise(missingIsPath ? errPathNotFound : errFileNotFound);
    case ENOTDIR: Raise(errPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: Raise(errPermission);
    case EEXIST: Raise(errFileExists);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: Raise(errDiskFull);   // past the file-size limit too
    case ENAMETOOLONG: Raise(errBadFileNameOrNumber);
    case EIO: Raise(errDeviceIO);
    default: Raise(errPathFileAccess);
    }
}

bool StatPath(const std::string& p, struct stat& st) { return ::stat(p.c_str(), &st) == 0; }

bool OwnerWriteClear(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

std::string BaseName(const std::string& native) {
    auto p = native.find_last_of('/');
    return p == std::string::npos ? native : native.substr(p + 1);
}

std::string JoinNative(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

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

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key under which a name is found regardless of case: an ASCII name in
// lower case, any other name folded (FoldCase) and marked so that it never
// equals an ASCII key (no other letter folds to an ASCII one).
std::string FoldKey(std::string_view name) {
    if (IsAscii(name)) return LowerAscii(name);
    const std::u32string f = FoldCase(name);
    std::string key(1, '\xFF');
    key.append(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(char32_t));
    return key;
}

// The names of one folder, found by the key that ignores case (FoldKey):
// the names in one buffer, and an open-addressed table of their keys' hashes,
// so that a folder of tens of thousands of names costs a few allocations.
class NameTable {
public:
    void Reserve(size_t n) {
        entries_.reserve(n);
        buffer_.reserve(n * 16);
        size_t slots = 16;
        while (slots < 2 * n) slots *= 2;
        slots_.assign(slots, 0);
    }

    // Adds a name that is not there yet under that very spelling.
    void Add(std::string_view name) {
        const std::string key = FoldKey(name);
        const uint64_t h = Hash(key);
        if (Locate(h, [&](const Entry& e) { return NameOf(e) == name; })) return;
        if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
        entries_.push_back({h, static_cast<uint32_t>(buffer_.size()), static_cast<uint32_t>(name.size()), false});
        buffer_.append(name);
        Place(static_cast<uint32_t>(entries_.size()));
        ++live_;
    }

    void Remove(std::string_view name) {
        const uint64_t h = Hash(FoldKey(name));
        if (Entry* e = Locate(h, [&](const Entry& x) { return NameOf(x) == name; })) {
            e->removed = true;
            --live_;
        }
    }

    // The first name in byte order whose key is that of `name`.
    bool Find(std::string_view name, std::string& found) {
        const std::string key = FoldKey(name);
        const uint64_t h = Hash(key);
        bool any = false;
        std::string_view first;
        Locate(h, [&](const Entry& e) {
            const std::string_view n = NameOf(e);
            if (FoldKey(n) == key && (!any || n < first)) {
                first = n;
                any = true;
            }
            return false;   // every one of them
        });
        if (any) found = std::string(first);
        return any;
    }

    size_t Size() const { return live_; }

private:
    struct Entry {
        uint64_t hash;
        uint32_t offset, length;
        bool removed;
    };

    static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view NameOf(const Entry& e) const { return std::string_view(buffer_).substr(e.offset, e.length); }

    // The first live entry of the hash for which `match` holds, probing on
    // from the hash's slot to the first empty one.
    template <typename Match>
    Entry* Locate(uint64_t h, Match match) {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask; slots_[i] != 0; i = (i + 1) & mask) {
            Entry& e = entries_[slots_[i] - 1];
            if (e.hash == h && !e.removed && match(e)) return &e;
        }
        return nullptr;
    }

    void Place(uint32_t number) {
        const size_t mask = slots_.size() - 1;
        size_t i = entries_[number - 1].hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = number;
    }

    void Grow() {
        slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
        for (uint32_t k = 1; k <= entries_.size(); ++k) Place(k);
    }

    std::string buffer_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;   // entry number + 1; 0 for an empty slot
    size_t live_ = 0;
};

// The names of the folders that Resolve read to find a name regardless of
// case, while a KeptFolderNames lives (a run). A folder that the run places
// many new files into (the year directory, a picture folder) is read once,
// not once for every new name: its names are kept while the folder stays as
// it was read (the same folder, with the times of its last change unchanged),
// and the changes this layer makes in it (a file written, a folder made, a
// name removed) are entered as they are made, so that they do not count as a
// change. A change by another program shows in the folder's times, and the
// next look-up reads the folder again; one made in the same instant as one of
// this layer's own may go unseen until the folder changes again: a name is
// then found as it stood a moment before. Bounded: the names of a few
// folders, the least used dropped first; all dropped when the run ends.
class KeptNames {
public:
    // The first name of the folder, in byte order, that equals `name`
    // regardless of case; false when none does or the folder cannot be read.
    bool Find(const std::string& folder, std::string_view name, std::string& found) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (keeping_ == 0) return FindOnce(folder, name, found);
        auto it = entries_.find(folder);
        if (it == entries_.end() || !Unchanged(it->second, st)) {
            if (it != entries_.end()) Drop(it);
            Entry e;
            e.stamp = st;   // taken before the reading: a change meanwhile shows at the next look-up
            if (!Read(folder, e.names)) return false;
            const bool any = e.names.Find(name, found);
            if (e.names.Size() <= kMostNames) {
                held_ += e.names.Size();
                it = entries_.emplace(folder, std::move(e)).first;
                it->second.used = ++clock_;
                Trim(folder);
            }
            return any;
        }
        it->second.used = ++clock_;
        return it->second.names.Find(name, found);
    }

    bool Keeping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return keeping_ > 0;
    }

    // Every name of the folder as this layer read them elsewhere, with the
    // folder's state taken before that reading: kept as if a look-up had read
    // them, where none is kept yet, so that the folder is not read twice.
    void Offer(const std::string& folder, const struct stat& stamp, const std::vector<std::string>& all) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keeping_ == 0 || all.size() > kMostNames) return;
        auto it = entries_.find(folder);
        if (it != entries_.end()) {
            if (Unchanged(it->second, stamp)) return;
            Drop(it);
        }
        Entry e;
        e.stamp = stamp;
        e.names.Reserve(all.size());
        for (const std::string& n : all) e.names.Add(n);
        held_ += e.names.Size();
        it = entries_.emplace(folder, std::move(e)).first;
        it->second.used = ++clock_;
        Trim(folder);
    }

    void Keep(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        keeping_ += on ? 1 : -1;
        if (keeping_ == 0) {
            entries_.clear();
            held_ = 0;
        }
    }

    // This layer made the name in the folder, or removed it.
    void Added(const std::string& folder, const std::string& name) { Change(folder, name, true); }
    void Removed(const std::string& folder, const std::string& name) { Change(folder, name, false); }

private:
    static constexpr size_t kMostNames = 250000;   // of all folders together
    static constexpr size_t kMostFolders = 32;

    // Without keeping: the folder read for this name alone, folding no name
    // that cannot match (an ASCII name only equals ASCII names of its length).
    static bool FindOnce(const std::string& folder, std::string_view name, std::string& found) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        const bool ascii = IsAscii(name);
        const std::u32string want = ascii ? std::u32string() : FoldCase(name);
        bool any = false;
        while (dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            const bool match = ascii ? EqualsIgnoreAsciiCase(n, name) : FoldCase(n) == want;
            if (match && (!any || n < found)) {
                found = std::string(n);
                any = true;
            }
        }
        ::closedir(d);
        return any;
    }

    // Every name of the folder; false when it cannot be read.
    static bool Read(const std::string& folder, NameTable& names) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        std::string all;   // the names one after the other, each ended by a NUL
        size_t count = 0;
        while (dirent* de = ::readdir(d)) {
            const std::string_view n = de->d_name;
            if (n == "." || n == "..") continue;
            all.append(n).push_back('\0');
            ++count;
        }
        ::closedir(d);
        names.Reserve(count);
        for (size_t p = 0; p < all.size();) {
            const size_t e = all.find('\0', p);
            names.Add(std::string_view(all).substr(p, e - p));
            p = e + 1;
        }
        return true;
    }

    struct Entry {
        struct stat stamp {};
        NameTable names;
        uint64_t used = 0;
    };

    static bool SameTime(const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool Unchanged(const Entry& e, const struct stat& st) {
        return e.stamp.st_dev == st.st_dev && e.stamp.st_ino == st.st_ino && SameTime(e.stamp.st_mtim, st.st_mtim) &&
               SameTime(e.stamp.st_ctim, st.st_ctim);
    }

    void Change(const std::string& folder, const std::string& name, bool added) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(folder);
        if (it == entries_.end()) return;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_dev != it->second.stamp.st_dev ||
            st.st_ino != it->second.stamp.st_ino) {
            Drop(it);
            return;
        }
        Entry& e = it->second;
        held_ -= e.names.Size();
        if (added)
            e.names.Add(name);
        else
            e.names.Remove(name);
        held_ += e.names.Size();
        e.stamp = st;
    }

    void Drop(std::unordered_map<std::string, Entry>::iterator it) {
        held_ -= it->second.names.Size();
        entries_.erase(it);
    }

    // Drops the least used folders (never `keep`) until the bounds hold.
    void Trim(const std::string& keep) {
        while ((held_ > kMostNames || entries_.size() > kMostFolders) && entries_.size() > 1) {
            auto least = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->first != keep && (least == entries_.end() || it->second.used < least->second.used)) least = it;
            if (least == entries_.end()) return;
            Drop(least);
        }
    }

    std::mutex mutex_;
    int keeping_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    size_t held_ = 0;
    uint64_t clock_ = 0;
};

KeptNames& Kept() {
    static KeptNames* kept = new KeptNames();   // for the whole process, also during its exit
    return *kept;
}

// The folder and the name of a native path, as Resolve built them.
void NoteChange(std::string native, bool added) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (added)
        Kept().Added(DirName(native), BaseName(native));
    else
        Kept().Removed(DirName(native), BaseName(native));
}
void NoteAdded(const std::string& native) { NoteChange(native, true); }
void NoteRemoved(const std::string& native) { NoteChange(native, false); }

void CheckNotBare(std::string_view path) {
    if (path.empty()) Raise(errBadFileNameOrNumber);
    // A leading "\" is what an empty setting joined with a name gives; it
    // must never reach the file system root.
    if (path.front() == '\\') Raise(errPathNotFound);
}

// The temporaries' own name: ".~lodrin4~" and 16 hexadecimal digits, hidden
// so that no listing shows it, short whatever the target's name, and of a
// form that no user's file takes by chance (IsTempFileName).
constexpr std::string_view kTempPrefix = ".~lodrin4~";
constexpr size_t kTempDigits = 16;

uint64_t TempNameBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
    // Without the system's random source: the process, the time and a count.
    static std::atomic<uint64_t> counter{0};
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    bits = (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(ts.tv_nsec) ^
           (static_cast<uint64_t>(ts.tv_sec) << 20) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    return bits;
}

std::string TempName() {
    char hex[kTempDigits + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(TempNameBits()));
    return std::string(kTempPrefix) + hex;
}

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

// A new temporary file in the folder, created with the usual permissions
// (0666 less the umask) and never over an existing name, locked by its writer
// from the start. A sweep could take the file between its creation and the
// lock (it can lock it then): a file found unlinked once locked is given up
// for another name. With a folder held open (dir), tempName is a name in it;
// else a path in `folder`.
int MakeTemp(const std::string& folder, std::string& tempName, int dir = AT_FDCWD) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = dir == AT_FDCWD ? JoinNative(folder, TempName()) : TempName();
        int fd = ::openat(dir, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (!LockWhole(fd, F_WRLCK, true) && errno != ENOLCK && errno != EINVAL && errno != ENOSYS &&
            errno != EOPNOTSUPP) {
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

// Checks the target of a write: its folder must exist, an existing target
// must be a writable file (owner-write bit set; root would pass the kernel's test).
// replaces: the write puts a file of its own in the target's place (renamed
// there), so a link under the name is no file to keep, and neither the link's
// target nor its bits are looked at; otherwise it writes into the file the
// name leads to.
void CheckWriteTarget(const std::string& target, struct stat* existing, bool* exists, bool replaces = true) {
    struct stat st {};
    std::string folder = DirName(target);
    if (!StatPath(folder, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    *exists = replaces ? ::lstat(target.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) : StatPath(target, st);
    if (*exists) {
        if (S_ISDIR(st.st_mode)) Raise(errPathFileAccess);
        if (OwnerWriteClear(st)) Raise(errPermission);
        if (existing) *existing = st;
    }
}

// The same for a name in a folder held open (its descriptor): a name
// replaced by the write, so a link under it is not looked through.
void CheckWriteTargetAt(int dir, const std::string& name, struct stat* existing, bool* exists) {
    struct stat st {};
    *exists = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
    if (*exists) {
        if (S_ISDIR(st.st_mode)) Raise(errPathFileAccess);
        if (OwnerWriteClear(st)) Raise(errPermission);
        if (existing) *existing = st;
    }
}

bool RenameNoReplace(const std::string& from, const std::string& to, int dir = AT_FDCWD);

// A temporary file beside its target, renamed into place by Commit and removed
// when dropped uncommitted. keepMode: the permission bits the result gets.
// onlyNew: Commit never replaces a file that stands under the target's name (58).
// ownerOnly: the file is its owner's alone (0600) before a byte is written.
// The target is a path, or a name in a folder held open (its descriptor,
// which the writer holds a copy of while it lives): then neither the folder's
// path nor a link put in its place is followed.
class TempWriter final : public FileWriter {
public:
    TempWriter(std::string target, const mode_t* keepMode, bool sync, bool onlyNew = false, bool ownerOnly = false)
        : folder_(DirName(target)), target_(std::move(target)), sync_(sync), keep_(keepMode != nullptr || ownerOnly),
          mode_(ownerOnly ? S_IRUSR | S_IWUSR : keepMode ? PermissionBits(*keepMode) : 0), onlyNew_(onlyNew) {
        Start();
        if (ownerOnly && ::fchmod(fd_, mode_) != 0) RaiseErrno(errno);
    }
    TempWriter(int dir, std::string folder, std::string name, const mode_t* keepMode, bool sync)
        : folder_(std::move(folder)), target_(std::move(name)), sync_(sync), keep_(keepMode != nullptr),
          mode_(keepMode ? PermissionBits(*keepMode) : 0), onlyNew_(false) {
        dir_ = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
        if (dir_ < 0) RaiseErrno(errno, true);
        Start();
    }
    ~TempWriter() override {
        // Removed while still locked: no sweep takes it in between.
        if (!committed_ && !temp_.empty()) ::unlinkat(dir_, temp_.c_str(), 0);
        if (fd_ >= 0) ::close(fd_);
        if (dir_ != AT_FDCWD) ::close(dir_);
    }
    void Write(const char* p, size_t n) override {
        if (fd_ < 0 || !WriteAllFd(fd_, p, n)) RaiseErrno(fd_ < 0 ? EBADF : errno);
    }
    void Commit() override {
        if (fd_ < 0) RaiseErrno(EBADF);
        int fd = fd_;
        fd_ = -1;
        bool ok = !(keep_ && ::fchmod(fd, mode_) != 0) && !(sync_ && ::fsync(fd) != 0);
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
        if (halter >= 0) ::close(halter);
        if (!ok) RaiseErrno(err);
        committed_ = true;
        NoteAdded(dir_ == AT_FDCWD ? target_ : JoinNative(folder_, target_));
        // A log or journal left beside the file that stood here (a program
        // killed while it wrote to it) belongs to that file, not to this one.
        DropDatabaseCompanionsAt(dir_, target_);
    }

private:
    void Start() {
        fd_ = MakeTemp(folder_, temp_, dir_);
        if (fd_ < 0) {
            temp_.clear();
            RaiseErrno(errno, true);
        }
    }

    int dir_ = AT_FDCWD;
    std::string folder_;   // native path of the target's folder
    std::string target_;   // a path, or with a descriptor, a name in its folder
    std::string temp_;     // the same for the temporary file
    int fd_ = -1;
    bool sync_;
    bool keep_;
    mode_t mode_;
    bool onlyNew_;
    bool committed_ = false;
};

// Writes bytes to a temporary file beside target,
// forced to the disk, and renames it into place.
void WriteViaTemp(const std::string& target, std::string_view bytes, const mode_t* keepMode) {
    TempWriter w(target, keepMode, true);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
}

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
    ~CopySource() {
        if (fd >= 0) ::close(fd);
    }
    void Open(const std::string& src) {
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
    // The source's permission bits, and the owner may write: a delivery on
    // read-only media must not make copies that a later run cannot replace.
    mode_t CopyMode() const { return PermissionBits(st.st_mode) | S_IWUSR; }
    bool SameAs(const struct stat& o) const { return o.st_dev == st.st_dev && o.st_ino == st.st_ino; }
    // Its content through the writer, which it then commits.
    void CopyTo(FileWriter& w) {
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
};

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

FileStatus StatusOf(const struct stat& st) {
    FileStatus f;
    f.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::Regular
             : S_ISDIR(st.st_mode) ? FileStatus::Kind::Directory
             : S_ISLNK(st.st_mode) ? FileStatus::Kind::Link
                                   : FileStatus::Kind::Other;
    f.size = static_cast<int64_t>(st.st_size);
    f.mode = static_cast<uint32_t>(st.st_mode & 07777);
    f.owner = static_cast<uint32_t>(st.st_uid);
    f.device = static_cast<uint64_t>(st.st_dev);
    f.inode = static_cast<uint64_t>(st.st_ino);
    f.modified = static_cast<int64_t>(st.st_mtime);
    f.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return f;
}

// Writes all the bytes at the offset; false when the system did not take them all.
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

// Up to n bytes from the offset, fewer only at the end of the file; 57 on a read error.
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

// "*" takes any run of characters, "?" one character, anything else itself.
// Greedy, and on a mismatch the last "*" takes one character more: a later
// "*" can always stand in for what an earlier one would have taken, so going
// back to the last one suffices, and the work stays within name length times
// pattern length however many stars the pattern has.
bool MatchFolded(const std::u32string& n, const std::u32string& p) {
    constexpr size_t kNone = std::u32string::npos;
    size_t i = 0, j = 0;
    size_t star = kNone, resume = 0;
    while (i < n.size()) {
        if (j < p.size() && p[j] == U'*') {
            star = j++;
            resume = i;
        } else if (j < p.size() && (p[j] == U'?' || p[j] == n[i])) {
            ++i;
            ++j;
        } else if (star != kNone) {
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == U'*') ++j;
    return j == p.size();
}

std::atomic<const FileSystem*> gInstalled{nullptr};

}  // namespace

std::u32string FoldCase(std::string_view utf8) {
    // A malformed byte stays apart from every character, so that two
    // different names never fold alike.
    return FoldText(utf8, 0xDC00);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    return MatchFolded(FoldCase(name), FoldCase(pattern));
}

std::string FileSystem::Resolve(std::string_view path) const {
    CheckNotBare(path);
    const bool rooted = path.front() == '/';
    std::vector<std::string_view> comps;
    for (size_t i = rooted ? 1 : 0; i < path.size();) {
        size_t j = i;
        while (j < path.size() && !IsSep(path[j])) ++j;
        if (j > i) comps.push_back(path.substr(i, j - i));   // a doubled separator gives none
        i = j + 1;
    }
    auto finish = [&](std::string out) {
        if (out.empty()) out = ".";
        if (IsSep(path.back()) && out.back() != '/') out += '/';
        return out;
    };
    auto join = [&](size_t count) {
        std::string out = rooted ? "/" : "";
        for (size_t k = 0; k < count; ++k) {
            if (!out.empty() && out.back() != '/') out += '/';
            out.append(comps[k]);
        }
        return out;
    };
    // Every component under its own spelling: one look at the whole path. A
    // new name in a folder that stands: found in that folder regardless of
    // case, without a look at each component on the way.
    const std::string direct = join(comps.size());
    struct stat st {};
    if (comps.empty() || ::lstat(direct.c_str(), &st) == 0) return finish(direct);
    const std::string_view last = comps.back();
    if (last != "." && last != "..") {
        const std::string folder = join(comps.size() - 1);
        if (folder.empty() || ::lstat(folder.c_str(), &st) == 0) {
            std::string found;
            if (!Kept().Find(folder.empty() ? "." : folder, last, found)) return finish(direct);
            return finish(JoinNative(folder, found));
        }
    }
    // Component by component: where the exact name is missing, the first name
    // that equals it regardless of case; once one is missing nothing below it
    // can exist.
    std::string out = rooted ? "/" : "";
    bool missing = false;
    for (const std::string_view comp : comps) {
        std::string candidate = JoinNative(out, std::string(comp));
        if (!missing && comp != "." && comp != ".." && ::lstat(candidate.c_str(), &st) != 0) {
            std::string found;
            missing = !Kept().Find(out.empty() ? "." : out, comp, found);
            if (!missing) candidate = JoinNative(out, found);
        }
        out = std::move(candidate);
    }
    return finish(out);
}

bool FileSystem::FileExists(std::string_view path) const {
    try {
        struct stat st {};
        return StatPath(Resolve(path), st) && S_ISREG(st.st_mode);
    } catch (const RtError&) {
        return false;
    }
}

bool FileSystem::DirExists(std::string_view path) const {
    try {
        struct stat st {};
        return StatPath(Resolve(path), st) && S_ISDIR(st.st_mode);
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

// A new folder where no name stands (75 when one does, 76 when the parent is missing).
void MakeFolder(const FileSystem& fs, std::string_view path, mode_t mode) {
    std::string p = fs.Resolve(path);
    struct stat st {};
    if (StatPath(p, st)) Raise(errPathFileAccess);
    std::string parent = DirName(p);
    if (!StatPath(parent, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    if (::mkdir(p.c_str(), mode) != 0) RaiseErrno(errno, true);
    NoteAdded(p);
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

std::unique_ptr<FileReader> FileSystem::OpenRead(std::string_view path) const {
    std::string p = Resolve(path);
    // Non-blocking: a pipe put under the name opens at once instead of waiting
    // for a writer, and is refused with everything else that is not a regular
    // file before a byte is read. Reads of a regular file never wait anyway.
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) RaiseErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Raise(errFileNotFound);
    }
    return std::make_unique<FdReader>(fd, static_cast<int64_t>(st.st_size));
}

std::unique_ptr<FileWriter> FileSystem::CreateAtomic(std::string_view path) const {
    std::string p = Resolve(path);
    bool exists = false;
    struct stat st {};
    CheckWriteTarget(p, &st, &exists);
    mode_t mode = PermissionBits(st.st_mode);
    return std::make_unique<TempWriter>(p, exists ? &mode : nullptr, false);
}

namespace {

// A folder held open by a descriptor. One opened by its path follows links
// on the way, as every path of the layer does, and stays open. A subfolder is
// opened below its parent's descriptor, never through a link, so that nothing
// put in a folder's place after it was opened is ever followed. Only a bounded
// number of subfolders stay open at a time (an archive may make thousands of
// folders): one closed for want of room is opened again the same way when it
// is used next, and must then still be the folder it was (75 otherwise).
class FolderHandle {
public:
    static std::shared_ptr<FolderHandle> Open(const std::string& native) {
        auto h = std::shared_ptr<FolderHandle>(new FolderHandle(native));
        h->fd_ = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (h->fd_ < 0 || ::fstat(h->fd_, &st) != 0) Raise(errPathNotFound);
        h->dev_ = st.st_dev;
        h->ino_ = st.st_ino;
        return h;
    }

    // The subfolder `name` of `parent`: 76 when no name stands there, 75 when
    // what stands there is a link or anything but a folder.
    static std::shared_ptr<FolderHandle> OpenSub(const std::shared_ptr<FolderHandle>& parent, const std::string& name) {
        auto h = std::shared_ptr<FolderHandle>(new FolderHandle(JoinNative(parent->path_, name)));
        h->parent_ = parent;
        h->name_ = name;
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        const int fd = h->OpenBelowParent();
        struct stat st {};
        if (::fstat(fd, &st) != 0) RaiseErrno(errno);
        h->dev_ = st.st_dev;
        h->ino_ = st.st_ino;
        return h;
    }

    ~FolderHandle() {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        CloseFd();
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    const std::string& Path() const { return path_; }

    // Runs `use` with the folder's descriptor, opened again when it was closed.
    template <typename F>
    auto With(F use) {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        return use(Fd());
    }

private:
    static constexpr size_t kMostOpen = 64;   // subfolders open at one time

    explicit FolderHandle(std::string path) : path_(std::move(path)) {}

    static std::recursive_mutex& Mutex() {
        static auto* m = new std::recursive_mutex();
        return *m;
    }
    // The subfolders open now, the one used last first.
    static std::list<FolderHandle*>& OpenSubs() {
        static auto* l = new std::list<FolderHandle*>();
        return *l;
    }

    int Fd() {
        if (fd_ >= 0) {
            if (parent_) OpenSubs().splice(OpenSubs().begin(), OpenSubs(), place_);
            return fd_;
        }
        const int fd = OpenBelowParent();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_) {
            CloseFd();
            Raise(errPathFileAccess);   // no longer the folder it was
        }
        return fd;
    }

    // Opens the folder below its parent's descriptor, never through a link.
    int OpenBelowParent() {
        const int parentFd = parent_->Fd();
        const int fd = ::openat(parentFd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            struct stat st {};
            if (::fstatat(parentFd, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) RaiseErrno(e, true);
            Raise(errPathFileAccess);   // a link, or a file
        }
        fd_ = fd;
        OpenSubs().push_front(this);
        place_ = OpenSubs().begin();
        while (OpenSubs().size() > kMostOpen) OpenSubs().back()->CloseFd();
        return fd;
    }

    void CloseFd() {
        if (fd_ < 0) return;
        ::close(fd_);
        fd_ = -1;
        if (parent_) OpenSubs().erase(place_);
    }

    std::string path_;
    std::shared_ptr<FolderHandle> parent_;   // none for a folder opened by its path
    std::string name_;                        // its name in the parent
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::list<FolderHandle*>::iterator place_;   // in OpenSubs while open
};

// A folder resolved and opened once; its names are read at the first
// look-up and kept current with what is made through it.
class RealFolder final : public Folder {
public:
    RealFolder(std::shared_ptr<FolderHandle> handle, bool knownEmpty)
        : handle_(std::move(handle)), loaded_(knownEmpty) {}

    const std::string& Path() const override { return handle_->Path(); }

    std::optional<std::string> Find(std::string_view name) override {
        std::string n(name);
        if (!loaded_) {
            // Before the names are read, a name that stands under its own
            // spelling needs no reading of a folder that may hold thousands;
            // nor does a look or two in a folder whose names the run keeps.
            if (Status(n)) return n;
            if (++looks_ <= kLooksBeforeReading && Kept().Keeping()) {
                std::string found;
                if (!Kept().Find(Path(), n, found)) return std::nullopt;
                return found;
            }
        }
        Load();
        if (exact_.count(n)) return n;
        auto it = folded_.find(FoldKey(name));
        if (it == folded_.end()) return std::nullopt;
        return it->second;
    }

    std::optional<FileStatus> Status(std::string_view spelled) const override {
        const std::string n(spelled);
        struct stat st {};
        const bool found = handle_->With([&](int fd) { return ::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; });
        if (!found) return std::nullopt;
        return StatusOf(st);
    }

    void MkDir(std::string_view name) override {
        if (Find(name)) Raise(errPathFileAccess);
        const std::string n(name);
        const int e = handle_->With([&](int fd) { return ::mkdirat(fd, n.c_str(), 0777) == 0 ? 0 : errno; });
        if (e != 0) RaiseErrno(e, true);
        NoteAdded(JoinNative(Path(), n));
        Add(n);
        made_.insert(n);
    }

    std::unique_ptr<Folder> Sub(std::string_view spelled) override {
        const std::string n(spelled);
        // Empty when opened first after it was made here; later, names may
        // have been made in it through another object.
        const bool leer = made_.erase(n) > 0;
        return std::make_unique<RealFolder>(FolderHandle::OpenSub(handle_, n), leer);
    }

    std::unique_ptr<FileWriter> CreateAtomic(std::string_view name) override;
    void Copy(std::string_view from, std::string_view name) override;

    void EachEntry(const std::function<void(std::string_view name, FileStatus::Kind kind)>& visit) override {
        DIR* d = OpenReading();
        if (!d) return;
        struct Closer {
            DIR* d;
            ~Closer() { ::closedir(d); }
        } closer{d};
        // A run that keeps folder names takes them from this reading.
        struct stat stamp {};
        const bool offer = Kept().Keeping() && ::fstat(::dirfd(d), &stamp) == 0;
        std::vector<std::string> all;
        while (dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            if (offer) all.emplace_back(n);
            FileStatus::Kind kind = FileStatus::Kind::Other;
            switch (e->d_type) {
            case DT_REG: kind = FileStatus::Kind::Regular; break;
            case DT_DIR: kind = FileStatus::Kind::Directory; break;
            case DT_LNK: kind = FileStatus::Kind::Link; break;
            case DT_UNKNOWN: {
                struct stat st {};
                if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // gone meanwhile
                kind = StatusOf(st).kind;
                break;
            }
            default: break;
            }
            visit(n, kind);
        }
        if (offer) Kept().Offer(Path(), stamp, all);
    }

    void Add(const std::string& n) {
        if (!loaded_ || !exact_.insert(n).second) return;   // before the reading: it reads the name
        auto [it, added] = folded_.emplace(FoldKey(n), n);
        if (!added && n < it->second) it->second = n;
    }

private:
    // A reading of the folder's names from its start; nothing when it cannot be read.
    DIR* OpenReading() {
        const int fd = handle_->With([](int dir) { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
        DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!d && fd >= 0) ::close(fd);
        return d;
    }

    void Load() {
        if (loaded_) return;
        DIR* d = OpenReading();
        if (!d) return;   // an unreadable folder shows no names
        loaded_ = true;
        while (dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n != "." && n != "..") Add(std::string(n));
        }
        ::closedir(d);
    }

    // A writer of the name in this folder, replacing what stands there; the
    // permission bits of the file it replaces, unless keepMode gives others.
    std::unique_ptr<FileWriter> Writer(const std::string& n, const mode_t* keepMode, bool sync,
                                       const CopySource* source = nullptr) {
        return handle_->With([&](int fd) {
            bool exists = false;
            struct stat st {};
            CheckWriteTargetAt(fd, n, &st, &exists);
            if (exists && source && source->SameAs(st)) Raise(errPathFileAccess);
            const mode_t mode = PermissionBits(st.st_mode);
            return std::make_unique<TempWriter>(fd, Path(), n, keepMode ? keepMode : exists ? &mode : nullptr, sync);
        });
    }

    // Look-ups in the names a run keeps before this folder reads its own:
    // one that many names are placed in reads them once.
    static constexpr int kLooksBeforeReading = 16;

    std::shared_ptr<FolderHandle> handle_;
    bool loaded_;
    int looks_ = 0;
    std::unordered_set<std::string> exact_;
    std::unordered_map<std::string, std::string> folded_;   // by FoldKey: the first spelling in byte order
    std::unordered_set<std::string> made_;                      // folders made here, not opened since
};

// The writer of a file in a RealFolder: its Commit adds the name.
class FolderWriter final : public FileWriter {
public:
    FolderWriter(std::unique_ptr<FileWriter> inner, RealFolder& folder, std::string name)
        : inner_(std::move(inner)), folder_(folder), name_(std::move(name)) {}
    void Write(const char* p, size_t n) override { inner_->Write(p, n); }
    void Commit() override {
        inner_->Commit();
        folder_.Add(name_);
    }

private:
    std::unique_ptr<FileWriter> inner_;
    RealFolder& folder_;
    std::string name_;
};

std::unique_ptr<FileWriter> RealFolder::CreateAtomic(std::string_view name) {
    const std::string n(Find(name).value_or(std::string(name)));
    return std::make_unique<FolderWriter>(Writer(n, nullptr, false), *this, n);
}

void RealFolder::Copy(std::string_view from, std::string_view name) {
    CopySource source;
    source.Open(Files().Resolve(from));
    const std::string n(Find(name).value_or(std::string(name)));
    const mode_t mode = source.CopyMode();
    FolderWriter w(Writer(n, &mode, true, &source), *this, n);
    source.CopyTo(w);
}

}  // namespace

KeptFolderNames::KeptFolderNames() { Kept().Keep(true); }
KeptFolderNames::~KeptFolderNames() { Kept().Keep(false); }

std::unique_ptr<Folder> FileSystem::OpenFolder(std::string_view path) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(p, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return std::make_unique<RealFolder>(FolderHandle::Open(p), false);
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
    std::string p = Resolve(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();   // "x/" would follow a link at x
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) Raise(errFileNotFound);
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

std::optional<FileStatus> FileSystem::Status(std::string_view path, bool followLinks) const {
    std::string p = Resolve(path);
    struct stat st {};
    int rc = followLinks ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st);
    if (rc != 0) return std::nullopt;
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

std::unique_ptr<HeldFile> FileSystem::OpenHeld(std::string_view path) const {
    std::string p = Resolve(path);
    // Not waiting: a pipe or a device at the path must not hold the open up.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) RaiseErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Raise(errFileNotFound);
    }
    return std::make_unique<FdHeldFile>(fd, st);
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

// A lock file this layer creates serves every user who may write in its
// folder, whatever the creator's umask: it takes the folder's owner and group
// where the creator may give them (root may; others give the group where they
// are a member), and read and write for group and others where the folder
// lets them write. What cannot be given stays as created.
void ShareWithFolder(int fd, const std::string& folder) {
    struct stat dir {};
    struct stat file {};
    if (::stat(folder.c_str(), &dir) != 0 || ::fstat(fd, &file) != 0) return;
    if ((file.st_uid != dir.st_uid || file.st_gid != dir.st_gid) && ::fchown(fd, dir.st_uid, dir.st_gid) != 0 &&
        file.st_gid != dir.st_gid && ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) {
        // Not a member of the folder's group: the file keeps the creator's.
    }
    mode_t mode = S_IRUSR | S_IWUSR;
    if (dir.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (dir.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    (void)::fchmod(fd, mode);
}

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
        ShareWithFolder(made, folder);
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
                if (errno == ENOLCK || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return true;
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
    const bool ok = WriteAllFd(fd, first.data(), first.size()) &&
                    !(exists && ::fchmod(fd, PermissionBits(st.st_mode)) != 0) && ::fsync(fd) == 0 &&
                    ::fcntl(fd, F_SETFL, O_APPEND) == 0 && ::rename(temp.c_str(), p.c_str()) == 0;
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

namespace {

class FdUnnamedFile final : public UnnamedFile {
public:
    explicit FdUnnamedFile(int fd) : fd_(fd) {}
    ~FdUnnamedFile() override { ::close(fd_); }
    FdUnnamedFile(const FdUnnamedFile&) = delete;
    FdUnnamedFile& operator=(const FdUnnamedFile&) = delete;
    bool WriteAt(int64_t offset, std::string_view bytes) override { return WriteAllAt(fd_, offset, bytes); }
    size_t ReadAt(int64_t offset, char* buf, size_t n) override { return ReadAllAt(fd_, offset, buf, n); }

private:
    int fd_;
};

}  // namespace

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

std::string NewTempFileName() { return TempName(); }

bool IsTempFileName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + kTempDigits || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0)
        return false;
    return name.substr(kTempPrefix.size()).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string NativePath(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string DirName(std::string_view nativePath) {
    std::string_view s = nativePath;
    while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
    const size_t p = s.find_last_of('/');
    if (p == std::string_view::npos) return ".";
    if (p == 0) return "/";
    return std::string(s.substr(0, p));
}

std::string ToCp1252Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += Utf8ToCp1252(l);
        out += "\r\n";
    }
    return out;
}

}  // namespace plat
