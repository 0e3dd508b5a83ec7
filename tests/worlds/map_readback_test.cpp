// The map reader reads back every map the world types write, with each
// border: every chunk decodes, sits where its record says, and written again
// from what was read gives the stored record byte for byte (so blocks, data,
// light, height map and tile entities all came back unchanged).
#include <gtest/gtest.h>

#include <set>

#include "format/chunk_nbt.h"
#include "format/chunk_reader.h"
#include "format/region_listing.h"
#include "format/region_reader.h"
#include "job/message_queue.h"
#include "support/run_command.h"
#include "worlds/generate.h"

namespace ardoven {
namespace {

struct Case {
  const char* name;
  int world_type;
  std::uint8_t border;
};

TEST(MapReadback, EveryWorldTypeAndBorderReadsBackUnchanged) {
  const auto dir = testing::fresh_temp_folder("readback");
  const Case cases[] = {
      {"FlatNormal", 0, 0},     {"FlatWall", 0, 1},     {"FlatVoid", 0, 2},     {"FlatCastle", 0, 3},
      {"OriginalNormal", 1, 0}, {"OriginalWall", 1, 1}, {"OriginalVoid", 1, 2}, {"OriginalCastle", 1, 3},
      {"PlanetsNormal", 5, 0},  {"PlanetsWall", 5, 1},  {"PlanetsVoid", 5, 2},  {"PlanetsCastle", 5, 3},
  };
  for (const Case& c : cases) {
    AllSettings s;
    s.world_type = c.world_type;
    s.general.map_width = s.general.map_length = 6;
    s.general.seed = 11;
    s.general.map_name = c.name;
    s.border.border_kind = c.border;
    s.border.rails = 1;  // the castle's stations get chests
    std::string error;
    auto request = prepare_job(s, dir, 2, nullptr, error);
    ASSERT_TRUE(request) << c.name << ": " << error;
    RecordingSink sink;
    auto job = Job::start(std::move(*request), sink, error);
    ASSERT_TRUE(job) << c.name << ": " << error;
    ASSERT_EQ(job->wait().status, JobStatus::Complete) << c.name;

    std::set<std::pair<int, int>> seen;
    int x_min = 1 << 30, x_max = -(1 << 30), z_min = x_min, z_max = x_max;
    std::size_t tile_entities = 0;
    ChunkInflater inflater;
    std::vector<std::uint8_t> nbt, again;
    ChunkData d;
    for (const RegionFileRef& f : list_region_files(dir / c.name)) {
      const RegionReader region = RegionReader::open(f.path);
      for (const RegionChunkEntry& e : region.chunks()) {
        read_chunk_nbt(region, e, inflater, nbt);
        decode_chunk_nbt(nbt, d);
        ASSERT_EQ(d.x, f.rx * 32 + e.lx) << c.name;
        ASSERT_EQ(d.z, f.rz * 32 + e.lz) << c.name;
        ASSERT_EQ(write_chunk_nbt(d.x, d.z, d.blocks, d.data, d.sky_light, d.block_light, d.height_map, d.entities,
                                  d.tile_entities, d.populated, again),
                  0);
        ASSERT_EQ(again, nbt) << c.name << " chunk " << d.x << ", " << d.z;
        seen.insert({d.x, d.z});
        tile_entities += d.tile_entities.size();
        x_min = std::min(x_min, d.x), x_max = std::max(x_max, d.x);
        z_min = std::min(z_min, d.z), z_max = std::max(z_max, d.z);
      }
    }
    // A whole rectangle of at least the map's size, each chunk once.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>((x_max - x_min + 1) * (z_max - z_min + 1))) << c.name;
    EXPECT_GE(seen.size(), 36u) << c.name;
    if (c.border == 3) {
      EXPECT_GT(tile_entities, 0u) << c.name << ": the castle's chests";
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven
