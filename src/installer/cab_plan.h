// Which folders of a cabinet pay for a thread of their own. A folder whose
// members the requests take far out of the folder's order is best unpacked
// whole on a thread of its own (FolderRuns), keeping every member still to
// come on the disk: otherwise the run waits, at the request that passes over
// them, for all the members it must keep. That pays only where the run's own
// pass, request by request in the order said (each folder unpacked forward,
// the members passed over that are asked for later kept until then), would
// keep a quarter of the folder's bytes asked for or more at one time. A few
// members out of order (the year databases, which lie at a cabinet's start
// and are asked for last) are kept by the run's own pass, and the folder's
// other members go straight from the unpacking to their destination, never
// through the disk.
#pragma once
#include <string>
#include <vector>

#include "installer/cab_archive.h"

namespace lodrin4::cab {

// The folders of the set worth a thread, for the requests (folded names) said
// from order[from] on.
std::vector<int> FoldersWorthAThread(const CabSet& set, const std::vector<std::u32string>& order, size_t from);

}  // namespace lodrin4::cab
