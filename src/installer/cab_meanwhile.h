// What the run does while a request waits for a folder's thread
// (CabCache::WhileWaiting): a look at a member the thread has kept in a file
// of its own, given its name in the archive, that file, and its length (the
// member is the file's first bytes).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"

namespace lodrin4::cab {

using Meanwhile = std::function<void(const std::string& name, plat::UnnamedFile& file, int64_t length)>;

}  // namespace lodrin4::cab
