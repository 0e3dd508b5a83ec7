/*
 * Converts the player fields of the level settings to dialog texts and checks them in both forms.
 * Dialog texts and stored values alike are gathered into ten numbers in one fixed order, which a
 * single rule table judges; the first breach gives the message. Text input is stored only after
 * all ten have passed, while a stored record is checked without going through text. Both ways
 * derive xp_total anew from level and experience.
 */
#include "settings/checks/player.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "settings/text.h"

namespace ardoven {

using check_detail::error;

namespace {

// The player's ten values in the dialog's order; nullopt where the field's
// text is not a number.
struct PlayerNumbers {
  std::array<std::optional<long double>, 10> v;  // level, exp, score, x, y, z, food, health, yaw, pitch
};

bool whole(long double v) { return std::trunc(v) == v; }

std::string check_player_numbers(const PlayerNumbers& n) {
  struct Rule {
    bool integer;
    long double min, max;
    bool max_open;
    const char* message;
  };
  // Row i judges n.v[i], so the rows and PlayerNumbers must keep the same order. max_open excludes
  // the upper bound: experience 99.9 passes, 100 does not.
  static const Rule rules[10] = {
      {true, 0, 100, false, "Level must be between 0 and 100"},
      {false, 0, 100, true, "Experience must be between 0 and 100"},
      {true, 0, 1000000, false, "Score must be between 0 and 1000000"},
      // The dialog's X and Z fields hold at most 9 digits.
      {false, -999999999, 999999999, false, "X position must be between -999999999 and 999999999"},
      {false, 1, 127, false, "Y position must be between 1 and 127"},
      {false, -999999999, 999999999, false, "Z position must be between -999999999 and 999999999"},
      {true, 0, 20, false, "Food level must be between 0 and 20"},
      {true, 0, 20, false, "Health level must be between 0 and 20"},
      {false, -360, 360, false, "Players Yaw must be between -360 and 360"},
      {false, -90, 90, false, "Players Pitch must be between -90 and 90"},
  };
  for (std::size_t i = 0; i < 10; ++i) {
    if (!n.v[i]) return "Unknown error";
    long double x = *n.v[i];
    const Rule& r = rules[i];
    bool inside = !std::isnan(x) && x >= r.min && (r.max_open ? x < r.max : x <= r.max);
    // whole() runs only on a value already inside the range, so infinities do not reach it.
    if (!inside || (r.integer && !whole(x))) return r.message;
  }
  return "";
}

// Level 5 with experience 50 gives 5 * 64 + 32 = 352. Callers check the ranges first, which keeps
// the result well within 32 bits.
std::int32_t xp_total_of(long double level, long double experience) {
  return static_cast<std::int32_t>(level * 64 + std::nearbyint(experience * 0.64L));
}

// Fixed notation keeps exponents out of the dialog; a number that needs more than 64 characters
// comes out as "0".
std::string decimal_text(long double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

PlayerInput player_input_of(const LevelSettings& l) {
  PlayerInput in;
  in.level = std::to_string(l.xp_level);
  in.experience = decimal_text(l.xp_progress * 100);
  in.score = std::to_string(l.score);
  in.x = decimal_text(l.pos_x);
  in.y = decimal_text(l.pos_y);
  in.z = decimal_text(l.pos_z);
  in.food_level = std::to_string(l.food_level);
  in.health = std::to_string(l.health);
  in.yaw = decimal_text(l.yaw);
  in.pitch = decimal_text(l.pitch);
  in.custom_position = l.custom_position != 0;
  return in;
}

CheckMessages check_player_input(const PlayerInput& in, LevelSettings& level) {
  // Empty fields take the values the dialog puts in when they are left.
  auto number = [](std::string_view text, std::string_view fallback, bool sign_alone_is_zero) {
    // A lone "-" counts as an empty field for x, z, yaw and pitch, the fields whose range goes
    // below zero; elsewhere it goes to parse_decimal as typed.
    if (text.empty() || (sign_alone_is_zero && text == "-")) text = fallback;
    return parse_decimal(text);
  };
  PlayerNumbers n;
  n.v = {number(in.level, "0", false),       number(in.experience, "0", false),
         number(in.score, "0", false),       number(in.x, "0", true),
         number(in.y, "64", false),          number(in.z, "0", true),
         number(in.food_level, "20", false), number(in.health, "20", false),
         number(in.yaw, "0", true),          number(in.pitch, "0", true)};
  if (std::string message = check_player_numbers(n); !message.empty()) return error(message);
  const auto& v = n.v;
  level.xp_level = static_cast<std::int32_t>(*v[0]);
  level.xp_progress = *v[1] / 100;
  level.xp_total = xp_total_of(*v[0], *v[1]);
  level.score = static_cast<std::int32_t>(*v[2]);
  level.custom_position = in.custom_position ? 1 : 0;
  // The three positions had to pass their ranges above even when the flag is off and they are not
  // stored.
  if (in.custom_position) {
    level.pos_x = *v[3];
    level.pos_y = *v[4];
    level.pos_z = *v[5];
  }
  level.food_level = static_cast<std::int32_t>(*v[6]);
  level.health = static_cast<std::int32_t>(*v[7]);
  level.yaw = *v[8];
  level.pitch = *v[9];
  return {};
}

// Percent and fraction differ by 100: a stored xp_progress of 0.5 is judged as experience 50. Only
// xp_total is rewritten.
CheckMessages check_player(LevelSettings& l) {
  PlayerNumbers n;
  n.v = {static_cast<long double>(l.xp_level),
         l.xp_progress * 100,
         static_cast<long double>(l.score),
         l.pos_x,
         l.pos_y,
         l.pos_z,
         static_cast<long double>(l.food_level),
         static_cast<long double>(l.health),
         l.yaw,
         l.pitch};
  if (std::string message = check_player_numbers(n); !message.empty()) return error(message);
  l.xp_total = xp_total_of(l.xp_level, l.xp_progress * 100);
  return {};
}

}  // namespace ardoven
