// A file layer for tests whose folders of a given text lie on a small disk:
// the files written in one piece there and the files without a name made
// there share `bytes` of room. A file without a name takes room by the page
// of 4 kB it first writes to and gives it back when a hole is punched over a
// whole page or it goes; a file written in one piece takes room as it is
// written, and gives it back when it is dropped unfinished. A write past the
// room fails as on a full disk (61; false for a file without a name), and
// each file tells the room left. Everything else is done as the real layer
// does it. Installed with a ScopedFileLayer (watched_files.h).
//
//   testutil::SmallDisk disk("ka_12", 1200000);   // the catalogue's disk holds 1.2 MB
//   disk.NoUnnamedIn("scratch");                   // and the scratch folder is full
//   testutil::ScopedFileLayer layer(disk);
//   ...
//   disk.Free();   disk.LeastFree();   // now, and the least it ever had
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/rterror.h"

namespace testutil {

class SmallDisk : public plat::FileSystem {
public:
    SmallDisk(std::string part, int64_t bytes) : part_(std::move(part)), pool_(std::make_shared<Pool>(bytes)) {}

    int64_t Free() const { return pool_->Free(); }
    int64_t LeastFree() const { return pool_->Least(); }
    // No file without a name can be made in a folder whose path holds `part`
    // (a full scratch folder on another disk).
    SmallDisk& NoUnnamedIn(std::string part) {
        full_ = std::move(part);
        return *this;
    }

    std::unique_ptr<plat::UnnamedFile> CreateUnnamed(std::string_view folder) const override {
        if (!full_.empty() && folder.find(full_) != std::string_view::npos) plat::Raise(plat::errDiskFull);
        std::unique_ptr<plat::UnnamedFile> real = FileSystem::CreateUnnamed(folder);
        if (folder.find(part_) == std::string_view::npos) return real;
        return std::make_unique<Unnamed>(std::move(real), pool_);
    }
    // Files to publish would take their room past this layer's count: none.
    std::unique_ptr<plat::UnnamedFolder> OpenUnnamedFolder(std::string_view) const override { return nullptr; }
    std::unique_ptr<plat::FileWriter> CreateAtomic(std::string_view path) const override {
        std::unique_ptr<plat::FileWriter> real = FileSystem::CreateAtomic(path);
        if (path.find(part_) == std::string_view::npos) return real;
        return std::make_unique<Writer>(std::move(real), pool_);
    }

private:
    static constexpr int64_t kPage = 4096;

    class Pool {
    public:
        explicit Pool(int64_t bytes) : free_(bytes), least_(bytes) {}
        bool Take(int64_t n) {
            std::lock_guard<std::mutex> lock(mu_);
            if (n > free_) return false;
            free_ -= n;
            least_ = std::min(least_, free_);
            return true;
        }
        void Give(int64_t n) {
            std::lock_guard<std::mutex> lock(mu_);
            free_ += n;
        }
        int64_t Free() const {
            std::lock_guard<std::mutex> lock(mu_);
            return free_;
        }
        int64_t Least() const {
            std::lock_guard<std::mutex> lock(mu_);
            return least_;
        }

    private:
        mutable std::mutex mu_;
        int64_t free_, least_;
    };

    class Unnamed : public plat::UnnamedFile {
    public:
        Unnamed(std::unique_ptr<plat::UnnamedFile> real, std::shared_ptr<Pool> pool)
            : real_(std::move(real)), pool_(std::move(pool)) {}
        ~Unnamed() override { pool_->Give(static_cast<int64_t>(pages_.size()) * kPage); }
        bool WriteAt(int64_t offset, std::string_view bytes) override {
            if (bytes.empty()) return real_->WriteAt(offset, bytes);
            std::lock_guard<std::mutex> lock(mu_);
            std::set<int64_t> fresh;
            for (int64_t p = offset / kPage; p <= (offset + static_cast<int64_t>(bytes.size()) - 1) / kPage; ++p)
                if (!pages_.count(p)) fresh.insert(p);
            if (!pool_->Take(static_cast<int64_t>(fresh.size()) * kPage)) return false;
            pages_.insert(fresh.begin(), fresh.end());
            return real_->WriteAt(offset, bytes);
        }
        size_t ReadAt(int64_t offset, char* buf, size_t n) override { return real_->ReadAt(offset, buf, n); }
        void Punch(int64_t offset, int64_t length) override {
            real_->Punch(offset, length);
            std::lock_guard<std::mutex> lock(mu_);
            for (int64_t p = (offset + kPage - 1) / kPage; (p + 1) * kPage <= offset + length; ++p)
                if (pages_.erase(p)) pool_->Give(kPage);
        }
        std::optional<int64_t> Room() const override { return pool_->Free(); }

    private:
        std::unique_ptr<plat::UnnamedFile> real_;
        std::shared_ptr<Pool> pool_;
        std::mutex mu_;
        std::set<int64_t> pages_;
    };

    class Writer : public plat::FileWriter {
    public:
        Writer(std::unique_ptr<plat::FileWriter> real, std::shared_ptr<Pool> pool)
            : real_(std::move(real)), pool_(std::move(pool)) {}
        ~Writer() override {
            if (!committed_) pool_->Give(written_);
        }
        void Write(const char* p, size_t n) override {
            if (!pool_->Take(static_cast<int64_t>(n))) plat::Raise(plat::errDiskFull);
            written_ += static_cast<int64_t>(n);
            real_->Write(p, n);
        }
        void Commit() override {
            real_->Commit();
            committed_ = true;
        }

    private:
        std::unique_ptr<plat::FileWriter> real_;
        std::shared_ptr<Pool> pool_;
        int64_t written_ = 0;
        bool committed_ = false;
    };

    std::string part_, full_;
    std::shared_ptr<Pool> pool_;
};

}  // namespace testutil
