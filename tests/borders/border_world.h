#pragma once
// Test helpers: chunks with recognisable terrain, and a sparse map holding the
// chunks of a castle rectangle's edge, addressed by world block coordinates.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "borders/border.h"
#include "job/region_buffer.h"
#include "settings/records.h"

namespace ardoven::test {

inline constexpr std::uint8_t kTerrainBlock = 1;  // stone up to y 63
inline constexpr std::uint8_t kTerrainData = 5;   // in every block

// Stone up to y 63, air above, data 5 everywhere, one sign tile entity.
inline void fill_terrain(Chunk& c, int cx = 0, int cz = 0) {
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) std::memset(c.blocks + block_index(x, 0, z), kTerrainBlock, 64);
  fill_nibbles(c.data_nibbles, 0, kChunkBlocks, kTerrainData);
  c.tile_entities.push_back(TileEntity{"Sign", cx * 16 + 3, 40, cz * 16 + 3, SignTileEntityData{}});
}

inline BorderSettings castle(std::uint8_t towers = 1, std::uint8_t interior = 0, std::uint8_t rails = 0,
                             std::uint8_t loopholes = 0, std::uint8_t loophole_type = 1) {
  BorderSettings b;
  b.border_kind = 3;
  b.towers = towers;
  b.interior = interior;
  b.rails = rails;
  b.loopholes = loopholes;
  b.loophole_type = loophole_type;
  return b;
}

// The castle rectangle's edge chunks of a map of width x length chunks
// (the user's size; the border's widening is added here), each with terrain
// and the border applied.
class EdgeMap {
 public:
  EdgeMap(int width, int length, const BorderSettings& border) {
    const int widen = border.widening();
    full_w_ = width + 2 * widen;
    full_l_ = length + 2 * widen;
    x_lo_ = -(full_w_ / 2) + widen;
    x_hi_ = full_w_ / 2 - 1 - widen;
    z_lo_ = -(full_l_ / 2) + widen;
    z_hi_ = full_l_ / 2 - 1 - widen;
    for (int cx = x_lo_; cx <= x_hi_; ++cx) {
      for (int cz = z_lo_; cz <= z_hi_; ++cz) {
        if (cx != x_lo_ && cx != x_hi_ && cz != z_lo_ && cz != z_hi_) continue;
        auto owned = std::make_unique<OwnedChunk>();
        fill_terrain(owned->chunk(), cx, cz);
        apply_border(cx, cz, full_w_, full_l_, owned->chunk(), border);
        chunks_[{cx, cz}] = std::move(owned);
      }
    }
  }

  // 0 (air) for blocks of chunks the map does not hold.
  std::uint8_t block(int x, int y, int z) const { return at(x, y, z, true); }
  std::uint8_t data(int x, int y, int z) const { return at(x, y, z, false); }

  const std::map<std::pair<int, int>, std::unique_ptr<OwnedChunk>>& chunks() const { return chunks_; }
  int x_lo() const { return x_lo_; }
  int x_hi() const { return x_hi_; }
  int z_lo() const { return z_lo_; }
  int z_hi() const { return z_hi_; }

 private:
  std::uint8_t at(int x, int y, int z, bool blocks) const {
    if (y < 0 || y > 127) return 0;
    auto it = chunks_.find({floor_div(x, 16), floor_div(z, 16)});
    if (it == chunks_.end()) return 0;
    const Chunk& c = it->second->chunk();
    const int i = block_index(floor_mod(x, 16), y, floor_mod(z, 16));
    return blocks ? c.blocks[i] : c.data_at(i);
  }

  int full_w_ = 0, full_l_ = 0;
  int x_lo_ = 0, x_hi_ = 0, z_lo_ = 0, z_hi_ = 0;
  std::map<std::pair<int, int>, std::unique_ptr<OwnedChunk>> chunks_;
};

}  // namespace ardoven::test
