/*
 * Runs one job at a time on a thread of its own. Start hands a Result to the thread under mu_, and
 * Work waits on cv_ until a job is there and not done, unpacks it outside the lock, then sets
 * done_ and wakes Finish. busy_ is read and written by the run's thread alone, so Done and Finish
 * return at once when nothing was handed over. Stop sets stop_, so that MemorySink throws at its
 * next write; it then waits for the job, drops it, and quits and joins the thread.
 */
#include "installer/cab_read_ahead.h"

#include <stdexcept>
#include <utility>

#include "platform/threads.h"

namespace lodrin4::cab {

namespace {

// What the thread unpacks goes to memory; once it is told to stop it refuses
// the rest, so that the unpacking ends at once.
class MemorySink final : public Sink {
public:
    MemorySink(std::string& bytes, const std::atomic<bool>& stop) : bytes_(bytes), stop_(stop) {}
    void Write(const char* p, size_t n) override {
        // The throw ends the unpacking from inside it; the caller counts only the members already
        // whole before this one.
        if (stop_.load(std::memory_order_relaxed)) throw std::runtime_error("stopped");
        bytes_.append(p, n);
    }

private:
    std::string& bytes_;
    const std::atomic<bool>& stop_;
};

}  // namespace

ReadAhead::ReadAhead(Unpacker unpack) : unpack_(std::move(unpack)) {}

ReadAhead::~ReadAhead() { Stop(); }

size_t ReadAhead::UnpackWithCursor(Job& job, std::vector<std::string>& bytes, const std::atomic<bool>& stop) {
    Cursor& c = *job.cursor;
    size_t whole = 0;
    for (; whole < job.members.size(); ++whole) {
        const size_t k = job.members[whole];
        const uint32_t length = job.set->members[k].length;
        std::string& out = bytes[whole];
        try {
            // Reserving the whole length first means a failed allocation ends the job at this
            // member, while the members before it stay whole.
            out.reserve(length);
        } catch (...) {
            break;
        }
        MemorySink sink(out, stop);
        // A member counts whole only when the unpacking succeeds, no stop came and exactly its
        // length arrived. For example, a length of 1000 with 600 bytes written ends the loop here,
        // returning the count of members before it.
        if (!UnpackOnThread(*job.set, c, k, sink) || stop.load() || out.size() != length) break;
    }
    return whole;
}

void ReadAhead::Work() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        // Waits for a job that is not done yet, so a finished job is not run again before Finish
        // takes it.
        cv_.wait(lock, [&] { return quit_ || (job_ && !done_); });
        if (quit_) return;
        Result& r = *job_;
        lock.unlock();
        size_t whole = 0;
        try {
            r.bytes.resize(r.job.members.size());
            // An exception leaves whole at 0, so nothing of the job counts as unpacked.
            whole = unpack_(r.job, r.bytes, stop_);
        } catch (...) {
        }
        unpacked_.fetch_add(static_cast<int64_t>(whole));
        lock.lock();
        r.whole = whole;
        done_ = true;
        cv_.notify_all();
    }
}

bool ReadAhead::Start(Job& job) {
    if (busy_) return false;
    if (!worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            quit_ = false;
        }
        stop_.store(false);
        try {
            worker_ = plat::StartThread([this] { Work(); });
        } catch (...) {
            return false;
        }
    }
    // From here the cursor's stop points at stop_, which Stop sets; Finish clears it again.
    if (job.cursor) job.cursor->sys.stop = &stop_;   // the thread's from now on: it opens nothing
    std::lock_guard<std::mutex> lock(mu_);
    job_ = std::make_unique<Result>();
    job_->job = std::move(job);
    done_ = false;
    busy_ = true;
    cv_.notify_all();
    return true;
}

bool ReadAhead::Done() {
    if (!busy_) return false;
    std::lock_guard<std::mutex> lock(mu_);
    return done_;
}

std::optional<ReadAhead::Result> ReadAhead::Finish() {
    if (!busy_) return std::nullopt;
    std::optional<Result> r;
    {
        std::unique_lock<std::mutex> lock(mu_);
        // Waits even after a stop, so the thread no longer touches the Result when it is moved
        // out.
        cv_.wait(lock, [&] { return done_; });
        if (job_) r = std::move(*job_);
        job_.reset();
        done_ = false;
    }
    busy_ = false;
    if (r && r->job.cursor) r->job.cursor->sys.stop = nullptr;   // the run's again
    return r;
}

void ReadAhead::Stop() {
    if (busy_) {
        stop_.store(true);
        Finish();   // dropped, cursor and all
    }
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            quit_ = true;
            cv_.notify_all();
        }
        worker_.join();
    }
    stop_.store(false);
}

}  // namespace lodrin4::cab
