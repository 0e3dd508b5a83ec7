#pragma once
// Recycled int arrays for the biome layers. A layer query takes its result
// and scratch arrays from the pool; the biome source releases them all
// before its next top-level query. Arrays of up to 256 entries come from the
// small list; larger ones all have the current large size, which only grows.
#include <cstddef>
#include <memory>
#include <vector>

namespace ardoven {

class IntArrayPool {
 public:
  static constexpr int kSmallSize = 256;

  // An array of at least n entries, recorded as in use. A reused array keeps
  // its old contents.
  int* TakeIntArray(int n);
  // Drops the most recently freed array of each kind, then frees every array
  // in use. Arrays taken before must no longer be used.
  void ReleaseIntArrays();

  int large_size() const { return large_size_; }
  std::size_t small_free() const { return small_free_.size(); }
  std::size_t small_in_use() const { return small_in_use_.size(); }
  std::size_t large_free() const { return large_free_.size(); }
  std::size_t large_in_use() const { return large_in_use_.size(); }

 private:
  using Array = std::unique_ptr<int[]>;
  static int* take(std::vector<Array>& free_list, std::vector<Array>& in_use, int size);

  int large_size_ = kSmallSize;
  std::vector<Array> small_free_, small_in_use_, large_free_, large_in_use_;
  // Large arrays dropped when the large size grew. A caller of the current
  // query may still read them, so they live until the next release.
  std::vector<Array> retired_;
};

}  // namespace ardoven
