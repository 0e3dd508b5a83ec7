#pragma once
// What stands at one block column of a map, read from its region files on
// demand: the pointer readout of the map view. The last chunks and region
// files read are kept, so moving the pointer within a chunk reads nothing.
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/chunk_reader.h"
#include "format/region_reader.h"

namespace ardoven {

struct ColumnFacts {
  bool present = false;        // the chunk is in the map and could be read
  std::uint8_t top_block = 0;  // the highest block that is not air (0: none)
  int top_y = -1;              // its height, -1 for an empty column
  std::string block_name;      // of the top block
  std::string biome;           // maps of the game's terrain only, else empty
  std::string damage;          // why the chunk could not be read
};

class ColumnProbe {
 public:
  explicit ColumnProbe(std::filesystem::path map_folder);
  ~ColumnProbe();
  ColumnProbe(const ColumnProbe&) = delete;
  ColumnProbe& operator=(const ColumnProbe&) = delete;

  // The biome is named only for maps of the game's own terrain (Original Map,
  // Forest map), whose biomes follow from the map seed.
  void set_terrain_seed(std::optional<std::int64_t> map_seed) { terrain_seed_ = map_seed; }

  ColumnFacts at(int x, int z);

 private:
  struct LoadedChunk {
    int cx = 0, cz = 0;
    bool present = false;
    std::string damage;
    std::vector<std::uint8_t> blocks;
    std::vector<int> biomes;  // 16 x 16, x fastest; empty when not asked for
  };

  const LoadedChunk& chunk(int cx, int cz);
  const RegionReader* region(int rx, int rz, std::string& damage);
  void load(LoadedChunk& c);

  std::filesystem::path folder_;
  std::optional<std::int64_t> terrain_seed_;
  // The few region files read last, by (rx, rz); a file that cannot be read
  // is kept as its message.
  struct RegionSlot {
    std::unique_ptr<RegionReader> reader;
    std::string damage;
  };
  std::map<std::pair<int, int>, RegionSlot> regions_;
  std::list<std::pair<int, int>> region_order_;  // most recent first
  std::list<LoadedChunk> chunks_;                // most recent first
  ChunkInflater inflater_;
  std::vector<std::uint8_t> nbt_;
  ChunkData data_;
};

}  // namespace ardoven
