// Which zip component the process creates: the libzip one unless a test
// installed another.
#include "components/ZipComponent.h"

#include "platform/rterror.h"

namespace components {

namespace {
ZipComponentFactory& InstalledFactory() {
    static ZipComponentFactory factory;
    return factory;
}
}  // namespace

std::unique_ptr<ZipComponent> CreateZipComponent() {
    std::unique_ptr<ZipComponent> c = InstalledFactory() ? InstalledFactory()() : CreateLibzipComponent();
    if (!c) plat::Raise(plat::errCantCreateObject);
    return c;
}

ScopedZipComponentFactory::ScopedZipComponentFactory(ZipComponentFactory factory)
    : previous_(std::move(InstalledFactory())) {
    InstalledFactory() = std::move(factory);
}

ScopedZipComponentFactory::~ScopedZipComponentFactory() { InstalledFactory() = std::move(previous_); }

}  // namespace components
