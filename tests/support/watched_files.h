// A file layer for tests that watches the reading of the files whose path
// holds a given text: how often they are opened, how many bytes are read from
// them, how many readers are still open; and, when asked, makes every read of
// them run out of memory. Everything else is done as the real layer does it.
// Installed while a ScopedFileLayer lives.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace testutil {

class WatchedFiles : public plat::FileSystem {
public:
    struct Counters {
        int opened = 0;             // readers opened
        int open = 0;               // readers not yet closed
        int64_t bytesRead = 0;      // bytes read
        bool outOfMemory = false;   // every read throws std::bad_alloc
    };

    explicit WatchedFiles(std::string part) : part_(std::move(part)) {}

    Counters& counters() const { return *counters_; }

    std::unique_ptr<plat::FileReader> OpenRead(std::string_view path, plat::Link link = plat::Link::Follow) const override {
        std::unique_ptr<plat::FileReader> real = FileSystem::OpenRead(path, link);
        if (path.find(part_) == std::string_view::npos) return real;
        return std::make_unique<Reader>(std::move(real), counters_);
    }

private:
    class Reader : public plat::FileReader {
    public:
        Reader(std::unique_ptr<plat::FileReader> real, std::shared_ptr<Counters> c)
            : real_(std::move(real)), c_(std::move(c)) {
            ++c_->opened;
            ++c_->open;
        }
        ~Reader() override { --c_->open; }
        int64_t Size() const override { return real_->Size(); }
        size_t ReadAt(int64_t offset, char* buf, size_t n) override {
            if (c_->outOfMemory) throw std::bad_alloc();
            const size_t read = real_->ReadAt(offset, buf, n);
            c_->bytesRead += static_cast<int64_t>(read);
            return read;
        }

    private:
        std::unique_ptr<plat::FileReader> real_;
        std::shared_ptr<Counters> c_;
    };

    std::string part_;
    std::shared_ptr<Counters> counters_ = std::make_shared<Counters>();
};

// Makes the layer the one the program uses, for as long as this lives.
class ScopedFileLayer {
public:
    explicit ScopedFileLayer(const plat::FileSystem& files) { plat::SetFiles(&files); }
    ~ScopedFileLayer() { plat::SetFiles(nullptr); }
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;
};

}  // namespace testutil
