// Feeds arbitrary bytes to the settings loader. Any input must end in a
// refusal or a load; a loaded file must write back and load again to the same
// settings SID. Inputs that start with "#" are a SID body that gets a header
// and a valid checksum, so that the record decoding behind the checksum is
// explored too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/loader.h"
#include "settings/report.h"
#include "settings/sid.h"

using namespace ardoven;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const VersionInfo running{"Ardoven", "Minecraft map generator", "0.8.0.0"};
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string signed_file;
  if (!bytes.empty() && bytes.front() == '#') {
    std::string_view body = bytes.substr(1);
    signed_file = std::string(kSettingsHeader) + "\r\n" + std::string(body) + "0104" + sid_crc_hex(body) + "\r\n";
    bytes = signed_file;
  }
  OpenResult opened = read_settings_text(bytes, running);
  if (!opened.ok()) return 0;
  AllSettings loaded;
  if (!apply_settings(opened.records, loaded).empty()) return 0;
  std::string report;
  try {
    report = build_settings_report(loaded, running, "fuzz");
  } catch (const SidLimitError&) {
    return 0;  // names that compress worse than in the file
  }
  OpenResult again = read_settings_text(report, running);
  if (!again.ok()) __builtin_trap();
  AllSettings reloaded;
  if (!apply_settings(again.records, reloaded).empty()) __builtin_trap();
  if (build_settings_sid(reloaded, running) != build_settings_sid(loaded, running)) __builtin_trap();
  return 0;
}
