#pragma once
// The level settings: world and player data that go into level.dat and the
// settings report. The window (or the command line) owns one.
#include <cstdint>
#include <string>
#include <vector>

#include "format/entities.h"

namespace ardoven {

struct LevelSettings {
  std::int64_t spawn_x = 0;
  std::int64_t spawn_y = 0;
  std::int64_t spawn_z = 0;
  std::string folder;    // as chosen, ending with a path separator
  std::string map_name;  // name of the map folder and of the level
  std::int32_t day_time = 0;
  std::uint8_t thundering = 0;
  std::uint8_t raining = 0;
  std::int32_t thunder_time = 0;  // seconds (ticks only inside level.dat)
  std::int32_t rain_time = 0;     // seconds
  std::int32_t xp_total = 0;
  std::int32_t xp_level = 0;
  long double xp_progress = 0;
  std::int32_t score = 0;
  std::int32_t health = 20;
  std::int32_t food_level = 20;
  double food_exhaustion = 1.0;
  double food_saturation = 5.0;
  long double yaw = 0;
  long double pitch = 0;
  std::uint8_t custom_position = 0;
  long double pos_x = 0;
  long double pos_y = 64;
  long double pos_z = 0;
  std::int32_t game_type = 0;  // 0 Survival, 1 Creative, 2 Hardcore
  std::uint8_t map_features = 0;
  std::int64_t random_seed = 0;
  std::int64_t size_on_disk = 0;
  // The player's starting inventory, one entry per occupied slot in slot
  // order: 0..8 the hot bar, 9..35 the main inventory, 100..103 boots,
  // leggings, chestplate and helmet. Empty by default.
  std::vector<InventoryItem> inventory;
};

// Time of day in ticks from hours (0..23) and minutes (0..59): 6:00 is 0.
std::int32_t day_time_from_clock(int hours, int minutes);

}  // namespace ardoven
