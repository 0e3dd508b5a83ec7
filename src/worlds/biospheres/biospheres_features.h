#pragma once
// The per-region feature step of BioSpheres maps: the spots listed by the
// chunk filling grow into trees, grass, cacti, spawners, fire, lamps and
// skyholes; and the block operations it uses (coal veins, Nether spawners,
// skyholes).
//
// Every spot acts only on its own column's neighbourhood: an operation whose
// base column lies outside the region buffer changes nothing there. The
// spots are therefore kept by the region of their chunk, and a region acts on
// those whose chunk its buffer holds, in list order, with the plant seed of
// their place in the whole list. Spots of regions the loop has passed for
// good are released.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "job/region_buffer.h"
#include "random/system_random.h"
#include "settings/records.h"
#include "worlds/biospheres/biospheres_fill.h"
#include "worlds/plants/trees.h"

namespace ardoven {

class FeatureStore {
 public:
  struct Entry {
    std::uint64_t n;  // place in the job's list: the plant seed is seed + n
    std::int32_t x, z;
    std::int16_t y;
    std::uint8_t kind;
  };

  void add(const BioFeatureSpot& spot);
  void append(const std::vector<BioFeatureSpot>& spots) {
    for (const BioFeatureSpot& s : spots) add(s);
  }
  std::uint64_t size() const { return total_; }
  // Entries whose chunk the buffer of region (rx, rz) holds, in list order.
  void select(int rx, int rz, std::vector<Entry>& out) const;
  // Releases the entries no region from column rx on can reach.
  void release_before(int rx);

 private:
  static std::int64_t key(int bx, int bz) {
    return (static_cast<std::int64_t>(bx) << 32) ^ static_cast<std::uint32_t>(bz);
  }
  std::uint64_t total_ = 0;
  std::unordered_map<std::int64_t, std::vector<Entry>> buckets_;  // by region of the spot's chunk
};

// Grows or places every selected entry into the buffer (the feature step).
// Plants never replace the shell block; spawners, lamps and skyholes do not
// look. `spawn` is the job's spawn search (moves the spawn to the first tree
// with room beside it).
void run_feature_step(RegionBuffer& buf, int rx, int rz, const BiospheresSettings& s, std::int64_t seed,
                      const std::vector<FeatureStore::Entry>& entries, SpawnSearch& spawn);

// An ore vein of `size` blocks of `id` replacing stone, around (x + 8, y, z + 8).
void coal_vein(RegionBuffer& buf, int rx, int rz, SystemRandom& rnd, int x, int y, int z, std::uint8_t id, int size);

// A monster spawner of pig zombies or ghasts (delay 100) at the position when
// it lies in the buffer. Returns whether it was placed.
bool place_nether_spawner(RegionBuffer& buf, int rx, int rz, bool with_pig_zombies, int x, int y, int z);

// Glazes the column from the first shell or glass block above y up to the top.
void make_skyhole(RegionBuffer& buf, int rx, int rz, const BiospheresSettings& s, int x, int y, int z);

}  // namespace ardoven
