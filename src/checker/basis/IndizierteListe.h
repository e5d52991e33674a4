// A list that finds its entries by a key: the first entry with a key, as a
// search from the start of the list would find it. The list keeps its index
// itself as entries are added, so a lookup costs the same however long the
// list has grown. Entries are only ever added; an entry's key must not change
// once it is in the list (its other fields may).
//
// Most lists of an exchange file get their keys in ascending order (the
// records are sorted): as long as they do, a binary search finds them and the
// list needs no table. The first key out of order makes the table.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orvalis {

template <class T, class K, K T::*Schluessel>
class IndizierteListe {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    IndizierteListe() = default;
    IndizierteListe(std::initializer_list<T> eintraege) {
        for (const T& e : eintraege) push_back(e);
    }
    IndizierteListe(const IndizierteListe& o) : eintraege_(o.eintraege_), aufsteigend_(o.aufsteigend_) {
        if (o.index_) index_ = std::make_unique<Index>(*o.index_);
    }
    IndizierteListe& operator=(const IndizierteListe& o) {
        if (this != &o) *this = IndizierteListe(o);
        return *this;
    }
    IndizierteListe(IndizierteListe&&) noexcept = default;
    IndizierteListe& operator=(IndizierteListe&&) noexcept = default;

    void push_back(T eintrag) {
        const int32_t i = static_cast<int32_t>(eintraege_.size());
        if (index_) index_->emplace(eintrag.*Schluessel, i);
        if (aufsteigend_ && !eintraege_.empty() && !(eintraege_.back().*Schluessel < eintrag.*Schluessel))
            aufsteigend_ = false;
        eintraege_.push_back(std::move(eintrag));
        if (!index_ && !aufsteigend_ && eintraege_.size() > kOhneIndex) BaueIndex();
    }

    // 0-based index of the first entry with the key, or -1.
    int32_t Suche(const K& schluessel) const {
        if (index_) {
            auto it = index_->find(schluessel);
            return it == index_->end() ? -1 : it->second;
        }
        if (aufsteigend_) {
            // Keys strictly ascending: each stands once.
            auto it = std::lower_bound(eintraege_.begin(), eintraege_.end(), schluessel,
                                       [](const T& e, const K& k) { return e.*Schluessel < k; });
            return it != eintraege_.end() && (*it).*Schluessel == schluessel
                       ? static_cast<int32_t>(it - eintraege_.begin())
                       : -1;
        }
        for (size_t i = 0; i < eintraege_.size(); ++i)
            if (eintraege_[i].*Schluessel == schluessel) return static_cast<int32_t>(i);
        return -1;
    }

    void shrink_to_fit() { eintraege_.shrink_to_fit(); }
    size_t size() const { return eintraege_.size(); }
    bool empty() const { return eintraege_.empty(); }
    T& operator[](size_t i) { return eintraege_[i]; }
    const T& operator[](size_t i) const { return eintraege_[i]; }
    T& at(size_t i) { return eintraege_.at(i); }
    const T& at(size_t i) const { return eintraege_.at(i); }
    T& back() { return eintraege_.back(); }
    const T& back() const { return eintraege_.back(); }
    iterator begin() { return eintraege_.begin(); }
    iterator end() { return eintraege_.end(); }
    const_iterator begin() const { return eintraege_.begin(); }
    const_iterator end() const { return eintraege_.end(); }

private:
    using Index = std::unordered_map<K, int32_t>;
    // Short lists are searched from the start: that costs less than a hash
    // table, in time and in memory.
    static constexpr size_t kOhneIndex = 8;

    void BaueIndex() {
        index_ = std::make_unique<Index>();
        for (size_t i = 0; i < eintraege_.size(); ++i)
            index_->emplace(eintraege_[i].*Schluessel, static_cast<int32_t>(i));
    }

    std::vector<T> eintraege_;
    bool aufsteigend_ = true;
    std::unique_ptr<Index> index_;
};

}  // namespace orvalis
