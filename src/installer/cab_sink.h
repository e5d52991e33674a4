// Where the bytes of a member being unpacked go: a file, memory, the places
// on the disk; each extraction sets up its own.
#pragma once
#include <cstddef>

namespace lodrin4::cab {

class Sink {
public:
    virtual ~Sink() = default;
    // Takes the next n bytes; throws when it cannot (and keeps why).
    virtual void Write(const char* p, size_t n) = 0;
};

}  // namespace lodrin4::cab
