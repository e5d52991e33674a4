// Folders held open (FileSystem::OpenFolder): a folder opened once for
// placing many names in it, its subfolders opened below it without following
// a link, its names read once and kept current with what is made through it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/rterror.h"

namespace plat {

namespace {

// As CheckWriteTarget, for a name in a folder held open (its descriptor): a
// name replaced by the write, so a link under it is not looked through.
void CheckWriteTargetAt(int dir, const std::string& name, struct stat* existing, bool* exists) {
    struct stat st {};
    *exists = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode);
    if (*exists) {
        if (S_ISDIR(st.st_mode)) Raise(errPathFileAccess);
        if (OwnerWriteClear(st)) Raise(errPermission);
        if (existing) *existing = st;
    }
}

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
            if (++looks_ <= kLooksBeforeReading && KeepingFolderNames()) {
                std::string found;
                if (!FindNameInFolder(Path(), n, found)) return std::nullopt;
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
        const int e = handle_->With([&](int fd) {
            if (::mkdirat(fd, n.c_str(), 0777) != 0) return errno;
            if (SharingWithFolders()) {
                // The folder just made, never what was put in its place since.
                struct stat here {};
                const int made = ::openat(fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (made >= 0 && ::fstat(fd, &here) == 0) ShareWithFolder(made, here);
                if (made >= 0) ::close(made);
            }
            return 0;
        });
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
        const bool offer = KeepingFolderNames() && ::fstat(::dirfd(d), &stamp) == 0;
        // The names one after the other, each ended by a NUL: one buffer,
        // sized by the folder's own size, for a folder of tens of thousands.
        std::string all;
        size_t count = 0;
        if (offer) all.reserve(static_cast<size_t>(std::max<off_t>(stamp.st_size, 4096)));
        while (dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            if (offer) {
                all.append(n).push_back('\0');
                ++count;
            }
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
        if (offer) OfferFolderNames(Path(), stamp, std::move(all), count);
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

std::unique_ptr<Folder> FileSystem::OpenFolder(std::string_view path) const {
    std::string p = Resolve(path);
    struct stat st {};
    if (!StatPath(p, st) || !S_ISDIR(st.st_mode)) Raise(errPathNotFound);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return std::make_unique<RealFolder>(FolderHandle::Open(p), false);
}

}  // namespace plat
