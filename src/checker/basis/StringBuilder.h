// A text buffer that grows in large steps, so that building a long text from
// many pieces (the lines of an exchange file, an expanded catalogue chapter)
// does not copy the whole text for every piece. Set Capacity to the expected
// length once; a full buffer grows by at least 10000 characters at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace orvalis {

template <class S>
class BasicStringBuilder {
public:
    using CharT = typename S::value_type;

    BasicStringBuilder() = default;
    ~BasicStringBuilder() { Clear(); }
    BasicStringBuilder(const BasicStringBuilder&) = default;
    BasicStringBuilder& operator=(const BasicStringBuilder&) = default;

    // The buffer becomes n blanks (empty below 1); the text built so far is dropped.
    void Capacity(int32_t n) {
        buffer_.assign(n < 1 ? 0 : static_cast<size_t>(n), CharT(' '));
        next_ = 1;
    }

    void Append(std::basic_string_view<CharT> str) {
        const size_t n = str.size();
        if (n == 0) return;
        const size_t bedarf = static_cast<size_t>(next_) + n - 1;
        if (buffer_.size() < bedarf) buffer_.append(n > 10000 ? n : size_t(10000), CharT(' '));
        // Over the blanks: the buffer has the room.
        std::char_traits<CharT>::copy(&buffer_[static_cast<size_t>(next_) - 1], str.data(), n);
        next_ += static_cast<int64_t>(n);
    }

    // The text built so far.
    S GetString() const { return buffer_.substr(0, static_cast<size_t>(next_) - 1); }
    // The same, taken out of the builder without a copy; the builder is empty
    // afterwards.
    S NimmString() {
        buffer_.resize(static_cast<size_t>(next_) - 1);
        S text = std::move(buffer_);
        Clear();
        return text;
    }

    // Tests: the reserved buffer, blanks included.
    size_t Reserviert() const { return buffer_.size(); }

private:
    void Clear() {
        buffer_.clear();
        next_ = 1;
    }
    S buffer_;
    int64_t next_ = 1;
};

// Records and the texts built from them are UTF-16.
using StringBuilder = BasicStringBuilder<std::u16string>;
// For UTF-8 or byte texts.
using StringBuilder8 = BasicStringBuilder<std::string>;

}  // namespace orvalis
