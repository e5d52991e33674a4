// A list of declared codes (object structures, position locations, cost types,
// elements, installation types, variant groups, variants): found by code as an
// indexed list, and besides by the beginning of a code (the joker lookup) and
// by sequence (the B records report every earlier entry of the same sequence).
// Both further tables answer exactly what a walk through the list from its
// start would; the table of beginnings is made at its first use.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checker/basis/IndizierteListe.h"

namespace orvalis {

template <class T, class = void>
struct HatReihenfolge : std::false_type {};
template <class T>
struct HatReihenfolge<T, std::void_t<decltype(T::Reihenfolge)>> : std::true_type {};

template <class T>
class Codeliste : public IndizierteListe<T, std::u16string, &T::Code> {
    using Liste = IndizierteListe<T, std::u16string, &T::Code>;

public:
    Codeliste() = default;
    Codeliste(std::initializer_list<T> eintraege) {
        for (const T& e : eintraege) push_back(e);
    }
    Codeliste(const Codeliste& o) : Liste(o), reihen_(o.reihen_) {}
    Codeliste& operator=(const Codeliste& o) {
        if (this != &o) {
            Liste::operator=(o);
            reihen_ = o.reihen_;
            anfaenge_.reset();
        }
        return *this;
    }
    Codeliste(Codeliste&&) noexcept = default;
    Codeliste& operator=(Codeliste&&) noexcept = default;

    void push_back(T eintrag) {
        const int32_t i = static_cast<int32_t>(this->size());
        if constexpr (HatReihenfolge<T>::value) {
            if (eintrag.Reihenfolge != 0) reihen_[eintrag.Reihenfolge].push_back(i);
        }
        if (anfaenge_) NimmAnfaenge(eintrag.Code);
        Liste::push_back(std::move(eintrag));
    }

    // Whether some entry's code begins with the text (which is not empty).
    bool MitAnfang(std::u16string_view anfang) const {
        if (!anfaenge_) {
            anfaenge_ = std::make_unique<std::unordered_set<std::u16string>>();
            for (const T& e : *this) NimmAnfaenge(e.Code);
        }
        return anfaenge_->count(std::u16string(anfang)) > 0;
    }

    // How many of the entries before the index bis have the sequence q (not 0).
    size_t MitReihenfolgeVor(int32_t q, size_t bis) const {
        auto it = reihen_.find(q);
        if (it == reihen_.end()) return 0;
        return static_cast<size_t>(std::lower_bound(it->second.begin(), it->second.end(), static_cast<int32_t>(bis)) -
                                   it->second.begin());
    }

private:
    void NimmAnfaenge(const std::u16string& code) const {
        for (size_t n = 1; n <= code.size(); ++n) anfaenge_->insert(code.substr(0, n));
    }

    std::unordered_map<int32_t, std::vector<int32_t>> reihen_;  // sequence -> indexes, ascending
    mutable std::unique_ptr<std::unordered_set<std::u16string>> anfaenge_;
};

}  // namespace orvalis
