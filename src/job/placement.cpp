/*
 * Writes monster spawners and signs into a region buffer, each as a block plus a tile entity. Both
 * entry points check y and let locate fill a BlockRef before anything is written, so a refused
 * position leaves the buffer unchanged. A sign then becomes a post or hangs on a wall, and the
 * search for a wall can end in a post too.
 */
#include "job/placement.h"

#include "format/entity_nbt.h"
#include "job/block_sets.h"

namespace ardoven {

namespace {

constexpr std::uint8_t kMonsterSpawner = 52;
constexpr std::uint8_t kSignPost = 63;
constexpr std::uint8_t kWallSign = 68;
constexpr std::int16_t kSpawnerDelay = 50;
constexpr int kFallbackRotation = 12;

void put_block(const BlockRef& r, int y, std::uint8_t id, int data) {
  r.chunk->blocks[r.index + y] = id;
  r.chunk->set_data(r.index + y, data);
}

struct SignLines {
  const std::string& l1;
  const std::string& l2;
  const std::string& l3;
  const std::string& l4;
};

void add_sign_entity(const BlockRef& r, int x, int y, int z, const SignLines& lines) {
  SignTileEntityData sign;
  sign.text = {std::string(sign_line(lines.l1)), std::string(sign_line(lines.l2)), std::string(sign_line(lines.l3)),
               std::string(sign_line(lines.l4))};
  r.chunk->tile_entities.push_back(TileEntity{"Sign", x, y, z, std::move(sign)});
}

bool supports(RegionBuffer& buf, int rx, int rz, int x, int y, int z) {
  return !transparent_blocks.contains(get_block(buf, rx, rz, x, y, z));
}

bool place_sign_post(RegionBuffer& buf, int rx, int rz, const BlockRef& r, int x, int y, int z, int rotation,
                     const SignLines& lines) {
  // At y 0 there is no block below, so the height test has to come before the look at y - 1.
  if (y <= 0 || !supports(buf, rx, rz, x, y - 1, z)) return false;
  put_block(r, y, kSignPost, rotation);
  add_sign_entity(r, x, y, z, lines);
  return true;
}

bool on_outer_ring(const BlockRef& r) {
  return r.bi == 0 || r.bi == kBufferChunks - 1 || r.bj == 0 || r.bj == kBufferChunks - 1;
}

}  // namespace

void place_mob_spawner(RegionBuffer& buf, int rx, int rz, int x, int y, int z, const std::string& entity_id) {
  BlockRef r;
  // r.chunk may be used only after locate has succeeded.
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return;
  put_block(r, y, kMonsterSpawner, 0);
  r.chunk->tile_entities.push_back(
      TileEntity{"MobSpawner", x, y, z, MobSpawnerTileEntityData{entity_id, kSpawnerDelay}});
}

bool place_sign(RegionBuffer& buf, int rx, int rz, int x, int y, int z, int facing, const std::string& line1,
                const std::string& line2, const std::string& line3, const std::string& line4, bool standing) {
  BlockRef r;
  if (!inside_y(y) || !locate(buf, rx, rz, x, z, r)) return false;
  const SignLines lines{line1, line2, line3, line4};
  if (standing) return place_sign_post(buf, rx, rz, r, x, y, z, facing, lines);

  // A wall sign looks at its neighbours, which the outer ring cannot see
  // across.
  if (on_outer_ring(r)) return false;
  struct Side {
    int dx, dz, facing;
  };
  // Each row pairs a neighbour with the data value of a sign hung on it: the block at z + 1
  // carries a sign with value 2. The row order decides which support wins when the requested one
  // is missing.
  static constexpr Side kSides[] = {{0, 1, 2}, {0, -1, 3}, {1, 0, 4}, {-1, 0, 5}};
  int chosen = 0;
  for (const Side& s : kSides) {
    if (!supports(buf, rx, rz, x + s.dx, y, z + s.dz)) continue;
    if (s.facing == facing) {
      chosen = facing;
      break;
    }
    // Keeps the first support and goes on looking for the requested facing. With blocks at z + 1
    // and x + 1, facing 4 gives 2 first and 4 in the end, while facing 5 stays at 2.
    if (chosen == 0) chosen = s.facing;
  }
  // Nothing to hang on: a sign post instead, if the ground carries one.
  if (chosen == 0) return place_sign_post(buf, rx, rz, r, x, y, z, kFallbackRotation, lines);

  put_block(r, y, kWallSign, chosen);
  add_sign_entity(r, x, y, z, lines);
  return true;
}

}  // namespace ardoven
