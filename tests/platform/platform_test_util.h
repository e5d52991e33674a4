// Small helpers of the platform tests: a temporary folder removed afterwards,
// an environment variable set for one scope, files written as raw bytes.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "support/test_files.h"

namespace platform_test {

using testutil::ReadBytes;
using testutil::ScopedEnv;
using testutil::TempFolder;
using testutil::WriteBytes;

}  // namespace platform_test
