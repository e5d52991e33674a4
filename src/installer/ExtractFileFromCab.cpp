// CAB extraction over libmspack, through the run's cabinet cache. How the
// cache unpacks is told in cab_cache.h and the files it names.
#include "installer/ExtractFileFromCab.h"

#include "installer/cab_cache.h"
#include "platform/threads.h"

namespace lodrin4 {

CabCache::CabCache(size_t spillBudget) : CabCache(spillBudget, plat::UsableProcessors()) {}
CabCache::CabCache(size_t spillBudget, unsigned processors)
    : cache_(std::make_unique<cab::Cache>(spillBudget, processors)) {}
CabCache::CabCache(std::unique_ptr<cab::Cache> cache) : cache_(std::move(cache)) {}
CabCache::~CabCache() = default;
CabCache::CabCache(CabCache&&) noexcept = default;
CabCache& CabCache::operator=(CabCache&&) noexcept = default;

void CabCache::Close() { cache_->Close(); }

void CabCache::KeepOnDiskIn(const std::string& scratchFolder) { cache_->KeepOnDiskIn(scratchFolder); }

void CabCache::WhileWaiting(Meanwhile look) { cache_->WhileWaiting(std::move(look)); }

void CabCache::WillAskFor(const std::vector<std::string>& names) { cache_->WillAskFor(names); }

void CabCache::Foresee(const std::string& cabName, const std::string& srcFolder, const std::string& destFolder,
                       const std::vector<std::string>& names) {
    try {
        cache_->Foresee(cabName, srcFolder, destFolder, names);
    } catch (...) {
        // Only a guess: the run asks as it would without it.
    }
}

const CabCache::Stats& CabCache::GetStats() const { return cache_->GetStats(); }

void CabCache::RaiseLocalFault() const {
    if (cache_->Fault()) throw *cache_->Fault();
}

int32_t ExtractFileFromCab(const std::string& cabName, const std::string& member, const std::string& destPath,
                           int32_t /*flags*/, const std::string& srcFolder, CabCache* cache) {
    try {
        if (cache) return cache->cache_->Extract(cabName, member, destPath, srcFolder);
        CabCache once;
        return once.cache_->Extract(cabName, member, destPath, srcFolder);
    } catch (...) {
        return 0;
    }
}

}  // namespace lodrin4
