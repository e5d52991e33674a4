/*
 * Gives the host name, the running user's account name and the process id, each falling back to a
 * fixed value where the system gives none.
 */
#include "platform/identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace plat {

std::string HostName() {
    char b[256] = {0};
    // The zeroed buffer and one byte held back keep the name terminated even when it is cut.
    if (::gethostname(b, sizeof b - 1) != 0 || !b[0]) return "localhost";
    return b;
}

std::string UserName() {
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name) return res->pw_name;
    const char* u = std::getenv("USER");
    return (u && *u) ? u : "lodrin4";
}

long ProcessId() { return static_cast<long>(::getpid()); }

}  // namespace plat
