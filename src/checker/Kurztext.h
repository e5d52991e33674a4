// A text of at most N UTF-16 units kept inside the object that holds it. The
// title of a position is a field of 30 columns, and a file holds one for every
// position: as a string of its own each would cost an allocation, and more
// memory than the text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvalis {

template <size_t N>
class Kurztext {
    static_assert(N <= 255, "the length is kept in one byte");

public:
    Kurztext() = default;
    Kurztext(std::u16string_view text) { *this = text; }
    // A longer text is refused: the fields kept this way are never longer.
    Kurztext& operator=(std::u16string_view text) {
        if (text.size() > N) throw std::length_error("text longer than its field");
        text.copy(text_, text.size());
        laenge_ = static_cast<uint8_t>(text.size());
        return *this;
    }

    bool empty() const { return laenge_ == 0; }
    size_t size() const { return laenge_; }
    std::u16string_view Sicht() const { return std::u16string_view(text_, laenge_); }
    operator std::u16string_view() const { return Sicht(); }
    std::u16string Text() const { return std::u16string(Sicht()); }

    friend bool operator==(const Kurztext& a, std::u16string_view b) { return a.Sicht() == b; }
    friend bool operator!=(const Kurztext& a, std::u16string_view b) { return a.Sicht() != b; }

private:
    char16_t text_[N] = {};
    uint8_t laenge_ = 0;
};

}  // namespace orvalis
