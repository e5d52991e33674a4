// A file layer for tests that writes down every access (the operation and the
// path as the caller gave it) and then does what the real one does. Installed
// with plat::SetFiles or handed to a service, it shows that an area reaches
// the disk only through the file layer.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"

namespace testutil {

// Wraps the base file layer so that each overridden operation first appends one "operation path"
// line to a shared list, then passes its arguments unchanged to the base implementation and
// returns what that returns. The list is the only state, and Calls, Of and Clear read or empty it
// under the same mutex that every note takes, so calls from several threads each add a whole line.
// Because the note comes before the forwarded call, an access is recorded even when the base call
// fails or throws. Operations that take two paths record only one of them: Copy and Rename their
// source, TakeAccessOf the path it changes, and CreatePrivateTemp the parent folder.
class RecordingFiles : public plat::FileSystem {
public:
    // "Operation path" lines in call order.
    std::vector<std::string> Calls() const {
        // The list is copied while the lock is held, so the caller gets a snapshot that later
        // notes do not change.
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    // The lines of one operation, e.g. Of("OpenForWriting").
    std::vector<std::string> Of(const std::string& operation) const {
        std::vector<std::string> out;
        // Filters a snapshot from Calls(), so no lock is held while matching. The prefix includes
        // the trailing blank, so Of("Kill") matches "Kill /a/b" but not "KillIfSame /a/b".
        for (const auto& c : Calls())
            if (c.compare(0, operation.size() + 1, operation + " ") == 0) out.push_back(c);
        return out;
    }
    // Empties the record under the lock, so Calls and Of afterwards show only the accesses made
    // since.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

    // Resolving a path counts as an access too, so a lookup that never opens a file still leaves a
    // line.
    std::string Resolve(std::string_view p) const override {
        Note("Resolve", p);
        return FileSystem::Resolve(p);
    }
    bool FileExists(std::string_view p) const override {
        Note("FileExists", p);
        return FileSystem::FileExists(p);
    }
    bool DirExists(std::string_view p) const override {
        Note("DirExists", p);
        return FileSystem::DirExists(p);
    }
    std::vector<std::string> List(std::string_view p, int attributes) const override {
        Note("List", p);
        return FileSystem::List(p, attributes);
    }
    int GetAttr(std::string_view p) const override {
        Note("GetAttr", p);
        return FileSystem::GetAttr(p);
    }
    int64_t FileLen(std::string_view p) const override {
        Note("FileLen", p);
        return FileSystem::FileLen(p);
    }
    // Only the source path goes into the line; the destination is passed on but not recorded.
    void Copy(std::string_view from, std::string_view to) const override {
        Note("Copy", from);
        FileSystem::Copy(from, to);
    }
    void Kill(std::string_view p) const override {
        Note("Kill", p);
        FileSystem::Kill(p);
    }
    void MkDir(std::string_view p) const override {
        Note("MkDir", p);
        FileSystem::MkDir(p);
    }
    void MkPrivateDir(std::string_view p) const override {
        Note("MkPrivateDir", p);
        FileSystem::MkPrivateDir(p);
    }
    void RmDir(std::string_view p) const override {
        Note("RmDir", p);
        FileSystem::RmDir(p);
    }
    // As with Copy, only the old name is recorded, not the new one.
    void Rename(std::string_view from, std::string_view to) const override {
        Note("Rename", from);
        FileSystem::Rename(from, to);
    }
    std::string ReadAll(std::string_view p) const override {
        Note("ReadAll", p);
        return FileSystem::ReadAll(p);
    }
    std::unique_ptr<plat::FileBytes> ReadMapped(std::string_view p) const override {
        Note("ReadMapped", p);
        return FileSystem::ReadMapped(p);
    }
    void WriteAtomic(std::string_view p, std::string_view bytes) const override {
        Note("WriteAtomic", p);
        FileSystem::WriteAtomic(p, bytes);
    }
    void Append(std::string_view p, std::string_view bytes) const override {
        Note("Append", p);
        FileSystem::Append(p, bytes);
    }
    std::unique_ptr<plat::LogFile> CreateLog(std::string_view p, std::string_view first) const override {
        Note("CreateLog", p);
        return FileSystem::CreateLog(p, first);
    }
    std::unique_ptr<plat::LockFile> OpenLock(std::string_view p) const override {
        Note("OpenLock", p);
        return FileSystem::OpenLock(p);
    }
    void SetReadOnly(std::string_view p, bool readOnly) const override {
        Note("SetReadOnly", p);
        FileSystem::SetReadOnly(p, readOnly);
    }
    // The path whose access is changed is recorded; the model path `like` is not.
    void TakeAccessOf(std::string_view p, std::string_view like) const override {
        Note("TakeAccessOf", p);
        FileSystem::TakeAccessOf(p, like);
    }
    std::optional<plat::FileStatus> Status(std::string_view p, bool followLinks) const override {
        Note("Status", p);
        return FileSystem::Status(p, followLinks);
    }
    std::string ReadWithStatus(std::string_view p, plat::FileStatus& status) const override {
        Note("ReadWithStatus", p);
        return FileSystem::ReadWithStatus(p, status);
    }
    plat::FileStatus CreateExclusive(std::string_view p) const override {
        Note("CreateExclusive", p);
        return FileSystem::CreateExclusive(p);
    }
    bool KillIfSame(std::string_view p, const plat::FileStatus& created) const override {
        Note("KillIfSame", p);
        return FileSystem::KillIfSame(p, created);
    }
    std::unique_ptr<plat::OffsetWriter> OpenForWriting(std::string_view p) const override {
        Note("OpenForWriting", p);
        return FileSystem::OpenForWriting(p);
    }
    std::unique_ptr<plat::FileReader> OpenRead(std::string_view p, plat::Link link = plat::Link::Follow) const override {
        Note("OpenRead", p);
        return FileSystem::OpenRead(p, link);
    }
    std::unique_ptr<plat::FileWriter> CreateAtomic(std::string_view p) const override {
        Note("CreateAtomic", p);
        return FileSystem::CreateAtomic(p);
    }
    std::unique_ptr<plat::FileWriter> CreateNew(std::string_view p, plat::NewFileOptions options) const override {
        Note("CreateNew", p);
        return FileSystem::CreateNew(p, options);
    }
    std::unique_ptr<plat::HeldFile> OpenHeld(std::string_view p, plat::Link link = plat::Link::Follow) const override {
        Note("OpenHeld", p);
        return FileSystem::OpenHeld(p, link);
    }
    std::unique_ptr<plat::Folder> OpenFolder(std::string_view p) const override {
        Note("OpenFolder", p);
        return FileSystem::OpenFolder(p);
    }
    std::unique_ptr<plat::PrivateTempFile> CreatePrivateTemp(std::string_view parent,
                                                             std::string_view prefix) const override {
        // Only the parent folder is recorded, not the prefix or the name of the file that is made.
        Note("CreatePrivateTemp", parent);
        return FileSystem::CreatePrivateTemp(parent, prefix);
    }

private:
    // The line is the operation name, one blank, then the path exactly as the caller passed it,
    // without resolving it, so a relative path stays relative in the record.
    void Note(const char* operation, std::string_view path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::string(operation) + " " + std::string(path));
    }
    // Both members are mutable because every override is const yet must append; the mutex guards
    // calls_ for each note, snapshot and clear.
    mutable std::mutex mutex_;
    mutable std::vector<std::string> calls_;
};

}  // namespace testutil
