// The extraction: the member found regardless of case in an archive kept open
// by the cache, written to a temporary name beside the destination and
// renamed into place; from what was unpacked ahead, from what was kept, or
// unpacked by the cursor of its folder.
//
// An error while unpacking leaves a cursor that no longer knows where it
// stands: it is let go, and its folder begins afresh. A place that refuses
// the bytes kept therefore never fails the unpacking (the next place takes
// them); a destination that refuses its member's bytes is this machine's
// fault, not the archive's.
#include "installer/cab_cache.h"

#include "installer/cab_plan.h"

#include <algorithm>

namespace lodrin4::cab {

namespace {

// The destination's file. A write it refuses (a full disk, a file-size limit)
// is kept as the fault of this machine.
class FileSink final : public Sink {
public:
    explicit FileSink(plat::FileWriter& w) : w_(w) {}
    void Write(const char* p, size_t n) override {
        try {
            w_.Write(p, n);
        } catch (...) {
            fault_ = plat::ToRtError(std::current_exception());
            throw;
        }
    }
    const std::optional<plat::RtError>& Fault() const { return fault_; }

private:
    plat::FileWriter& w_;
    std::optional<plat::RtError> fault_;
};

bool IsSep(char c) { return c == '\\' || c == '/'; }

// The archive's folder as the caller gives it, ending in a separator.
std::string FolderPart(const std::string& srcFolder) {
    std::string folder = srcFolder;
    if (!folder.empty() && !IsSep(folder.back())) folder += '\\';
    return folder;
}

// The folder part of a path; empty when it has none.
std::string FolderOf(const std::string& path) {
    const size_t sep = plat::LastSeparator(path);
    return sep == std::string::npos || sep == 0 ? std::string() : path.substr(0, sep);
}

// The destination's folder must exist; a missing one is made when its parent exists.
bool EnsureFolder(const std::string& destPath) {
    const std::string folder = FolderOf(destPath);
    if (folder.empty()) return true;
    const plat::FileSystem& fs = plat::Files();
    if (fs.DirExists(folder)) return true;
    size_t up = plat::LastSeparator(folder);
    if (up == std::string::npos || (up > 0 && !fs.DirExists(folder.substr(0, up)))) return false;
    fs.MkDir(folder);
    return true;
}

// The folders' threads go beside the run's own, on the processors it leaves.
size_t FolderThreads(unsigned processors) {
    return std::clamp<size_t>(processors > 1 ? processors - 1 : 1, 1, kMaxCursors);
}

}  // namespace

Cache::Cache(size_t spillBudget, unsigned processors, FolderRuns::Unpacker unpack)
    : places_(static_cast<int>(FolderThreads(processors)) + 1,   // the run's lane, and one a folder's thread
              Places::OwnFilesWithin(plat::OpenFilesLimit())),
      kept_(places_, spillBudget),
      runs_(places_, FolderThreads(processors), [this](CabSet& set, int folder) { return SetUpRun(set, folder); },
            std::move(unpack)) {}

Cache::~Cache() { StopThreads(); }

void Cache::StopThreads() {
    readAhead_.Stop();
    runs_.Stop();
}

void Cache::Close() {
    StopThreads();
    unpackedAhead_.clear();
    toLookAt_.clear();
    kept_.Clear();
    places_.Clear();
    sets_.clear();
    named_.clear();
    planned_.clear();
    stillNeeded_.clear();
    fault_.reset();
}

const Stats& Cache::GetStats() {
    TakeBackReadAhead();
    const Places::Counts counts = places_.GetCounts();
    stats_.folderStarts = starts_.starts;
    stats_.restarts = starts_.restarts;
    stats_.diskBytes = counts.written;
    stats_.spillPeak = counts.peak;
    stats_.diskHeld = counts.held;
    const KeptMembers::Counts kept = kept_.GetCounts();
    stats_.spilled = kept.inMemory;
    stats_.spilledToDisk = kept.onDisk;
    stats_.heldPeak = kept.heldPeak;
    stats_.readAhead = readAhead_.Unpacked();
    stats_.inParallel = runs_.Unpacked();
    stats_.archiveBytes = bytesRead_.load();
    return stats_;
}

void Cache::TakeBackReadAhead(bool wait) {
    if (!wait && !readAhead_.Done()) return;
    std::optional<ReadAhead::Result> r = readAhead_.Finish();
    if (!r) return;
    ReadAhead::Job& j = r->job;
    CabSet& set = *j.set;
    Cursor& c = *j.cursor;
    c.lastUse = ++set.clock;
    if (r->whole == j.members.size()) {
        const Member& last = set.members[j.members.back()];
        c.offset = last.offset + last.length;
    } else {
        c.known = false;   // as after a failed unpacking of that member here
    }
    for (size_t n = 0; n < r->whole; ++n) unpackedAhead_.push_back({&set, j.members[n], std::move(r->bytes[n])});
    set.cursors.push_back(std::move(j.cursor));
}

void Cache::TakeOver(std::vector<FolderRuns::Ready> ready) {
    for (FolderRuns::Ready& r : ready) {
        // A folder begun for a guess may bring members the run did not ask for after all.
        if (requests_.Wanted(*r.set, r.member)) {
            kept_.Take(*r.set, r.member, std::move(r.kept));
            if (meanwhile_) toLookAt_.emplace_back(r.set, r.member);
        } else {
            places_.GiveBack(r.kept);
        }
    }
}

void Cache::LookAtNext() {
    const auto [set, k] = toLookAt_.front();
    toLookAt_.pop_front();
    const Kept* kept = kept_.Find(*set, k);
    plat::UnnamedFile* own = kept ? kept->OwnFile() : nullptr;
    if (!own || !requests_.Wanted(*set, k)) return;
    try {
        meanwhile_(set->members[k].name, *own, kept->Length());
    } catch (...) {
    }
}

void Cache::WillAskFor(const std::vector<std::string>& names) {
    if (foreseen_) {
        // The guess goes: what is still to come, and which folders pay a
        // thread, are reckoned anew from what the run says. The folders
        // begun meanwhile go on.
        foreseen_ = false;
        requests_ = Requests();
        stillNeeded_.clear();
        planned_.clear();
    }
    requests_.Announce(names);
}

void Cache::Foresee(const std::string& cabName, const std::string& srcFolder, const std::string& destFolder,
                    const std::vector<std::string>& names) {
    if (requests_.Announced()) return;
    if (!destFolder.empty()) places_.UseDestinationFolder(destFolder);
    requests_.Announce(names);
    foreseen_ = true;
    CabSet* set = SetOf(cabName, FolderPart(srcFolder));
    if (!set) return;
    CountStillNeeded(*set);
    PlanFolders(*set);
}

CabSet* Cache::KnownSet(const std::string& cabPath) {
    auto known = named_.find(cabPath);
    if (known == named_.end()) return nullptr;
    auto it = sets_.find(known->second);
    return it == sets_.end() ? nullptr : it->second.get();
}

CabSet* Cache::SetOf(const std::string& cabName, const std::string& folder) {
    const std::string cabPath = folder + cabName;
    if (CabSet* known = KnownSet(cabPath)) return known;
    if (cabName.empty() || !DeliveredFile(cabPath)) return nullptr;
    const std::string key = plat::Files().Resolve(cabPath);
    auto it = sets_.find(key);
    if (it == sets_.end()) {
        auto set = OpenSet(key, folder, &bytesRead_);
        if (!set) return nullptr;
        ++stats_.opens;
        it = sets_.emplace(key, std::move(set)).first;
    }
    named_[cabPath] = key;
    return it->second.get();
}

void Cache::CountStillNeeded(CabSet& set) {
    if (!requests_.Announced() || !stillNeeded_.emplace(&set, 0).second) return;
    stillNeeded_[&set] = requests_.BytesToCome(set);
    places_.StillNeeded(stillNeeded_[&set]);
}

bool Cache::Awaited(const Unpacked& u) const {
    const std::u32string& folded = u.set->members[u.member].folded;
    const std::vector<std::u32string>& order = requests_.Order();
    const size_t end = std::min(order.size(), requests_.Next() + kRequestsLookedAt);
    for (size_t n = requests_.Next(); n < end; ++n)
        if (order[n] == folded) return true;
    return false;
}

bool Cache::UnpackedAhead(const CabSet& set, size_t k) const {
    return std::any_of(unpackedAhead_.begin(), unpackedAhead_.end(),
                       [&](const Unpacked& u) { return u.set == &set && u.member == k; });
}

void Cache::Served(CabSet& set, size_t i, const std::u32string& folded) {
    set.members[i].served = true;
    if (!requests_.Announced() || requests_.StillToCome(folded) == 0) return;
    requests_.Served(folded);
    auto needed = stillNeeded_.find(&set);
    if (needed != stillNeeded_.end()) {
        needed->second -= set.members[i].length;
        places_.StillNeeded(needed->second);
    }
}

Cursor* Cache::CursorFor(CabSet& set, int folder) {
    auto& cs = set.cursors;
    // A cursor that met an error no longer knows where it stands: let go.
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return !c->known && c->folder >= 0; }),
             cs.end());
    Cursor* free = nullptr;
    for (auto& c : cs) {
        if (c->folder == folder) return c.get();
        if (c->folder < 0 && !free) free = c.get();
    }
    if (free) return free;
    if (cs.size() < kMaxCursors) {
        if (std::unique_ptr<Cursor> c = AnotherCursor(set)) {
            cs.push_back(std::move(c));
            return cs.back().get();
        }
    }
    if (cs.empty()) return nullptr;   // the archive no longer reads as it did
    // The one used longest ago first unpacks the rest of its folder, keeping
    // what is still to come of it.
    Cursor* old = cs.front().get();
    for (auto& c : cs)
        if (c->lastUse < old->lastUse) old = c.get();
    kept_.KeepUnpacking(set, *old, Worth(set, old->folder, old->offset, UINT64_MAX), PlacesOpen(), starts_);
    return old;
}

int32_t Cache::ToDestination(CabSet& set, size_t i, const std::u32string& folded, const std::string& destPath) {
    try {
        if (!EnsureFolder(destPath)) return 0;
        // While a folder's thread has yet to hand this member over, the
        // caller looks at those it has handed over.
        while (runs_.Plans(set, i)) {
            if (toLookAt_.empty()) {
                TakeOver(runs_.Await(set, i, static_cast<bool>(meanwhile_)));
            } else {
                LookAtNext();
                TakeOver(runs_.Collect());
            }
        }
        const Member& m = set.members[i];
        // Bytes that lie in a damaged block, or after one in their folder,
        // are nobody's: the archive is at fault.
        if (m.length > 0 && !set.Sound(i)) return 0;
        const Kept* kept = kept_.Find(set, i);
        auto ahead = std::find_if(unpackedAhead_.begin(), unpackedAhead_.end(),
                                  [&](const Unpacked& u) { return u.set == &set && u.member == i; });
        // A member kept in a file of its own, asked for the last time: that
        // file becomes the destination's, its bytes are not written again.
        std::unique_ptr<plat::FileWriter> out;
        const bool last = !requests_.Announced() || requests_.StillToCome(folded) <= 1;
        if (kept && ahead == unpackedAhead_.end() && last) out = kept_.Publish(*kept, destPath);
        const bool published = out != nullptr;
        if (!out) out = plat::Files().CreateAtomic(destPath);
        if (ahead != unpackedAhead_.end()) {
            // Unpacked ahead for this request: written from memory, while
            // the next one is unpacked.
            Unpacked u = std::move(*ahead);
            unpackedAhead_.erase(ahead);
            UnpackAhead(set, folded);
            out->Write(u.bytes.data(), u.bytes.size());
            out->Commit();
            ++stats_.fromReadAhead;
            Served(set, i, folded);
            KeepUnpacked(u);   // when it is asked for again later
        } else if (kept) {
            UnpackAhead(set, folded);   // while this one is written
            if (published) {
                ++stats_.published;
            } else {
                kept_.WriteTo(*kept, *out);
            }
            out->Commit();
            ++stats_.fromSpill;
            Served(set, i, folded);
            // Kept while another request for it is to come; else its room goes back.
            if (!requests_.Announced() || requests_.StillToCome(folded) == 0) kept_.GiveBack(set, i);
        } else if (m.length == 0) {
            // Nothing to unpack; libmspack would move its cursor to the member's
            // folder for it, and lose its place in another.
            if (m.folder < 0) return 0;
            out->Commit();
            Served(set, i, folded);
        } else {
            Cursor* cursor = CursorFor(set, m.folder);
            if (!cursor) return 0;
            KeepOnTheWay(set, *cursor, i);
            FileSink sink(*out);
            if (!Unpack(set, *cursor, i, sink, starts_)) {
                if (sink.Fault()) fault_ = sink.Fault();
                return 0;
            }
            out->Commit();
            Served(set, i, folded);
        }
        return 1;
    } catch (...) {
        fault_ = plat::ToRtError(std::current_exception());
        return 0;
    }
}

int32_t Cache::Extract(const std::string& cabName, const std::string& member, const std::string& destPath,
                       const std::string& srcFolder) {
    fault_.reset();
    lookedAhead_ = false;
    // A job under way goes on while the run has what it asks for: it is
    // waited for only where the request needs it (below).
    TakeBackReadAhead(false);
    TakeOver(runs_.Collect());
    const std::string folder = FolderPart(srcFolder);
    std::string name = member;
    if (!name.empty() && name.front() == '@') name.erase(0, 1);
    const std::string destFolder = FolderOf(destPath);
    if (!destFolder.empty()) places_.UseDestinationFolder(destFolder);
    // The members unpacked ahead that this request is not for wait in memory
    // while their requests are among the next ones said; the others (the run
    // has gone past them, or elsewhere) are kept as members passed over are.
    auto other = [&](const CabSet* set, long found) {
        std::vector<Unpacked> waiting;
        for (Unpacked& u : unpackedAhead_) {
            if ((u.set == set && u.member == static_cast<size_t>(found)) || Awaited(u))
                waiting.push_back(std::move(u));
            else
                KeepUnpacked(u);
        }
        unpackedAhead_ = std::move(waiting);
    };

    if (!KnownSet(folder + cabName)) {
        TakeBackReadAhead();
        other(nullptr, -1);
    }
    CabSet* opened = SetOf(cabName, folder);
    if (!opened) return 0;
    CabSet& set = *opened;
    CountStillNeeded(set);
    PlanFolders(set);

    const std::u32string folded = plat::FoldCase(name);
    const long found = FindFolded(set, folded);
    // A member not unpacked ahead yet may be in the job under way, or need
    // the cursor that went with it: the job comes back first.
    if (found < 0 || !UnpackedAhead(set, static_cast<size_t>(found))) TakeBackReadAhead();
    other(&set, found);
    if (found < 0) return 0;
    const int32_t r = ToDestination(set, static_cast<size_t>(found), folded, destPath);
    if (r) UnpackAhead(set, folded);
    return r;
}

// ---------------------------------------------------------------- the members passed over

bool Cache::PlacesOpen() { return requests_.Announced() && places_.Open(); }

std::vector<size_t> Cache::Worth(CabSet& set, int folder, uint64_t from, uint64_t to) {
    std::vector<size_t> way;
    for (size_t k = 0; k < set.members.size(); ++k) {
        const Member& m = set.members[k];
        if (m.folder != folder || m.length == 0 || m.offset < from) continue;
        if (uint64_t(m.offset) + m.length > to || kept_.Has(set, k) || !requests_.Wanted(set, k)) continue;
        if (UnpackedAhead(set, k)) continue;
        if (runs_.Plans(set, k)) continue;   // a thread of its folder's own unpacks it
        way.push_back(k);
    }
    std::sort(way.begin(), way.end(), [&](size_t a, size_t b) { return set.members[a].offset < set.members[b].offset; });
    // Of members that overlap (a damaged list), the first; none that cannot be had.
    std::vector<size_t> out;
    uint64_t at = from;
    for (size_t k : way) {
        const Member& m = set.members[k];
        if (m.offset < at) continue;
        if (!set.Sound(k)) break;   // nor any after it in the folder
        out.push_back(k);
        at = uint64_t(m.offset) + m.length;
    }
    return out;
}

void Cache::KeepOnTheWay(CabSet& set, Cursor& c, size_t i) {
    const Member& target = set.members[i];
    const uint32_t from = GoesOnTo(c, target) ? c.offset : 0;
    kept_.KeepUnpacking(set, c, Worth(set, target.folder, from, target.offset), PlacesOpen(), starts_);
}

// A member unpacked ahead that the request is not for: kept as a member
// passed over is, while it is still to come and there is room for it.
void Cache::KeepUnpacked(const Unpacked& u) {
    if (requests_.Wanted(*u.set, u.member)) kept_.KeepBytes(*u.set, u.member, u.bytes, PlacesOpen());
}

// ---------------------------------------------------------------- what goes to a thread

void Cache::PlanFolders(CabSet& set) {
    if (!planned_.insert(&set).second) return;
    if (!requests_.Announced() || set.parts.size() != 1) return;
    const std::vector<int> worth = FoldersWorthAThread(set, requests_.Order(), requests_.Next());
    // The places are made now, for the threads may not make them.
    if (worth.empty() || !PlacesOpen()) return;
    for (int f : worth) runs_.Queue(set, f);
}

std::optional<FolderRuns::Run> Cache::SetUpRun(CabSet& set, int folder) {
    // A folder the run has begun unpacking itself meanwhile stays the run's.
    if (set.begun.count(folder)) return std::nullopt;
    std::vector<size_t> way = Worth(set, folder, 0, UINT64_MAX);
    if (way.empty()) return std::nullopt;
    std::unique_ptr<Cursor> c = AnotherCursor(set);
    if (!c || !BeginAfresh(set, *c, folder, starts_)) return std::nullopt;
    return FolderRuns::Run{&set, std::move(c), std::move(way)};
}

void Cache::UnpackAhead(CabSet& set, const std::u32string& folded) {
    if (lookedAhead_ || !requests_.Announced() || set.parts.size() != 1) return;
    lookedAhead_ = true;
    if (!requests_.Reached(folded, kRequestsLookedAt)) return;   // not where the run said it would be
    if (readAhead_.Busy()) return;   // its job is still under way: the next request starts the next one
    const std::vector<std::u32string>& order = requests_.Order();
    long k = -1;
    for (size_t n = requests_.Next(); n < std::min(order.size(), requests_.Next() + kRequestsLookedAt) && k < 0; ++n) {
        const long found = FindFolded(set, order[n]);
        if (found < 0) continue;
        const size_t f = static_cast<size_t>(found);
        if (set.members[f].length == 0 || kept_.Has(set, f) || !requests_.Wanted(set, f)) continue;
        if (runs_.Plans(set, f) || UnpackedAhead(set, f)) continue;
        k = found;
    }
    if (k < 0) return;
    const Member& m = set.members[static_cast<size_t>(k)];
    if (m.folder < 0 || !set.Sound(static_cast<size_t>(k))) return;   // its request fails as it stands
    auto& cs = set.cursors;
    auto at = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c->folder == m.folder; });
    if (at != cs.end() && !GoesOnTo(**at, m)) return;
    std::vector<size_t> way = Worth(set, m.folder, at != cs.end() ? (*at)->offset : 0, m.offset);
    way.push_back(static_cast<size_t>(k));
    uint64_t bytes = 0;
    size_t step = 0;
    for (; step < way.size(); ++step) {
        const uint64_t length = set.members[way[step]].length;
        if (step > 0 && bytes + length > kReadAheadStep) break;
        bytes += length;
    }
    way.resize(step);
    uint64_t waiting = 0;   // unpacked ahead before, in memory still
    for (const Unpacked& u : unpackedAhead_) waiting += u.bytes.size();
    const int64_t room = std::max<int64_t>(kept_.MemoryRoom(), 0);
    if (waiting + bytes > std::min<uint64_t>(kMostUnpackedAhead, static_cast<uint64_t>(room))) return;
    if (at == cs.end()) {
        // A folder not begun yet: set up here, by a free cursor or a new one.
        at = std::find_if(cs.begin(), cs.end(), [](const auto& c) { return c->folder < 0; });
        if (at == cs.end() && cs.size() < kMaxCursors) {
            if (std::unique_ptr<Cursor> fresh = AnotherCursor(set)) {
                cs.push_back(std::move(fresh));
                at = cs.end() - 1;
            }
        }
        if (at == cs.end() || !BeginAfresh(set, **at, m.folder, starts_)) return;
    }
    // The cursor goes with the job, out of the set, until it comes back.
    ReadAhead::Job job;
    job.set = &set;
    job.cursor = std::move(*at);
    cs.erase(at);
    job.members = std::move(way);
    if (!readAhead_.Start(job)) cs.push_back(std::move(job.cursor));
}

}  // namespace lodrin4::cab
