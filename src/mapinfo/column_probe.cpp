/*
 * Answers what stands at a block column by finding its chunk, decoding that chunk's record and
 * scanning the column from the top. A lookup goes from block to chunk to region, with a small
 * cache at the chunk and region levels. Read errors are caught on the way and travel back as text
 * in the damage field, so a damaged map still gives an answer. The inflater and decode buffers are
 * shared between loads, so one probe must not be used by two threads at once.
 */
#include "mapinfo/column_probe.h"

#include "format/nbt_reader.h"
#include "format/region_file.h"
#include "settings/block_names.h"
#include "terrain/biome.h"
#include "terrain/biome_explorer.h"

namespace ardoven {

namespace {

constexpr std::size_t kKeptChunks = 16;
constexpr std::size_t kKeptRegions = 4;

// Rounds towards minus infinity, where plain division would put chunk -1 into region 0. With d =
// 32, -1 gives -(32 / 32) = -1 and -33 gives -(64 / 32) = -2.
int floor_div(int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

}  // namespace

ColumnProbe::ColumnProbe(std::filesystem::path map_folder) : folder_(std::move(map_folder)) {}

ColumnProbe::~ColumnProbe() = default;

const RegionReader* ColumnProbe::region(int rx, int rz, std::string& damage) {
  const auto key = std::make_pair(rx, rz);
  auto it = regions_.find(key);
  if (it == regions_.end()) {
    if (regions_.size() >= kKeptRegions) {
      regions_.erase(region_order_.back());
      region_order_.pop_back();
    }
    RegionSlot slot;
    const std::filesystem::path path = folder_ / "region" / region_file_name(rx, rz);
    std::error_code ec;
    // A missing file is no damage: the slot is kept with a null reader and an empty message. The
    // link itself is tested, so a dangling one still goes on to open().
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
      try {
        slot.reader = std::make_unique<RegionReader>(RegionReader::open(path));
      } catch (const MapReadError& e) {
        slot.damage = e.what();
      }
    }
    it = regions_.emplace(key, std::move(slot)).first;
    region_order_.push_front(key);
  }
  damage = it->second.damage;
  return it->second.reader.get();
}

void ColumnProbe::load(LoadedChunk& c) {
  const int rx = floor_div(c.cx, 32), rz = floor_div(c.cz, 32);
  const RegionReader* reader = region(rx, rz, c.damage);
  if (reader == nullptr) return;
  const int lx = c.cx - rx * 32, lz = c.cz - rz * 32;
  for (const ChunkFault& fault : reader->faults()) {
    if (fault.lx == lx && fault.lz == lz) {
      c.damage = fault.message;
      return;
    }
  }
  for (const RegionChunkEntry& entry : reader->chunks()) {
    if (entry.lx != lx || entry.lz != lz) continue;
    try {
      read_chunk_nbt(*reader, entry, inflater_, nbt_);
      decode_chunk_nbt(nbt_, data_, ChunkParts{.light_and_data = false, .entities = false});
      // Copied out, because data_ is reused by the next load.
      c.blocks = data_.blocks;
      c.present = true;
    } catch (const MapReadError& e) {
      c.damage = e.what();
    } catch (const nbt::NbtError& e) {
      c.damage = chunk_label(*reader, entry) + ": " + e.what();
    }
    return;
  }
}

const ColumnProbe::LoadedChunk& ColumnProbe::chunk(int cx, int cz) {
  for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
    if (it->cx == cx && it->cz == cz) {
      // Splicing relinks the node without copying its blocks and keeps the list in order of use,
      // so pop_back drops the chunk unused for longest.
      chunks_.splice(chunks_.begin(), chunks_, it);
      return chunks_.front();
    }
  }
  if (chunks_.size() >= kKeptChunks) chunks_.pop_back();
  chunks_.emplace_front();
  LoadedChunk& c = chunks_.front();
  c.cx = cx;
  c.cz = cz;
  load(c);
  // Worked out once per load; a seed set later does not reach chunks already kept.
  if (c.present && terrain_seed_) c.biomes = explore_biomes(*terrain_seed_, BiomeRect{cx * 16, cz * 16, 16, 16, 1});
  return c;
}

ColumnFacts ColumnProbe::at(int x, int z) {
  const int cx = floor_div(x, 16), cz = floor_div(z, 16);
  const LoadedChunk& c = chunk(cx, cz);
  ColumnFacts facts;
  facts.present = c.present;
  facts.damage = c.damage;
  if (!c.present) return facts;
  const int lx = x - cx * 16, lz = z - cz * 16;
  // Blocks run y fastest, then z, then x: lx = 1, lz = 2 starts at 2048 + 256 = 2304.
  const std::uint8_t* column = c.blocks.data() + lx * 2048 + lz * 128;
  for (int y = 127; y >= 0; --y) {
    if (column[y] != 0) {
      facts.top_block = column[y];
      facts.top_y = y;
      facts.block_name = std::string(block_name_of_id(column[y]));
      break;
    }
  }
  if (!c.biomes.empty()) facts.biome = biome_of(c.biomes[static_cast<std::size_t>(lx + 16 * lz)]).name;
  return facts;
}

}  // namespace ardoven
