// What the run has said it will ask the cabinet cache for (WillAskFor): the
// names in the order said, each as often as it will be asked for, and how far
// the run has come in them. The run's thread alone.
//
//     Requests requests;
//     requests.Announce({"N2411112.ka1", "zovo_12.mdb"});
//     requests.Wanted(set, k);            // member k still to come?
//     requests.Served(plat::FoldCase(name));
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "installer/cab_archive.h"

namespace lodrin4::cab {

class Requests {
public:
    // The names (with or without the leading "@") the run will ask for, in
    // this order; a name given twice is asked for twice.
    void Announce(const std::vector<std::string>& names);
    bool Announced() const { return announced_; }

    // Whether member k is worth keeping when it is passed over: a request for
    // it is still to come (told nothing: it has not been served yet). A later
    // member of a name an earlier one carries never is.
    bool Wanted(const CabSet& set, size_t k) const;
    // One request for the name (folded) has been served.
    void Served(const std::u32string& folded);
    // How many requests for the name (folded) are still to come.
    int64_t StillToCome(const std::u32string& folded) const;
    // The bytes the requests still to come take out of the set.
    int64_t BytesToCome(const CabSet& set) const;

    // The requests in the order said, and the first of them not yet reached.
    const std::vector<std::u32string>& Order() const { return order_; }
    size_t Next() const { return next_; }
    // The run has asked for the name: when it is among the next `window`
    // requests said, the run stands after it now. False when it is not there.
    bool Reached(const std::u32string& folded, size_t window);

private:
    bool announced_ = false;
    std::unordered_map<std::u32string, int64_t> toCome_;
    std::vector<std::u32string> order_;
    size_t next_ = 0;
};

}  // namespace lodrin4::cab
