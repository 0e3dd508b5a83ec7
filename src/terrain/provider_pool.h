#pragma once
// Chunk providers for the threads of one job. Providers keep per-chunk
// arrays and a biome cache, so each thread that makes chunks borrows one of
// its own; they are made on demand (at most one per thread working at once)
// and kept for the whole job. All of them share the carvers' walks.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "terrain/chunk_provider.h"

namespace ardoven {

class ProviderPool {
 public:
  explicit ProviderPool(std::int64_t seed) : seed_(seed) {}
  ProviderPool(const ProviderPool&) = delete;
  ProviderPool& operator=(const ProviderPool&) = delete;

  class Lease {
   public:
    Lease(ProviderPool& pool, std::unique_ptr<ChunkProviderGenerate> p) : pool_(pool), provider_(std::move(p)) {}
    ~Lease() { pool_.give_back(std::move(provider_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ChunkProviderGenerate& operator*() { return *provider_; }
    ChunkProviderGenerate* operator->() { return provider_.get(); }

   private:
    ProviderPool& pool_;
    std::unique_ptr<ChunkProviderGenerate> provider_;
  };

  Lease borrow();

 private:
  void give_back(std::unique_ptr<ChunkProviderGenerate> p);

  std::int64_t seed_;
  SharedWalks walks_;  // every provider's carvers walk each origin once for all
  std::mutex mutex_;
  std::vector<std::unique_ptr<ChunkProviderGenerate>> free_;
};

}  // namespace ardoven
