#pragma once
// settings.txt: a readable report of every setting that made a map, with the
// settings SID on its second line so that the settings can be loaded back.
// The text is in a single-byte code page with CR LF line ends; strings the
// user entered (names, paths) are copied byte for byte.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/records.h"
#include "settings/version_info.h"

namespace ardoven {

// The first line of every settings file, without its CR LF.
inline constexpr std::string_view kSettingsHeader{"Ardoven settings file\x00\x01\x02\x01\x05", 26};

// The whole file text, byte for byte. Throws SidLimitError when the settings
// cannot be stored in a SID (see check_sid_limits).
std::string build_settings_report(const AllSettings& s, const VersionInfo& version, const std::string& program_path);

// Writes map_folder/settings.txt, replacing an earlier one: the text goes to a
// temporary file in the same folder, which is then renamed into place, so a
// failed write never leaves a half-written report. Returns "" on success,
// otherwise the reason (the system's, or the SID limit that was exceeded).
std::string write_settings_report(const std::filesystem::path& map_folder, const AllSettings& s,
                                  const VersionInfo& version, const std::string& program_path);

// The shortest decimal text that reads back to the same double, with "." as
// the decimal point whatever the locale: fixed notation for decimal exponents
// -5..14 ("0.00001", "123.5"), otherwise "1.5E20", "2E-7".
std::string format_shortest(double value);

// "1 minute 1 second", "11 second", "2 minutes 5 seconds": the report's text
// of a time in seconds.
std::string time_text(std::int32_t seconds);

}  // namespace ardoven
