/*
 * Finds the files SQLite keeps beside a database by their suffixes and acts on each only after its
 * first eight bytes match SQLite's mark for that kind, so dropping or moving never touches an
 * unrelated file under such a name. IsCompanion takes a folder descriptor so the At form works
 * relative to an open folder.
 */
#include "platform/db_companions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

enum class Companion { Wal, Shm, Journal };

struct Kind {
    const char* suffix;
    Companion what;
};
constexpr Kind kKinds[] = {{"-wal", Companion::Wal}, {"-shm", Companion::Shm}, {"-journal", Companion::Journal}};

// True when the regular file at p starts with SQLite's mark of that companion.
bool IsCompanion(const std::string& p, Companion what, int dir = AT_FDCWD) {
    struct stat st {};
    // Links are not followed and only regular files count, so a link named like a companion is
    // never read or removed through.
    if (::fstatat(dir, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    // O_NOFOLLOW also refuses a link put in place after the stat.
    int fd = ::openat(dir, p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    unsigned char head[8] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    // A file shorter than eight bytes carries none of the marks.
    if (n < 8) return false;
    switch (what) {
    case Companion::Wal: {
        // Big-endian 0x377f0682 or 0x377f0683 (the checksum's byte order).
        return head[0] == 0x37 && head[1] == 0x7f && head[2] == 0x06 && (head[3] == 0x82 || head[3] == 0x83);
    }
    case Companion::Shm: {
        // The index's version number, in the machine's own byte order.
        uint32_t version = 0;
        std::memcpy(&version, head, sizeof version);
        return version == 3007000u;
    }
    case Companion::Journal: {
        static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        return std::memcmp(head, kMagic, sizeof kMagic) == 0;
    }
    }
    return false;
}

}  // namespace

void DropDatabaseCompanions(const std::string& nativePath) { DropDatabaseCompanionsAt(AT_FDCWD, nativePath); }

void DropDatabaseCompanionsAt(int dir, const std::string& name) {
    for (const Kind& k : kKinds) {
        const std::string c = name + k.suffix;
        if (IsCompanion(c, k.what, dir)) ::unlinkat(dir, c.c_str(), 0);
    }
}

void MoveDatabaseCompanions(const std::string& fromNative, const std::string& toNative) {
    for (const Kind& k : kKinds) {
        const std::string from = fromNative + k.suffix;
        const std::string to = toNative + k.suffix;
        if (IsCompanion(from, k.what)) {
            if (std::rename(from.c_str(), to.c_str()) == 0) continue;
        }
        // When the source has no companion, or its rename failed, a marked file under the new name
        // is removed so it can't be applied to the moved database.
        if (IsCompanion(to, k.what)) ::unlink(to.c_str());
    }
}

}  // namespace plat
