// A monitor of the error trace, as the trace kit's monitor program is one: the
// tool links liblodrin4 and sees its trace only from outside, through the
// socket the trace looks for in the user's runtime folder
// ("$XDG_RUNTIME_DIR/lodrin4-failsafe.sock"). The monitor makes a private
// runtime folder for this run, points XDG_RUNTIME_DIR at it and listens there
// in a thread of its own, answering each line the trace sends (0: go on).
//
//     TraceMonitor monitor;
//     if (!monitor.Start()) ...                  // before the trace's first line
//     obj->GetProperty("FLAGS");                 // its lines arrive meanwhile
//     for (const auto& line : monitor.Lines()) ...
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TraceMonitor {
public:
    TraceMonitor() = default;
    ~TraceMonitor();
    TraceMonitor(const TraceMonitor&) = delete;
    TraceMonitor& operator=(const TraceMonitor&) = delete;

    // Makes the folder and the listener; false (and nothing left behind) when
    // it cannot.
    bool Start();
    // The lines received so far, as the trace wrote them (Windows-1252, the
    // line end removed).
    std::vector<std::string> Lines();

private:
    void Serve();
    void Stop();

    std::string folder_, socket_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
