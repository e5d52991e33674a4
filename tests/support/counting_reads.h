// Reads of files counted, for tests of how often a reader goes to the disk:
// a reader that counts every ReadAt of the one it wraps, and a file layer
// whose every reader counts into one number.
//
//     std::atomic<int> reads{0};
//     BlockCheck check(std::make_unique<testutil::CountingReader>(files.OpenRead(cab), reads), 4);
//
//     testutil::CountingReads counting;
//     const testutil::ScopedFileLayer layer(counting);   // counting.reads
#pragma once
#include <atomic>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace testutil {

class CountingReader final : public plat::FileReader {
public:
    CountingReader(std::unique_ptr<plat::FileReader> r, std::atomic<int>& reads) : r_(std::move(r)), reads_(reads) {}
    int64_t Size() const override { return r_->Size(); }
    size_t ReadAt(int64_t offset, char* buf, size_t n) override {
        ++reads_;
        return r_->ReadAt(offset, buf, n);
    }

private:
    std::unique_ptr<plat::FileReader> r_;
    std::atomic<int>& reads_;
};

class CountingReads : public plat::FileSystem {
public:
    std::unique_ptr<plat::FileReader> OpenRead(std::string_view path, plat::Link link) const override {
        return std::make_unique<CountingReader>(FileSystem::OpenRead(path, link), reads);
    }
    mutable std::atomic<int> reads{0};
};

}  // namespace testutil
