// Who runs the program and where, as the system says it.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/identity.h"

namespace {

TEST(Identity, UserHostAndProcessAsTheSystemKnowsThem) {
    char host[256] = {0};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(plat::HostName(), host[0] ? std::string(host) : std::string("localhost"));
    if (const struct passwd* pw = ::getpwuid(::getuid())) {
        EXPECT_EQ(plat::UserName(), pw->pw_name);
    }
    EXPECT_FALSE(plat::UserName().empty());
    EXPECT_EQ(plat::ProcessId(), static_cast<long>(::getpid()));
}

}  // namespace
