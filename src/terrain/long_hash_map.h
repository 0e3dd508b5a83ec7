#pragma once
// Chained hash map with signed 64-bit keys, as the game's biome cache uses
// it: power-of-two buckets, new entries pushed at the head of their chain,
// the table doubled when the entry count reaches three quarters of it.
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ardoven {

template <class V>
class LongHashMap {
 public:
  LongHashMap() : table_(kInitialBuckets) {}

  static std::int32_t Hash(std::int64_t key) {
    std::uint32_t h =
        static_cast<std::uint32_t>(key) ^ static_cast<std::uint32_t>(static_cast<std::uint64_t>(key) >> 32);
    h ^= (h >> 20) ^ (h >> 12);
    return static_cast<std::int32_t>(h ^ (h >> 7) ^ (h >> 4));
  }

  // The value of the first entry with this key, or nullptr.
  V* Lookup(std::int64_t key) {
    for (Entry* e = table_[bucket(Hash(key), table_.size())].get(); e != nullptr; e = e->next.get()) {
      if (e->key == key) return &e->value;
    }
    return nullptr;
  }

  // Entries with an equal key get the new value; a new entry then becomes
  // the bucket head in any case.
  V& Add(std::int64_t key, V value) {
    const std::int32_t h = Hash(key);
    auto& head = table_[bucket(h, table_.size())];
    for (Entry* e = head.get(); e != nullptr; e = e->next.get()) {
      if (e->key == key) e->value = value;
    }
    auto entry = std::make_unique<Entry>(Entry{std::move(value), std::move(head), h, key});
    head = std::move(entry);
    V& stored = head->value;
    if (count_ >= threshold_) Resize(static_cast<std::size_t>(2 * table_.size()));
    ++count_;
    return stored;
  }

  void Resize(std::size_t n) {
    if (table_.size() == kMaxBuckets) {
      threshold_ = std::numeric_limits<std::int32_t>::max();
      return;
    }
    std::vector<std::unique_ptr<Entry>> fresh(n);
    for (auto& head : table_) {
      std::unique_ptr<Entry> e = std::move(head);
      while (e) {
        std::unique_ptr<Entry> next = std::move(e->next);
        auto& target = fresh[bucket(e->hash, n)];
        e->next = std::move(target);
        target = std::move(e);
        e = std::move(next);
      }
    }
    table_ = std::move(fresh);
    threshold_ = static_cast<std::int32_t>(static_cast<double>(n) * kLoadFactor);
  }

  // Empties the map and returns it to its initial size.
  void Clear() {
    for (auto& head : table_) {
      // Unlink iteratively so that long chains do not recurse.
      std::unique_ptr<Entry> e = std::move(head);
      while (e) e = std::move(e->next);
    }
    table_.clear();
    table_.resize(kInitialBuckets);
    count_ = 0;
    threshold_ = kInitialThreshold;
  }

  ~LongHashMap() { Clear(); }
  LongHashMap(const LongHashMap&) = delete;
  LongHashMap& operator=(const LongHashMap&) = delete;

  std::int32_t count() const { return count_; }
  std::int32_t threshold() const { return threshold_; }
  std::size_t bucket_count() const { return table_.size(); }

 private:
  static constexpr std::size_t kInitialBuckets = 16;
  static constexpr std::int32_t kInitialThreshold = 12;
  static constexpr std::size_t kMaxBuckets = std::size_t{1} << 30;
  static constexpr double kLoadFactor = 0.75;

  struct Entry {
    V value;
    std::unique_ptr<Entry> next;
    std::int32_t hash;
    std::int64_t key;
  };
  static std::size_t bucket(std::int32_t h, std::size_t n) { return static_cast<std::uint32_t>(h) & (n - 1); }

  std::vector<std::unique_ptr<Entry>> table_;
  std::int32_t count_ = 0;
  std::int32_t threshold_ = kInitialThreshold;
};

}  // namespace ardoven
