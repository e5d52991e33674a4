// The zip component on libzip. Names in an archive are data from outside:
// an entry is written only below the destination folder, and never through a
// link; entries with an absolute name, a drive, a ".." step, a link or
// encryption are refused with an Error and the run goes on. Each file goes to
// a temporary name and is renamed into place once its checksum held, so a
// damaged entry leaves nothing behind. The archive is read and the files are
// written through the file layer; the archive must be a regular file under its
// own name (a link, a pipe or a device under it is refused at once).
//
// The mask selects entries by the last step of their name; a folder entry
// that it selects makes its folder, and the folders a file needs are made as
// it is written. A list run reports every entry. An existing file is kept
// unless overwriting is on; a kept file gets no FileStatus.
//
// An extract run resolves each folder of the archive once: the folders it has
// found or made are kept for the run, and the names in each folder are read
// once, so an archive of many entries or deep names costs in proportion to its
// entries. A name of more than kMaxFolderSteps folders is
// refused. An entry's data must be as long as the entry declares: more or
// less is damaged data, and the file is not written.
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "components/ZipComponent.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/rterror.h"
#include "platform/unicode.h"

namespace components {

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;
using FileHandle = std::unique_ptr<zip_file_t, FileCloser>;

int32_t Clamp32(zip_uint64_t v) {
    return static_cast<int32_t>(std::min<zip_uint64_t>(v, std::numeric_limits<int32_t>::max()));
}

// Text stored in an archive: UTF-8 when it is valid UTF-8 (flagged or plain
// ASCII), otherwise the DOS code page that Windows tools of the suite's
// country wrote.
std::string DecodeStored(const char* raw, size_t len) {
    const std::string_view bytes(raw, len);
    if (plat::IsWellFormedUtf8(bytes)) return std::string(bytes);
    return plat::Utf16ToUtf8(plat::Cp850ToUtf16(bytes));
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// The most folders an entry's name may pass through: picture archives hold a
// few levels, and the original's paths of at most 260 characters held no more
// than about a hundred steps of one letter.
constexpr size_t kMaxFolderSteps = 64;

// The folder steps of an entry name, or false when the name could lead out of
// the destination folder: an absolute name (also "\\server"), a drive prefix,
// a ".." step, or nothing left to name. Empty and "." steps are dropped.
bool SafeSteps(const std::string& name, std::vector<std::string>& steps) {
    steps.clear();
    if (name.empty() || IsSep(name[0])) return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = i;
        while (j < name.size() && !IsSep(name[j])) ++j;
        std::string step = name.substr(i, j - i);
        if (step == "..") return false;
        if (!step.empty() && step != ".") steps.push_back(step);
        i = j + 1;
    }
    return !steps.empty();
}

// Days since 30 Dec 1899, the date form of automation clients, in local time.
double AutomationDate(time_t t) {
    struct tm lt {};
    if (!localtime_r(&t, &lt)) return 0;
    // Days from civil (proleptic Gregorian), relative to 1970-01-01.
    int y = lt.tm_year + 1900, m = lt.tm_mon + 1, d = lt.tm_mday;
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + doe - 719468;
    return static_cast<double>(days + 25569) + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

// libzip reads the archive through the file layer, in pieces.
struct ReaderSource {
    std::unique_ptr<plat::FileReader> file;
    zip_uint64_t pos = 0;
    zip_error_t error{};
};

zip_int64_t ReaderCallback(void* ud, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<ReaderSource*>(ud);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        s->pos = 0;
        return 0;
    case ZIP_SOURCE_READ:
        try {
            size_t n = s->file->ReadAt(static_cast<int64_t>(s->pos), static_cast<char*>(data), static_cast<size_t>(len));
            s->pos += n;
            return static_cast<zip_int64_t>(n);
        } catch (...) {
            zip_error_set(&s->error, ZIP_ER_READ, EIO);
            return -1;
        }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = static_cast<zip_uint64_t>(s->file->Size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SEEK: {
        zip_int64_t at = zip_source_seek_compute_offset(s->pos, static_cast<zip_uint64_t>(s->file->Size()), data,
                                                        len, &s->error);
        if (at < 0) return -1;
        s->pos = static_cast<zip_uint64_t>(at);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(s->pos);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

ZipHandle OpenFromReader(std::unique_ptr<plat::FileReader> file) {
    auto* s = new ReaderSource;
    s->file = std::move(file);
    zip_error_init(&s->error);
    zip_source_t* src = zip_source_function_create(ReaderCallback, s, nullptr);
    if (!src) {
        zip_error_fini(&s->error);
        delete s;
        return nullptr;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!za) zip_source_free(src);   // frees s as well
    return ZipHandle(za);
}

// One entry as the runs see it.
struct Entry {
    std::string name;       // decoded, as stored ("\" kept)
    zip_stat_t st{};
    bool isFolder = false;  // the name ends with a separator
    bool isLink = false;
    bool encrypted = false;
};

Entry ReadEntry(zip_t* za, zip_uint64_t i) {
    Entry e;
    zip_stat_init(&e.st);
    zip_stat_index(za, i, 0, &e.st);
    if (const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW)) e.name = DecodeStored(raw, std::strlen(raw));
    e.isFolder = !e.name.empty() && IsSep(e.name.back());
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attr) == 0 &&
        (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X))
        e.isLink = ((attr >> 16) & S_IFMT) == S_IFLNK;
    e.encrypted = (e.st.valid & ZIP_STAT_ENCRYPTION_METHOD) && e.st.encryption_method != ZIP_EM_NONE;
    return e;
}

class LibzipComponent : public ZipComponent {
public:
    void Connect(ZipComponentEvents* listener) override { listener_ = listener; }
    void SetZipFileName(const std::string& path) override { archive_ = path; }
    void SetFileMask(const std::string& mask) override { mask_ = mask; }
    void SetDestinationFolder(const std::string& folder) override { destination_ = folder; }
    // Where files to be packed would come from: the runs here only read archives.
    void SetSourceFolder(const std::string& folder) override { source_ = folder; }
    void SetOverwrite(bool overwrite) override { overwrite_ = overwrite; }

    int32_t List() override;
    int32_t Extract() override;

private:
    void Started() {
        if (listener_) listener_->ProcessStarted();
    }
    void Report(ZipError code, const std::string& what, const std::string& name = "") {
        if (listener_) listener_->Error(code, name.empty() ? what : what + ": " + plat::NativePath(name));
    }
    ZipHandle Open();
    bool Selected(const std::string& baseName) const;
    plat::Folder* FolderOf(const std::vector<std::string>& steps, size_t count, const std::string& entryName);
    bool WriteFile(zip_t* za, zip_uint64_t i, const zip_stat_t& st, plat::Folder& folder, const std::string& name,
                   const std::string& entryName);

    ZipComponentEvents* listener_ = nullptr;
    std::string archive_, mask_, destination_, source_;
    bool overwrite_ = false;
    // During an extract run: each folder found or made, once, by its names on
    // the disk below the destination ("" is the destination itself); the way
    // to it by the steps of the archive's names joined with "/"; the buffer.
    struct Known {
        plat::Folder* folder;
        std::string onDisk;
    };
    std::map<std::string, std::unique_ptr<plat::Folder>> folders_;
    std::map<std::string, Known> byName_;
    std::vector<char> buffer_;
};

ZipHandle LibzipComponent::Open() {
    std::unique_ptr<plat::FileReader> file;
    // The archive itself, never what a link under its name leads to: one
    // that a user planted in a folder an administrator's run unpacks in
    // could lead to a file the user may not read.
    bool keineDatei = false;
    try {
        if (!archive_.empty()) file = plat::Files().OpenRead(archive_, plat::Link::Refuse);
    } catch (const plat::RtError& e) {
        file.reset();
        keineDatei = e.number == plat::errPathFileAccess;
    }
    if (!file) {
        Report(zipErrArchive, keineDatei ? "Archive is a link or not a file" : "Archive not found", archive_);
        return nullptr;
    }
    ZipHandle za = OpenFromReader(std::move(file));
    if (!za) Report(zipErrArchive, "Not a readable zip archive", archive_);
    return za;
}

bool LibzipComponent::Selected(const std::string& baseName) const {
    if (mask_.empty()) return true;
    size_t i = 0;
    while (i <= mask_.size()) {
        size_t j = mask_.find('|', i);
        if (j == std::string::npos) j = mask_.size();
        std::string pattern = mask_.substr(i, j - i);
        if (!pattern.empty() && plat::MatchesPattern(baseName, pattern)) return true;
        i = j + 1;
    }
    return false;
}

// The folder of the first count steps below the destination, found or made
// once per run, step by step from the longest one known. A step that stands
// as a link or a file is refused. Names that differ in case only lead to the
// one folder that stands (or was made) under one of them.
plat::Folder* LibzipComponent::FolderOf(const std::vector<std::string>& steps, size_t count,
                                        const std::string& entryName) {
    std::string key;
    const Known* known = &byName_.at("");   // the destination
    size_t from = 0;
    for (size_t k = 0; k < count; ++k) {
        key += (k > 0 ? "/" : "") + steps[k];
        auto it = byName_.find(key);
        if (it != byName_.end()) {
            known = &it->second;
            from = k + 1;
        }
    }
    plat::Folder* folder = known->folder;
    std::string onDisk = known->onDisk;
    key.clear();
    for (size_t k = 0; k < from; ++k) key += (k > 0 ? "/" : "") + steps[k];
    for (size_t k = from; k < count; ++k) {
        const std::string& step = steps[k];
        key += (k > 0 ? "/" : "") + step;
        try {
            std::optional<std::string> spelled = folder->Find(step);
            bool made = false;
            if (spelled) {
                const std::optional<plat::FileStatus> st = folder->Status(*spelled);
                if (st && st->kind == plat::FileStatus::Kind::Link) {
                    Report(zipErrLink, "Folder is a link", entryName);
                    return nullptr;
                }
                if (!st || st->kind != plat::FileStatus::Kind::Directory) {
                    Report(zipErrWrite, "Cannot make folder", entryName);
                    return nullptr;
                }
            } else {
                folder->MkDir(step);
                spelled = step;
                made = true;
            }
            onDisk += "/" + *spelled;
            std::unique_ptr<plat::Folder>& sub = folders_[onDisk];
            if (!sub || made) sub = folder->Sub(*spelled);
            folder = sub.get();
        } catch (const plat::RtError&) {
            Report(zipErrWrite, "Cannot make folder", entryName);
            return nullptr;
        }
        byName_[key] = Known{folder, onDisk};
    }
    return folder;
}

bool LibzipComponent::WriteFile(zip_t* za, zip_uint64_t i, const zip_stat_t& st, plat::Folder& folder,
                                const std::string& name, const std::string& entryName) {
    FileHandle zf(zip_fopen_index(za, i, 0));
    if (!zf) {
        Report(zipErrData, "Cannot read entry", entryName);
        return false;
    }
    // Dropped before its Commit, the writer removes its temporary file.
    std::unique_ptr<plat::FileWriter> out;
    try {
        out = folder.CreateAtomic(name);
    } catch (const plat::RtError&) {
        Report(zipErrWrite, "Cannot write file", entryName);
        return false;
    }
    // The size the entry declares is what is written and reported: data that
    // runs past it, or ends before it, is damaged.
    const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
    const zip_uint64_t declared = sized ? st.size : 0;
    zip_uint64_t total = 0;
    buffer_.resize(65536);
    for (;;) {
        // The checksum is tested when the entry has been read to its end.
        zip_uint64_t want = buffer_.size();
        // One byte past the declared size is enough to find data that runs on.
        if (sized) want = std::min<zip_uint64_t>(want, declared - total + 1);
        zip_int64_t n = zip_fread(zf.get(), buffer_.data(), want);
        if (n < 0 || (sized && total + static_cast<zip_uint64_t>(n) > declared)) {
            Report(zipErrData, "Damaged data or wrong checksum", entryName);
            return false;
        }
        if (n == 0) break;
        total += static_cast<zip_uint64_t>(n);
        try {
            out->Write(buffer_.data(), static_cast<size_t>(n));
        } catch (const plat::RtError&) {
            Report(zipErrWrite, "Cannot write file", entryName);
            return false;
        }
    }
    if (sized && total != declared) {
        Report(zipErrData, "Damaged data or wrong checksum", entryName);
        return false;
    }
    try {
        out->Commit();
    } catch (const plat::RtError&) {
        Report(zipErrWrite, "Cannot write file", entryName);
        return false;
    }
    return true;
}

int32_t LibzipComponent::List() {
    Started();
    ZipHandle za = Open();
    if (!za) return 0;
    zip_int64_t n = zip_get_num_entries(za.get(), 0);
    int32_t listed = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        Entry e = ReadEntry(za.get(), static_cast<zip_uint64_t>(i));
        zip_uint32_t clen = 0;
        const char* c = zip_file_get_comment(za.get(), static_cast<zip_uint64_t>(i), &clen, ZIP_FL_ENC_RAW);
        std::string comment = c ? DecodeStored(c, clen) : std::string();
        int32_t ratio = 0;
        if (e.st.size > 0 && e.st.comp_size < e.st.size)
            ratio = static_cast<int32_t>(std::lround(100.0 - 100.0 * e.st.comp_size / e.st.size));
        if (listener_)
            listener_->FileInfo(plat::NativePath(e.name), comment, Clamp32(e.st.size), Clamp32(e.st.comp_size), ratio,
                                static_cast<int32_t>(e.st.crc), AutomationDate(e.st.mtime), e.encrypted);
        if (listed < std::numeric_limits<int32_t>::max()) ++listed;
    }
    return listed;
}

int32_t LibzipComponent::Extract() {
    Started();
    ZipHandle za = Open();
    if (!za) return 0;
    // The folders are this run's: the next one finds the disk as it is then.
    struct Forget {
        LibzipComponent& c;
        ~Forget() {
            c.byName_.clear();
            c.folders_.clear();
        }
    } forget{*this};
    byName_.clear();
    folders_.clear();
    try {
        if (!destination_.empty()) folders_[""] = plat::Files().OpenFolder(destination_);
    } catch (const plat::RtError&) {
    }
    if (folders_.empty()) {
        Report(zipErrDestination, "Destination folder not found", destination_);
        return 0;
    }
    byName_[""] = Known{folders_[""].get(), ""};
    zip_int64_t n = zip_get_num_entries(za.get(), 0);
    int32_t written = 0;
    std::vector<std::string> steps;
    for (zip_int64_t i = 0; i < n; ++i) {
        Entry e = ReadEntry(za.get(), static_cast<zip_uint64_t>(i));
        bool safe = SafeSteps(e.name, steps);
        std::string base = safe ? steps.back() : e.name;
        if (!Selected(base)) continue;
        if (!safe) {
            Report(zipErrUnsafeName, "Name leaves the destination folder", e.name);
            continue;
        }
        if (steps.size() > kMaxFolderSteps + 1 || (e.isFolder && steps.size() > kMaxFolderSteps)) {
            Report(zipErrTooDeep, "Name has too many folders", e.name);
            continue;
        }
        if (e.isLink) {
            Report(zipErrLink, "Entry is a link", e.name);
            continue;
        }
        if (e.isFolder) {
            FolderOf(steps, steps.size(), e.name);
            continue;
        }
        if (e.encrypted) {
            Report(zipErrEncrypted, "Entry is encrypted", e.name);
            continue;
        }
        plat::Folder* folder = FolderOf(steps, steps.size() - 1, e.name);
        if (!folder) continue;
        std::optional<std::string> standing;
        try {
            standing = folder->Find(steps.back());
        } catch (const plat::RtError&) {
        }
        if (!overwrite_ && standing) continue;   // an existing file is kept
        if (!WriteFile(za.get(), static_cast<zip_uint64_t>(i), e.st, *folder, steps.back(), e.name)) continue;
        if (written < std::numeric_limits<int32_t>::max()) ++written;
        bool abort = false;
        // The name reported is the one written: empty and "." steps, which the
        // archive's own name may carry, are not part of it.
        std::string geschrieben = steps.front();
        for (size_t k = 1; k < steps.size(); ++k) geschrieben += "/" + steps[k];
        if (listener_)
            listener_->FileStatus(plat::NativePath(geschrieben), Clamp32(e.st.size), Clamp32(e.st.comp_size), 100.0,
                                  100.0 * static_cast<double>(i + 1) / static_cast<double>(n), true, abort);
        if (abort) break;
    }
    return written;
}

}  // namespace

std::unique_ptr<ZipComponent> CreateLibzipComponent() { return std::make_unique<LibzipComponent>(); }

}  // namespace components
