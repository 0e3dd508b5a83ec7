#pragma once
// The player dialog: experience, score, position, food, health and view.
#include <string>

#include "format/level_settings.h"
#include "settings/checks/check_messages.h"

namespace ardoven {

struct PlayerInput {
  std::string level, experience, score, x, y, z, food_level, health, yaw, pitch;
  bool custom_position = false;
};
PlayerInput player_input_of(const LevelSettings& level);
// On success stores the player fields into `level` (positions only with
// custom_position) with xp_total = level * 64 + round(experience * 0.64).
CheckMessages check_player_input(const PlayerInput& input, LevelSettings& level);
CheckMessages check_player(LevelSettings& level);

}  // namespace ardoven
