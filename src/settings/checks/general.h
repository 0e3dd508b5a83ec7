#pragma once
// The main window's general settings: map size, SID, map name, time of day,
// weather times, and the world-type list.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/checks/check_messages.h"
#include "settings/records.h"

namespace ardoven {

struct GeneralInput {
  std::string width = "20";
  std::string length = "20";
  std::string sid = "0";
  std::string hours = "6";
  std::string minutes = "0";
  std::string rain_time = "2500";
  std::string thunder_time = "8000";
  int world_type = 0;
};

struct GeneralValues {
  std::int32_t width = 0;
  std::int32_t length = 0;
  std::int64_t seed = 0;
  int hours = 0;
  int minutes = 0;
  std::int32_t rain_time = 0;
  std::int32_t thunder_time = 0;
};

// Map size, SID, time of day and weather times, in the order Generate map and
// the fields check them; fills `values` when there is no error.
CheckMessages check_general(const GeneralInput& input, GeneralValues& values);
// The map size part alone (Generate map steps 1 to 4).
std::string check_map_size(std::string_view width, std::string_view length, int world_type, std::int32_t* w = nullptr,
                           std::int32_t* l = nullptr);
// The SID field: a whole number within the 64-bit range.
std::string check_sid(std::string_view text, std::int64_t* seed = nullptr);
// The map name becomes a folder name: refuses what cannot be one folder in
// the chosen place ("", "." and "..", path separators, control characters)
// or whose folder would look like another name (spaces at either end).
std::string check_map_name(std::string_view name);

// World-type list change: keeps the border and the BioSpheres underwater
// option compatible with the new type, with the window's notices.
CheckMessages change_world_type(AllSettings& s, int world_type);

}  // namespace ardoven
