// The folder names a run keeps (KeptFolderNames): the names of the folders
// that a look-up regardless of case read, kept while the folder stays as it
// was read, and the layer's own changes entered as they are made.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/files_internal.h"
#include "platform/text.h"

namespace plat {

namespace {

// The names of one folder, found by the key that ignores case (FoldKey):
// the names in one buffer, and an open-addressed table of their keys' hashes,
// so that a folder of tens of thousands of names costs a few allocations.
class NameTable {
public:
    // Every name of a folder's reading at once: `count` names, each ended by
    // a NUL, no two alike. The buffer becomes the table's own, so the names
    // are neither copied nor compared on the way in.
    void Load(std::string&& all, size_t count) {
        buffer_ = std::move(all);
        entries_.clear();
        entries_.reserve(count);
        for (size_t p = 0; p < buffer_.size();) {
            const size_t e = buffer_.find('\0', p);
            if (e == std::string::npos) break;
            const std::string_view name = std::string_view(buffer_).substr(p, e - p);
            entries_.push_back({Hash(FoldKey(name)), static_cast<uint32_t>(p), static_cast<uint32_t>(e - p), false});
            p = e + 1;
        }
        size_t slots = 16;
        while (slots < 2 * entries_.size()) slots *= 2;
        slots_.assign(slots, 0);
        for (uint32_t k = 1; k <= entries_.size(); ++k) Place(k);
        live_ = entries_.size();
    }

    // Adds a name that is not there yet under that very spelling.
    void Add(std::string_view name) {
        const std::string key = FoldKey(name);
        const uint64_t h = Hash(key);
        if (Locate(h, [&](const Entry& e) { return NameOf(e) == name; })) return;
        if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
        entries_.push_back({h, static_cast<uint32_t>(buffer_.size()), static_cast<uint32_t>(name.size()), false});
        buffer_.append(name);
        Place(static_cast<uint32_t>(entries_.size()));
        ++live_;
    }

    void Remove(std::string_view name) {
        const uint64_t h = Hash(FoldKey(name));
        if (Entry* e = Locate(h, [&](const Entry& x) { return NameOf(x) == name; })) {
            e->removed = true;
            --live_;
        }
    }

    // The first name in byte order whose key is that of `name`.
    bool Find(std::string_view name, std::string& found) {
        const std::string key = FoldKey(name);
        const uint64_t h = Hash(key);
        bool any = false;
        std::string_view first;
        Locate(h, [&](const Entry& e) {
            const std::string_view n = NameOf(e);
            if (FoldKey(n) == key && (!any || n < first)) {
                first = n;
                any = true;
            }
            return false;   // every one of them
        });
        if (any) found = std::string(first);
        return any;
    }

    size_t Size() const { return live_; }

private:
    struct Entry {
        uint64_t hash;
        uint32_t offset, length;
        bool removed;
    };

    static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view NameOf(const Entry& e) const { return std::string_view(buffer_).substr(e.offset, e.length); }

    // The first live entry of the hash for which `match` holds, probing on
    // from the hash's slot to the first empty one.
    template <typename Match>
    Entry* Locate(uint64_t h, Match match) {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask; slots_[i] != 0; i = (i + 1) & mask) {
            Entry& e = entries_[slots_[i] - 1];
            if (e.hash == h && !e.removed && match(e)) return &e;
        }
        return nullptr;
    }

    void Place(uint32_t number) {
        const size_t mask = slots_.size() - 1;
        size_t i = entries_[number - 1].hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = number;
    }

    void Grow() {
        slots_.assign(std::max<size_t>(16, slots_.size() * 2), 0);
        for (uint32_t k = 1; k <= entries_.size(); ++k) Place(k);
    }

    std::string buffer_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;   // entry number + 1; 0 for an empty slot
    size_t live_ = 0;
};

// The names of the folders that Resolve read to find a name regardless of
// case, while a KeptFolderNames lives (a run). A folder that the run places
// many new files into (the year directory, a picture folder) is read once,
// not once for every new name: its names are kept while the folder stays as
// it was read (the same folder, with the times of its last change unchanged),
// and the changes this layer makes in it (a file written, a folder made, a
// name removed) are entered as they are made, so that they do not count as a
// change. A change by another program shows in the folder's times, and the
// next look-up reads the folder again; one made in the same instant as one of
// this layer's own may go unseen until the folder changes again: a name is
// then found as it stood a moment before. Bounded: the names of a few
// folders, the least used dropped first; all dropped when the run ends.
class KeptNames {
public:
    // The first name of the folder, in byte order, that equals `name`
    // regardless of case; false when none does or the folder cannot be read.
    bool Find(const std::string& folder, std::string_view name, std::string& found, const struct stat* given) {
        struct stat st {};
        if (given)
            st = *given;
        else if (::stat(folder.c_str(), &st) != 0)
            return false;
        if (!S_ISDIR(st.st_mode)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (keeping_ == 0) return FindOnce(folder, name, found);
        auto it = entries_.find(folder);
        if (it == entries_.end() || !Unchanged(it->second, st)) {
            if (it != entries_.end()) Drop(it);
            Entry e;
            e.stamp = st;   // taken before the reading: a change meanwhile shows at the next look-up
            if (!Read(folder, e.names)) return false;
            const bool any = e.names.Find(name, found);
            if (e.names.Size() <= kMostNames) {
                held_ += e.names.Size();
                it = entries_.emplace(folder, std::move(e)).first;
                it->second.used = ++clock_;
                Trim(folder);
            }
            return any;
        }
        it->second.used = ++clock_;
        return it->second.names.Find(name, found);
    }

    bool Keeping() {
        std::lock_guard<std::mutex> lock(mutex_);
        return keeping_ > 0;
    }

    // Every name of the folder as this layer read them elsewhere, with the
    // folder's state taken before that reading: kept as if a look-up had read
    // them, where none is kept yet, so that the folder is not read twice.
    void Offer(const std::string& folder, const struct stat& stamp, std::string&& all, size_t count) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keeping_ == 0 || count > kMostNames) return;
        auto it = entries_.find(folder);
        if (it != entries_.end()) {
            if (Unchanged(it->second, stamp)) return;
            Drop(it);
        }
        Entry e;
        e.stamp = stamp;
        e.names.Load(std::move(all), count);
        held_ += e.names.Size();
        it = entries_.emplace(folder, std::move(e)).first;
        it->second.used = ++clock_;
        Trim(folder);
    }

    void Keep(bool on) {
        std::lock_guard<std::mutex> lock(mutex_);
        keeping_ += on ? 1 : -1;
        if (keeping_ == 0) {
            entries_.clear();
            held_ = 0;
        }
    }

    // This layer made the name in the folder, or removed it.
    void Added(const std::string& folder, const std::string& name) { Change(folder, name, true); }
    void Removed(const std::string& folder, const std::string& name) { Change(folder, name, false); }

private:
    static constexpr size_t kMostNames = 250000;   // of all folders together
    static constexpr size_t kMostFolders = 32;

    // Without keeping: the folder read for this name alone, folding no name
    // that cannot match (an ASCII name only equals ASCII names of its length).
    static bool FindOnce(const std::string& folder, std::string_view name, std::string& found) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        const bool ascii = IsAscii(name);
        const std::u32string want = ascii ? std::u32string() : FoldCase(name);
        bool any = false;
        while (dirent* e = ::readdir(d)) {
            const std::string_view n = e->d_name;
            if (n == "." || n == "..") continue;
            const bool match = ascii ? EqualsIgnoreAsciiCase(n, name) : FoldCase(n) == want;
            if (match && (!any || n < found)) {
                found = std::string(n);
                any = true;
            }
        }
        ::closedir(d);
        return any;
    }

    // Every name of the folder; false when it cannot be read.
    static bool Read(const std::string& folder, NameTable& names) {
        DIR* d = ::opendir(folder.c_str());
        if (!d) return false;
        std::string all;   // the names one after the other, each ended by a NUL
        struct stat st {};
        if (::fstat(::dirfd(d), &st) == 0) all.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 4096)));
        size_t count = 0;
        while (dirent* de = ::readdir(d)) {
            const std::string_view n = de->d_name;
            if (n == "." || n == "..") continue;
            all.append(n).push_back('\0');
            ++count;
        }
        ::closedir(d);
        names.Load(std::move(all), count);
        return true;
    }

    struct Entry {
        struct stat stamp {};
        NameTable names;
        uint64_t used = 0;
    };

    static bool SameTime(const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool Unchanged(const Entry& e, const struct stat& st) {
        return e.stamp.st_dev == st.st_dev && e.stamp.st_ino == st.st_ino && SameTime(e.stamp.st_mtim, st.st_mtim) &&
               SameTime(e.stamp.st_ctim, st.st_ctim);
    }

    void Change(const std::string& folder, const std::string& name, bool added) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(folder);
        if (it == entries_.end()) return;
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || st.st_dev != it->second.stamp.st_dev ||
            st.st_ino != it->second.stamp.st_ino) {
            Drop(it);
            return;
        }
        Entry& e = it->second;
        held_ -= e.names.Size();
        if (added)
            e.names.Add(name);
        else
            e.names.Remove(name);
        held_ += e.names.Size();
        e.stamp = st;
    }

    void Drop(std::unordered_map<std::string, Entry>::iterator it) {
        held_ -= it->second.names.Size();
        entries_.erase(it);
    }

    // Drops the least used folders (never `keep`) until the bounds hold.
    void Trim(const std::string& keep) {
        while ((held_ > kMostNames || entries_.size() > kMostFolders) && entries_.size() > 1) {
            auto least = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it)
                if (it->first != keep && (least == entries_.end() || it->second.used < least->second.used)) least = it;
            if (least == entries_.end()) return;
            Drop(least);
        }
    }

    std::mutex mutex_;
    int keeping_ = 0;
    std::unordered_map<std::string, Entry> entries_;
    size_t held_ = 0;
    uint64_t clock_ = 0;
};

KeptNames& Kept() {
    static KeptNames* kept = new KeptNames();   // for the whole process, also during its exit
    return *kept;
}

// The folder and the name of a native path, as Resolve built them.
void NoteChange(std::string native, bool added) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (added)
        Kept().Added(DirName(native), BaseName(native));
    else
        Kept().Removed(DirName(native), BaseName(native));
}

}  // namespace

bool FindNameInFolder(const std::string& folder, std::string_view name, std::string& found,
                      const struct stat* folderSt) {
    return Kept().Find(folder, name, found, folderSt);
}

bool KeepingFolderNames() { return Kept().Keeping(); }

void OfferFolderNames(const std::string& folder, const struct stat& stamp, std::string&& all, size_t count) {
    Kept().Offer(folder, stamp, std::move(all), count);
}

void NoteAdded(const std::string& native) { NoteChange(native, true); }
void NoteRemoved(const std::string& native) { NoteChange(native, false); }

KeptFolderNames::KeptFolderNames() { Kept().Keep(true); }
KeptFolderNames::~KeptFolderNames() { Kept().Keep(false); }

}  // namespace plat
