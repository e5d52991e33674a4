// The exit status of a program whose window system may end it. Qt's X11
// platform ends the program with exit(1) of its own when the connection to
// the display breaks (the X server ended); while a guard is armed, such an
// exit ends the program with the status the guard holds instead, so that the
// status still tells what the run did (1 would say "start refused"):
//
//   const int status = lodrin4::Main(line);
//   {
//       plat::ExitStatusGuard guard(status);   // the run's status, whatever ends the wait
//       plat::WaitWhileWindowsOpen();
//   }
//   return status;
//
// Standard output and error are flushed first; nothing else of the exit runs
// (the window system's state is gone by then).
#pragma once

namespace plat {

class ExitStatusGuard {
public:
    explicit ExitStatusGuard(int status);
    ~ExitStatusGuard();
    ExitStatusGuard(const ExitStatusGuard&) = delete;
    ExitStatusGuard& operator=(const ExitStatusGuard&) = delete;
};

}  // namespace plat
