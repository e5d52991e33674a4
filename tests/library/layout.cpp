// The layout of liblodrin4's published classes, as a program built against the
// library bakes it in: each holds its state behind one pointer that the library
// alone defines, so a change of that state leaves every object the same size
// and every published member where it was. A private member added to a public
// header fails this build. (CKorIni also carries the suite's public fields,
// which are its interface.)
#include <memory>

#include "lodrin4/CDialog.h"
#include "lodrin4/CFormPosition.h"
#include "lodrin4/CGlbConst.h"
#include "lodrin4/CKoInfo.h"
#include "lodrin4/CKorConst.h"
#include "lodrin4/CKorZip.h"
#include "lodrin4/CLodrin.h"
#include "lodrin4/automation.h"

namespace {

using lodrin4::automation::Dispatchable;

// The vtable pointer, enable_shared_from_this's weak pointer, the event sinks.
static_assert(sizeof(Dispatchable) == sizeof(void*) + sizeof(std::weak_ptr<Dispatchable>) + sizeof(void*));

template <class C>
constexpr bool OnePointerOverDispatchable() {
    return sizeof(C) == sizeof(Dispatchable) + sizeof(void*);
}
static_assert(OnePointerOverDispatchable<lodrin4::CGlbConst>());
static_assert(OnePointerOverDispatchable<lodrin4::CKorConst>());
static_assert(OnePointerOverDispatchable<lodrin4::CDialog>());
static_assert(OnePointerOverDispatchable<lodrin4::CKoInfo>());
static_assert(OnePointerOverDispatchable<lodrin4::CFormPosition>());
static_assert(OnePointerOverDispatchable<lodrin4::CKorZip>());
static_assert(OnePointerOverDispatchable<lodrin4::CLodrin>());

// The type library is reached by reference only; it holds one pointer too.
static_assert(sizeof(lodrin4::automation::TypeLibrary) == sizeof(void*));

}  // namespace
