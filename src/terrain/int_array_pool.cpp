/*
 * Lends int arrays in a small and a large size class and takes them all back at once; reused
 * arrays keep their old contents.
 */
#include "terrain/int_array_pool.h"

namespace ardoven {

int* IntArrayPool::take(std::vector<Array>& free_list, std::vector<Array>& in_use, int size) {
  if (free_list.empty()) {
    in_use.push_back(std::make_unique<int[]>(static_cast<std::size_t>(size)));
  } else {
    in_use.push_back(std::move(free_list.back()));
    free_list.pop_back();
  }
  return in_use.back().get();
}

int* IntArrayPool::TakeIntArray(int n) {
  if (n <= kSmallSize) return take(small_free_, small_in_use_, kSmallSize);
  if (n > large_size_) {
    large_size_ = n;
    // Arrays of the outgrown size are retired, not freed, because callers may still hold pointers
    // into them until the release.
    for (auto& a : large_free_) retired_.push_back(std::move(a));
    for (auto& a : large_in_use_) retired_.push_back(std::move(a));
    large_free_.clear();
    large_in_use_.clear();
  }
  return take(large_free_, large_in_use_, large_size_);
}

void IntArrayPool::ReleaseIntArrays() {
  // Dropping one idle array per class each release slowly shrinks an oversized pool.
  if (!large_free_.empty()) large_free_.pop_back();
  if (!small_free_.empty()) small_free_.pop_back();
  for (auto& a : large_in_use_) large_free_.push_back(std::move(a));
  for (auto& a : small_in_use_) small_free_.push_back(std::move(a));
  large_in_use_.clear();
  small_in_use_.clear();
  retired_.clear();
}

}  // namespace ardoven
