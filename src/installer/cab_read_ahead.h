// The unpacking ahead: a thread of its own that unpacks the next members the
// run will ask for into memory while the run gets on with the member it has,
// one job at a time. The job's cursor belongs to the thread from the moment
// it is handed over until Finish gives it back: the run cannot touch it in
// between, and the thread touches nothing else but the job's members of the
// archive (which do not change), the archive the cursor opened before, and
// its own buffers.
//
//     ReadAhead ahead;
//     ahead.Start(std::move(job));       // the cursor goes with it
//     ...                                // the run works meanwhile
//     std::optional<ReadAhead::Result> r = ahead.Finish();   // waits; the cursor comes back
//
// Stop ends the job under way at once (what it had not unpacked whole is
// dropped, with the cursor) and the thread. The thread starts with every
// asynchronous signal blocked.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installer/cab_archive.h"
#include "installer/cab_cursor.h"

namespace lodrin4::cab {

class ReadAhead {
public:
    // The members to unpack, in the folder's order, and the cursor that
    // stands before the first of them in their folder.
    using Job = CursorJob;
    // Unpacks the job's members in turn, each into its string of `bytes`,
    // until one fails or `stop` is set: how many it unpacked whole, from the
    // first. On the thread.
    using Unpacker = std::function<size_t(Job& job, std::vector<std::string>& bytes, const std::atomic<bool>& stop)>;
    // What comes back: the job (its cursor where the unpacking left it), and
    // the bytes of the members unpacked whole, from the first.
    struct Result {
        Job job;
        std::vector<std::string> bytes;
        size_t whole = 0;
    };

    // The unpacker: libmspack's, by default.
    explicit ReadAhead(Unpacker unpack = UnpackWithCursor);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Hands the job to the thread (started when first needed) while none is
    // under way. False when no thread can be had: the job stays the caller's.
    bool Start(Job& job);
    // Whether a job was handed over and not yet given back.
    bool Busy() const { return busy_; }
    // Whether the job handed over is done, so that Finish gives it back
    // without waiting; false when none was handed over.
    bool Done();
    // Waits for the job handed over and gives it back with what it unpacked;
    // nothing when none was handed over.
    std::optional<Result> Finish();
    // Ends the job under way at once, dropping it, and ends the thread.
    void Stop();
    // Members unpacked whole by the thread, of every job.
    int64_t Unpacked() const { return unpacked_.load(); }

    // libmspack's unpacking with the job's cursor, into memory.
    static size_t UnpackWithCursor(Job& job, std::vector<std::string>& bytes, const std::atomic<bool>& stop);

private:
    void Work();

    const Unpacker unpack_;
    // The run's thread alone.
    bool busy_ = false;
    std::thread worker_;
    // Handed between the two under mu_.
    std::mutex mu_;
    std::condition_variable cv_;
    std::unique_ptr<Result> job_;   // handed over, or done
    bool done_ = false;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> unpacked_{0};
};

}  // namespace lodrin4::cab
