// Who runs this program and where: the names a run gives of itself to others
// (the sender of a mail, the holder of a lock).
#pragma once
#include <string>

namespace plat {

// The name of the host ("localhost" when the system gives none).
std::string HostName();
// The account name of the user who runs the program; where the system knows
// no account of that user, USER of the environment, else "lodrin4".
std::string UserName();
// The id of this process.
long ProcessId();

}  // namespace plat
