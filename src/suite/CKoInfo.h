// The small user-interface service as Lodrin4's own code uses it: the published
// class (lodrin4/CKoInfo.h), the program's shared instance and the object's
// info window.
#pragma once
#include <memory>

#include "lodrin4/CKoInfo.h"

namespace lodrin4 {

class frmInfo;

// The shared instance of Lodrin4, created on first use and kept until the end.
CKoInfo& gKoInfo();

// The object's own info window, or nullptr.
std::shared_ptr<frmInfo> InfoFormOf(const CKoInfo& info);

}  // namespace lodrin4
