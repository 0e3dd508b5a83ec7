#pragma once
// The settings records of every world type and of the border, with the
// defaults the program starts with. The front end (window or command line)
// owns one of each; a job reads them. The stop request is not part of a
// record: it is the job's own atomic flag.
#include <cstdint>
#include <string>
#include <vector>

#include "format/level_settings.h"

namespace ardoven {

enum class WorldType : int {
  Flat = 0,
  Original = 1,
  Forest = 2,
  Desert = 3,
  FloatingIslands = 4,
  Planetoids = 5,
  BioSpheres = 6,
  Tunnels = 7,
};

// Fields every world type's record carries.
struct MapCommon {
  std::int32_t map_width = 20;   // chunks along x
  std::int32_t map_length = 20;  // chunks along z
  std::int64_t seed = 0;
  std::uint8_t populate = 0;
  bool operator==(const MapCommon&) const = default;
};

struct FlatLayer {
  std::int32_t start = 0;
  std::int32_t width = 1;
  std::int32_t block = 0;  // only the low byte is used
  std::uint8_t block_data = 0;
  std::string name;  // up to 26 characters
  bool operator==(const FlatLayer&) const = default;
};

struct FlatmapSettings : MapCommon {
  std::vector<FlatLayer> layers = default_layers();
  static std::vector<FlatLayer> default_layers() {
    return {{0, 1, 7, 0, "Bedrock"},
            {1, 60, 1, 0, "Stone layer"},
            {61, 3, 3, 0, "Dirt layer"},
            {64, 1, 2, 0, "Grass layer"}};
  }
  bool operator==(const FlatmapSettings&) const = default;
};

struct OriginalmapSettings : MapCommon {
  std::int32_t first_field = 1;  // set to 1 when the records are created; not used otherwise
  bool operator==(const OriginalmapSettings&) const = default;
};

struct ForestSettings : MapCommon {
  std::uint8_t tree_density = 8;    // tree attempts per chunk, 1..32
  std::uint8_t birch_percent = 20;  // of broadleaf trees, 0..100
  std::uint8_t big_percent = 10;    // of broadleaf trees, 0..100; with birch_percent at most 100
  std::uint8_t clearings = 1;       // 0 None, 1 Few, 2 Some, 3 Many
  std::uint8_t plants = 1;          // tall grass, flowers, cacti, dead bushes
  bool operator==(const ForestSettings&) const = default;
};

struct DesertSettings : MapCommon {
  std::uint8_t cactus = 1;
  std::uint8_t shrubs = 1;
  std::uint8_t oases = 1;
  std::uint8_t pyramids = 0;
  std::uint8_t volcano = 0;
  std::uint8_t heightmap_preview = 0;
  std::uint8_t oases_preview = 1;
  std::uint8_t villages_preview = 1;
  std::uint8_t only_previews = 0;
  std::uint8_t villages = 0;
  std::uint8_t under_sand_block = 1;
  std::int32_t oasis_count = 5;
  std::int32_t village_count = 9;  // always village_names.size()
  std::vector<std::string> village_names = default_village_names();
  std::uint8_t ruined = 1;
  std::uint8_t normal = 0;
  std::uint8_t normal_vegetation = 0;
  std::uint8_t fortified = 0;
  std::uint8_t hidden = 0;
  static std::vector<std::string> default_village_names();
  bool operator==(const DesertSettings&) const = default;
};

struct IslandsSettings : MapCommon {
  std::uint8_t island_density = 50;  // percent, 5..95
  std::uint8_t tree_density = 4;     // tree attempts per chunk, 0..16
  std::uint8_t plants = 1;           // tall grass and flowers
  std::uint8_t caves = 1;
  bool operator==(const IslandsSettings&) const = default;
};

struct PlanetoidsSettings : MapCommon {
  std::uint8_t planet_type = 0;  // 0 Sphere, 1 Cube
  std::uint8_t map_type = 0;     // 0 Open sky, 1 Water below, 2 Lava below
  std::uint8_t min_radius = 10;
  std::uint8_t max_radius = 20;  // exclusive upper bound
  std::uint8_t min_distance = 5;
  std::uint16_t density = 50;  // percent, 5..95
  std::uint8_t ground_level = 0;
  bool operator==(const PlanetoidsSettings&) const = default;
};

struct BiospheresSettings : MapCommon {
  std::uint8_t grid_spheres = 0;
  std::uint8_t underwater = 0;
  std::uint8_t skyholes = 0;
  std::uint8_t land_noise = 1;
  std::uint8_t make_bridges = 1;
  std::uint8_t bridge_block = 5;
  std::uint8_t rail_block = 85;
  std::uint8_t bridge_width = 4;
  std::uint8_t outer_block = 20;
  std::int32_t min_distance = 100;
  std::uint8_t ellipsoids = 0;
  std::uint8_t forest = 1;
  std::uint8_t rainforest = 1;
  std::uint8_t desert = 1;
  std::uint8_t plains = 1;
  std::uint8_t taiga = 1;
  std::uint8_t ice_desert = 1;
  std::uint8_t tundra = 1;
  std::uint8_t nether = 1;
  bool operator==(const BiospheresSettings&) const = default;
};

struct TunnelsSettings : MapCommon {
  std::uint8_t round_tunnels = 1;
  std::int32_t min_radius_h = 10;
  std::int32_t max_radius_h = 15;
  std::int32_t min_radius_v = 10;
  std::int32_t max_radius_v = 10;
  std::uint8_t round_percent = 80;
  std::uint8_t tunnel_density = 90;
  std::uint8_t skyhole_density = 50;
  std::uint8_t light_density = 80;
  std::vector<std::uint8_t> light_blocks = {89};
  std::uint8_t light_placement = 0;
  std::uint8_t tall_grass = 1;
  std::uint8_t light_sources = 1;
  std::uint8_t skyholes = 0;
  std::uint8_t hubs = 0;
  std::uint8_t separate_systems = 0;
  std::uint8_t flooded_tunnels = 0;
  bool operator==(const TunnelsSettings&) const = default;
};

enum class BorderKind : std::uint8_t { Normal = 0, Wall = 1, Void = 2, CastleWall = 3 };

struct BorderSettings {
  std::uint8_t border_kind = 0;
  std::uint8_t wall_block = 1;
  std::uint8_t wall_thickness = 1;
  std::uint8_t wall_void_width = 10;
  std::uint8_t wall_void = 0;
  std::uint8_t void_width = 10;
  std::uint8_t towers = 1;
  std::uint8_t tower_type = 0;
  std::uint8_t interior = 0;
  std::uint8_t rails = 0;
  std::uint8_t loopholes = 0;
  std::uint8_t loophole_type = 1;
  std::uint8_t gates = 0;
  std::uint8_t gate_type = 0;
  std::uint8_t castle_void = 0;
  std::uint8_t castle_void_width = 10;
  bool operator==(const BorderSettings&) const = default;

  // Chunks by which a border with a void strip widens the map on every side.
  int widening() const {
    switch (border_kind) {
      case 1:
        return wall_void == 1 ? wall_void_width : 0;
      case 2:
        return void_width;
      case 3:
        return castle_void == 1 ? castle_void_width : 0;
      default:
        return 0;
    }
  }
};

// The general settings of the main window, copied into the world type's
// record and the level settings when a map is generated.
struct GeneralSettings {
  std::int32_t map_width = 20;
  std::int32_t map_length = 20;
  std::int64_t seed = 0;
  std::uint8_t populate = 0;
  std::int32_t game_type = 0;
  std::uint8_t map_features = 0;
  std::uint8_t raining = 0;
  std::int32_t rain_time = 2500;  // seconds
  std::uint8_t thundering = 0;
  std::int32_t thunder_time = 8000;  // seconds
  std::int32_t hours = 6;
  std::int32_t minutes = 0;
  std::string map_name = "New map";
  bool operator==(const GeneralSettings&) const = default;
};

// Everything the front end holds between jobs: what the main window keeps.
struct AllSettings {
  int world_type = 0;
  GeneralSettings general;
  LevelSettings level;
  BorderSettings border;
  FlatmapSettings flat;
  OriginalmapSettings original;
  ForestSettings forest;
  DesertSettings desert;
  IslandsSettings islands;
  PlanetoidsSettings planetoids;
  BiospheresSettings biospheres;
  TunnelsSettings tunnels;

  // The record of the given world type's common fields, or nullptr for a
  // number outside the list.
  MapCommon* common(int type);
  const MapCommon* common(int type) const;
};

}  // namespace ardoven
