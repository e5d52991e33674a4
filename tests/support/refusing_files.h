// A file layer for tests whose disk fills up: files without a name made in a
// folder whose path holds a given text take that many bytes and refuse the
// rest (or cannot be made at all), and files written in one piece whose path
// holds a given text take that many bytes before the write fails with 61, as
// on a full disk. Everything else is done as the real layer does it.
// Installed with a ScopedFileLayer (watched_files.h).
//
//   testutil::RefusingFiles files;
//   files.UnnamedIn("scratch", 50000);     // the scratch folder fills after 50 kB
//   files.WritesTo("N1031112.ka1", 0);     // that chapter finds the disk full
//   testutil::ScopedFileLayer layer(files);
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/rterror.h"

namespace testutil {

class RefusingFiles : public plat::FileSystem {
public:
    static constexpr int64_t kCannotMake = -1;

    // Files without a name in folders whose path holds `part`: `bytes` they take
    // (kCannotMake: none can be made there).
    RefusingFiles& UnnamedIn(std::string part, int64_t bytes) {
        unnamed_[std::move(part)] = bytes;
        return *this;
    }
    // Files written in one piece whose path holds `part`: `bytes` they take.
    RefusingFiles& WritesTo(std::string part, int64_t bytes) {
        atomic_[std::move(part)] = bytes;
        return *this;
    }

    std::unique_ptr<plat::UnnamedFile> CreateUnnamed(std::string_view folder) const override {
        const int64_t* room = Room(unnamed_, folder);
        if (room && *room == kCannotMake) plat::Raise(plat::errDiskFull);
        std::unique_ptr<plat::UnnamedFile> real = FileSystem::CreateUnnamed(folder);
        if (!room) return real;
        return std::make_unique<Unnamed>(std::move(real), *room);
    }

    // Files to publish would take their room past this layer's count: none.
    std::unique_ptr<plat::UnnamedFolder> OpenUnnamedFolder(std::string_view) const override { return nullptr; }
    std::unique_ptr<plat::FileWriter> CreateAtomic(std::string_view path) const override {
        std::unique_ptr<plat::FileWriter> real = FileSystem::CreateAtomic(path);
        const int64_t* room = Room(atomic_, path);
        if (!room) return real;
        return std::make_unique<Writer>(std::move(real), *room);
    }

private:
    static const int64_t* Room(const std::map<std::string, int64_t>& rooms, std::string_view path) {
        for (const auto& [part, bytes] : rooms)
            if (path.find(part) != std::string_view::npos) return &bytes;
        return nullptr;
    }

    class Unnamed : public plat::UnnamedFile {
    public:
        Unnamed(std::unique_ptr<plat::UnnamedFile> real, int64_t room) : real_(std::move(real)), room_(room) {}
        bool WriteAt(int64_t offset, std::string_view bytes) override {
            if (offset + static_cast<int64_t>(bytes.size()) > room_) return false;
            return real_->WriteAt(offset, bytes);
        }
        size_t ReadAt(int64_t offset, char* buf, size_t n) override { return real_->ReadAt(offset, buf, n); }
        void Punch(int64_t offset, int64_t length) override { real_->Punch(offset, length); }
        std::optional<int64_t> Room() const override { return real_->Room(); }

    private:
        std::unique_ptr<plat::UnnamedFile> real_;
        int64_t room_;
    };

    class Writer : public plat::FileWriter {
    public:
        Writer(std::unique_ptr<plat::FileWriter> real, int64_t room) : real_(std::move(real)), room_(room) {}
        void Write(const char* p, size_t n) override {
            written_ += static_cast<int64_t>(n);
            if (written_ > room_) plat::Raise(plat::errDiskFull);
            real_->Write(p, n);
        }
        void Commit() override { real_->Commit(); }

    private:
        std::unique_ptr<plat::FileWriter> real_;
        int64_t room_;
        int64_t written_ = 0;
    };

    std::map<std::string, int64_t> unnamed_, atomic_;
};

}  // namespace testutil
