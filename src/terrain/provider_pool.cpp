/*
 * Lends chunk providers to threads: borrow reuses an idle one or builds another after releasing
 * the lock, and the lease's destructor hands it back through give_back.
 */
#include "terrain/provider_pool.h"

namespace ardoven {

ProviderPool::Lease ProviderPool::borrow() {
  {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      auto p = std::move(free_.back());
      free_.pop_back();
      return Lease(*this, std::move(p));
    }
  }
  return Lease(*this, std::make_unique<ChunkProviderGenerate>(seed_, BiomeCache::kDefaultCapacity, walks_));
}

void ProviderPool::give_back(std::unique_ptr<ChunkProviderGenerate> p) {
  std::lock_guard lock(mutex_);
  free_.push_back(std::move(p));
}

}  // namespace ardoven
