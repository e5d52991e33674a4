// The bytes of a whole file mapped into memory, or read where it cannot be
// mapped. A large input read with read() costs twice over: the buffer is
// zeroed (page by page as it is touched) and then the kernel copies the file
// into it. A read-only mapping shares the pages of the system's cache.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace plat {
namespace {

class MappedBytes final : public FileBytes {
public:
    MappedBytes(void* p, size_t n) : p_(p), n_(n) {}
    ~MappedBytes() override { ::munmap(p_, n_); }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    std::string_view Bytes() const override { return std::string_view(static_cast<const char*>(p_), n_); }

private:
    void* p_;
    size_t n_;
};

class ReadBytes final : public FileBytes {
public:
    explicit ReadBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string_view Bytes() const override { return bytes_; }

private:
    std::string bytes_;
};

// A mapping of the whole regular file, or nothing.
std::unique_ptr<FileBytes> MapWhole(const std::string& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    // Not waiting: should a pipe stand there by the time of the open, it is
    // left to the read.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    std::unique_ptr<FileBytes> result;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<uint64_t>(st.st_size) <= SIZE_MAX) {
        const size_t n = static_cast<size_t>(st.st_size);
        void* q = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (q != MAP_FAILED) result = std::make_unique<MappedBytes>(q, n);
    }
    ::close(fd);
    return result;
}

}  // namespace

std::unique_ptr<FileBytes> FileSystem::ReadMapped(std::string_view path) const {
    const std::string p = Resolve(path);
    if (std::unique_ptr<FileBytes> mapped = MapWhole(p)) return mapped;
    return std::make_unique<ReadBytes>(ReadAll(path));
}

}  // namespace plat
