#include "installer/cab_folder_runs.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/threads.h"

namespace lodrin4::cab {

namespace {

// What a run unpacks goes to the first place on the disk that takes it; when
// none does, or the runs are stopped, the member is refused and the run ends.
class PlacesSink final : public Sink {
public:
    PlacesSink(Places& places, int lane, Kept& kept, const std::atomic<bool>& stop)
        : places_(places), lane_(lane), kept_(kept), stop_(stop) {}
    void Write(const char* p, size_t n) override {
        if (stop_.load(std::memory_order_relaxed)) throw std::runtime_error("stopped");
        if (places_.Append(kept_, std::string_view(p, n), lane_) != n) throw std::runtime_error("no place");
    }

private:
    Places& places_;
    const int lane_;
    Kept& kept_;
    const std::atomic<bool>& stop_;
};

}  // namespace

FolderRuns::FolderRuns(Places& places, size_t threads, SetUp setUp, Unpacker unpack)
    : places_(places), threads_(threads), setUp_(std::move(setUp)), unpack_(std::move(unpack)) {}

FolderRuns::~FolderRuns() { Stop(); }

bool FolderRuns::UnpackWithCursor(Run& run, size_t k, Kept& kept, Places& places, int lane,
                                  const std::atomic<bool>& stop) {
    Cursor& c = *run.cursor;
    PlacesSink sink(places, lane, kept, stop);
    return UnpackOnThread(*run.set, c, k, sink) && !stop.load() && kept.Length() == run.set->members[k].length;
}

void FolderRuns::Body(Under& under) {
    try {
        for (size_t k : under.run.members) {
            Kept kept;
            const bool whole = unpack_(under.run, k, kept, places_, under.lane, stop_);
            if (!whole) {
                places_.GiveBack(kept);
                break;
            }
            unpacked_.fetch_add(1);
            std::lock_guard<std::mutex> lock(mu_);
            under.ready.emplace(k, std::move(kept));
            // The run's thread is woken for the member it waits on alone
            // (a folder in reverse hands over hundreds of members before
            // it), unless it would use its wait on the others.
            if (awaitsAnother_ || awaited_ == std::make_pair(static_cast<const Under*>(&under), k)) cv_.notify_all();
        }
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(mu_);
    under.ended = true;
    cv_.notify_all();
}

void FolderRuns::Start() {
    while (!queued_.empty() && runs_.size() < threads_ && !stop_.load()) {
        const auto [set, folder] = queued_.front();
        queued_.pop_front();
        std::optional<Run> run = setUp_(*set, folder);
        if (!run || !run->cursor || run->members.empty()) continue;
        auto under = std::make_unique<Under>();
        under->run = std::move(*run);
        // The lowest lane no run under way writes in (there are fewer runs than threads).
        while (std::any_of(runs_.begin(), runs_.end(), [&](const auto& u) { return u->lane == under->lane; }))
            ++under->lane;
        under->run.cursor->sys.stop = &stop_;   // the thread's from now on: it opens nothing
        Under& u = *runs_.emplace_back(std::move(under));
        for (size_t k : u.run.members) planned_[{u.run.set, k}] = &u;
        try {
            u.thread = plat::StartThread([this, &u] { Body(u); });
        } catch (...) {
            // No thread to be had: ended as it stands, so that Collect lets it
            // go and the run unpacks the folder as it asks for its members.
            std::lock_guard<std::mutex> lock(mu_);
            u.ended = true;
        }
    }
}

void FolderRuns::Queue(CabSet& set, int folder) {
    queued_.push_back({&set, folder});
    Start();
}

bool FolderRuns::Plans(const CabSet& set, size_t k) const { return planned_.count({&set, k}) > 0; }

std::vector<FolderRuns::Ready> FolderRuns::Collect() {
    std::vector<Ready> out;
    for (size_t n = 0; n < runs_.size();) {
        Under& under = *runs_[n];
        std::map<size_t, Kept> ready;
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mu_);
            ready.swap(under.ready);
            ended = under.ended;
        }
        for (auto& [k, kept] : ready) {
            planned_.erase({under.run.set, k});
            out.push_back({under.run.set, k, std::move(kept)});
        }
        if (!ended) {
            ++n;
            continue;
        }
        if (under.thread.joinable()) under.thread.join();
        for (size_t k : under.run.members) {
            auto it = planned_.find({under.run.set, k});
            if (it != planned_.end() && it->second == &under) planned_.erase(it);
        }
        runs_.erase(runs_.begin() + static_cast<long>(n));
    }
    Start();
    return out;
}

std::vector<FolderRuns::Ready> FolderRuns::Await(const CabSet& set, size_t k, bool orAnother) {
    auto it = planned_.find({&set, k});
    if (it != planned_.end()) {
        Under& under = *it->second;
        std::unique_lock<std::mutex> lock(mu_);
        awaited_ = {&under, k};
        awaitsAnother_ = orAnother;
        cv_.wait(lock, [&] {
            if (under.ended || under.ready.count(k) > 0) return true;
            return orAnother && std::any_of(runs_.begin(), runs_.end(), [](const auto& u) { return !u->ready.empty(); });
        });
        awaited_ = {nullptr, 0};
        awaitsAnother_ = false;
    }
    return Collect();
}

void FolderRuns::Stop() {
    stop_.store(true);
    for (auto& under : runs_)
        if (under->thread.joinable()) under->thread.join();
    // What they handed over and nobody took is given back with them.
    for (auto& under : runs_)
        for (auto& [k, kept] : under->ready) places_.GiveBack(kept);
    runs_.clear();
    queued_.clear();
    planned_.clear();
    stop_.store(false);
}

}  // namespace lodrin4::cab
