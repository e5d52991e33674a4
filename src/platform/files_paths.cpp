// Paths: a path in the original's form ("\" or "/" joined, any case)
// resolved to the native one component by component, the native paths'
// own helpers, and the errors of the system's calls in the original's numbers.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/rterror.h"

namespace plat {

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

[[noreturn]] void RaiseErrno(int e, bool missingIsPath) {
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

void CheckNotBare(std::string_view path) {
    if (path.empty()) Raise(errBadFileNameOrNumber);
    // A leading "\" is what an empty setting joined with a name gives; it
    // must never reach the file system root.
    if (path.front() == '\\') Raise(errPathNotFound);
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

std::string FileSystem::Resolve(std::string_view path) const {
    Seen seen;
    return ResolveSeeing(path, seen);
}

bool StatSeen(const std::string& p, const Seen& seen, struct stat& st) {
    if (seen.what == Seen::What::Missing) return false;
    if (seen.what == Seen::What::Stands && !S_ISLNK(seen.st.st_mode)) {
        st = seen.st;   // no link: what stands there is what the path leads to
        return true;
    }
    return StatPath(p, st);
}

std::string ResolveSeeing(std::string_view path, Seen& seen) {
    seen = Seen();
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
    if (comps.empty()) return finish(direct);
    // A path that ends in a separator names what the name leads to, a folder:
    // not what was seen of the name itself.
    const bool plain = !IsSep(path.back());
    if (::lstat(direct.c_str(), &st) == 0) {
        if (plain) {
            seen.what = Seen::What::Stands;
            seen.st = st;
        }
        return finish(direct);
    }
    const std::string_view last = comps.back();
    if (last != "." && last != "..") {
        const std::string folder = join(comps.size() - 1);
        // The folder as the look-up regardless of case takes it (links
        // followed); a link that leads nowhere is still a name that stands.
        struct stat folderSt {};
        const bool folderSeen = !folder.empty() && ::stat(folder.c_str(), &folderSt) == 0;
        if (folder.empty() || folderSeen || ::lstat(folder.c_str(), &st) == 0) {
            std::string found;
            if (!FindNameInFolder(folder.empty() ? "." : folder, last, found, folderSeen ? &folderSt : nullptr)) {
                // The name itself was looked at above: nothing stands there.
                if (plain) {
                    seen.what = Seen::What::Missing;
                    seen.folderIsDir = folderSeen && S_ISDIR(folderSt.st_mode);
                }
                return finish(direct);
            }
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
            missing = !FindNameInFolder(out.empty() ? "." : out, comp, found);
            if (!missing) candidate = JoinNative(out, found);
        }
        out = std::move(candidate);
    }
    return finish(out);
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

}  // namespace plat
