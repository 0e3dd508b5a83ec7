/*
 * Checks the map name and the general settings typed as text, and adjusts border and BioSpheres
 * options when the world type changes. The checks that return a string answer "" for success and
 * otherwise the message to show; check_general runs its checks in a fixed order, stops at the
 * first message and wraps it as an error. It gathers the values in a local record, so a late
 * failure leaves the caller's values alone.
 */
#include "settings/checks/general.h"

#include "format/modified_utf8.h"
#include "job/map_folder.h"
#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

using check_detail::error;
using check_detail::notice;

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A field that the window fills with a default when it is left empty.
std::string_view or_default(std::string_view text, std::string_view fallback) { return text.empty() ? fallback : text; }

std::string check_hours_minutes(std::string_view text, int max, const char* message, int* out) {
  // Replaced before parsing, so an empty field is read as 0 rather than refused as not a number.
  text = or_default(text, "0");
  auto v = parse_integer(text);
  if (!v) return not_an_integer_message(text);
  if (*v < 0 || *v > max) return message;
  *out = static_cast<int>(*v);
  return "";
}

std::string check_weather_time(std::string_view text, const char* what, std::int32_t* out) {
  text = or_default(text, "0");
  // Allowing digits alone refuses signs, and eight of them make at most 99999999, so the result of
  // parse_integer is dereferenced below without a test. Leading zeros count towards the eight.
  if (!all_digits(text) || text.size() > 8) {
    return std::string("Time until ") + what + " must be a whole number of seconds of at most 8 digits";
  }
  const std::int64_t seconds = *parse_integer(text);
  if (seconds > kSidMaxWeatherTime) {
    return std::string("Time until ") + what + " must be at most " + std::to_string(kSidMaxWeatherTime) +
           " seconds (the largest the settings file can keep)";
  }
  *out = static_cast<std::int32_t>(seconds);
  return "";
}

}  // namespace

// The tests run from format to range to parity, and the first that fails picks the message: 20 by
// 21 is in range but fails as odd. Either pointer may be null when the caller wants only the
// verdict.
std::string check_map_size(std::string_view width, std::string_view length, int world_type, std::int32_t* w,
                           std::int32_t* l) {
  if (width.empty() || length.empty()) return "You entered wrong general settings";
  auto wv = parse_integer(width);
  if (!wv) return not_an_integer_message(width);
  auto lv = parse_integer(length);
  if (!lv) return not_an_integer_message(length);
  if (*wv < 6 || *wv > 1024 || *lv < 6 || *lv > 1024) return "Size of the map must be between 6 and 1024";
  if (world_type == static_cast<int>(WorldType::BioSpheres) && !(*wv >= 50 && *lv >= 50)) {
    return "Size of the BioSphere map must be greater then 50";
  }
  if (*wv % 2 != 0 || *lv % 2 != 0) return "You must enter even number in map size section";
  if (w) *w = static_cast<std::int32_t>(*wv);
  if (l) *l = static_cast<std::int32_t>(*lv);
  return "";
}

std::string check_sid(std::string_view text, std::int64_t* seed) {
  auto v = parse_integer(text);
  if (v) {
    if (seed) *seed = *v;
    return "";
  }
  // Digits (with an optional leading "-") that do not fit 64 bits.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // parse_integer has already failed, so a text of digits alone must be out of range:
  // 9223372036854775808 is one above the largest value. A lone "-" leaves no digits and gets the
  // other message.
  if (all_digits(digits)) {
    return "You have entered wrong SID.\r\nSID must be between -9223372036854775808 and 9223372036854775807";
  }
  return not_an_integer_message(text);
}

CheckMessages check_general(const GeneralInput& in, GeneralValues& values) {
  GeneralValues v;
  std::string message = check_map_size(in.width, in.length, in.world_type, &v.width, &v.length);
  if (message.empty()) message = check_sid(in.sid, &v.seed);
  if (message.empty()) message = check_hours_minutes(in.hours, 23, "Hours must be between 0 and 23", &v.hours);
  if (message.empty()) message = check_hours_minutes(in.minutes, 59, "Minutes must be between 0 and 59", &v.minutes);
  if (message.empty()) message = check_weather_time(in.rain_time, "rain", &v.rain_time);
  if (message.empty()) message = check_weather_time(in.thunder_time, "thunder", &v.thunder_time);
  if (!message.empty()) return error(message);
  values = v;
  return {};
}

std::string check_map_name(std::string_view name) {
  // Must come before the space test, because front() and back() are undefined on an empty view.
  if (name.empty()) return "Map name can't be empty";
  if (name == "." || name == "..") return "Map name can't be \".\" or \"..\"";
  // Spaces at either end are easily missed, and file managers hide them.
  if (name.front() == ' ' || name.back() == ' ') return "Map name can't begin or end with a space";
  // The program's own folder inside every map folder.
  if (is_reserved_name(name)) return "Map name \"" + std::string(name) + "\" is reserved for the program's own use";
  for (char c : name) {
    if (c == '/' || c == '\\') return "Map name can't contain path separators (\"/\" or \"\\\")";
    // Without the cast, UTF-8 bytes of 0x80 and above would be negative where char is signed and
    // be refused as control characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "Map name can't contain control characters";
  }
  // Counts bytes, not characters: 128 letters of two bytes each make 256 and are refused.
  if (name.size() > 255) return "Map name is too long (at most 255 bytes)";
  // The level file stores the name as the game's modified UTF-8.
  if (!is_valid_utf8(name)) return "Map name must be valid UTF-8 text";
  return "";
}

// Doesn't refuse the change: it corrects the settings that clash with the new type and reports
// that as a notice. The two cases need different world types, so a call gives at most one.
CheckMessages change_world_type(AllSettings& s, int world_type) {
  CheckMessages out;
  s.world_type = world_type;
  if (world_type == static_cast<int>(WorldType::BioSpheres) && s.border.border_kind != 0 &&
      s.biospheres.underwater == 1) {
    s.biospheres.underwater = 0;
    s.biospheres.skyholes = 0;
    notice(out,
           "You cannot use this type of border with BioSphere underwater map.\r\nBioSphere underwater option changed "
           "to default.");
  }
  if (world_type == static_cast<int>(WorldType::Tunnels) && s.border.border_kind == 3) {
    s.border.border_kind = 0;
    notice(out,
           "You cannot use this type of border with Golden Tunnels type map\r\nBorder type changed to \"Normal "
           "transition\"");
  }
  return out;
}

}  // namespace ardoven
