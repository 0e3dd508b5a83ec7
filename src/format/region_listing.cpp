/*
 * Finds a map's region files by name and sets apart those that cannot be read. scan_region_folder
 * walks the region folder, puts each name through parse_region_file_name and skips those that do
 * not match; a match goes to files if it is a regular file, otherwise to problems. A failure to
 * list the folder is reported in problems as well.
 */
#include "format/region_listing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <tuple>

#include "format/file_read.h"

namespace ardoven {

namespace {

// The game's worlds end 30 million blocks out, about 60,000 regions; larger
// numbers are not region positions (and would overflow block coordinates).
constexpr int kMaxRegion = 1'000'000;

// A decimal integer with an optional leading minus, nothing else.
bool parse_int(std::string_view s, int& v) {
  if (s.empty() || s == "-") return false;
  // v may be set even when the result is false, so it counts only on true: "-0" reads as 0 but is
  // refused for its spelling.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Only the canonical spelling: "r.01.0.mcr" beside "r.1.0.mcr" would put
  // two files at one place.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= -kMaxRegion && v <= kMaxRegion &&
         std::to_string(v) == s;
}

}  // namespace

std::optional<std::pair<int, int>> parse_region_file_name(std::string_view name) {
  constexpr std::string_view prefix = "r.", suffix = ".mcr";
  // The length test also keeps prefix and suffix from sharing a dot, as they would in "r.mcr".
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // A further dot ends up in the z part, where parse_int refuses it.
  const auto dot = middle.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  int x = 0, z = 0;
  if (!parse_int(middle.substr(0, dot), x) || !parse_int(middle.substr(dot + 1), z)) return std::nullopt;
  return std::pair{x, z};
}

RegionListing scan_region_folder(const std::filesystem::path& map_folder) {
  RegionListing out;
  const auto folder = map_folder / "region";
  std::error_code ec;
  // symlink_status does not follow a link, so a broken link named region counts as present and is
  // reported below.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) return out;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    out.problems.push_back("region: cannot list the folder: " + ec.message());
    return out;
  }
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    const auto pos = parse_region_file_name(name);
    if (!pos) continue;
    std::error_code type_ec;
    // This follows links, so a link to a regular file is listed too.
    if (it->is_regular_file(type_ec)) {
      out.files.push_back({pos->first, pos->second, it->path()});
      continue;
    }
    const std::string kind = special_file_kind(it->path());
    out.problems.push_back("region/" + name + ": " +
                           (kind.empty() ? "cannot be read (a broken link?)" : kind + ", not a regular file"));
  }
  // Files found before the failure stay in the result.
  if (ec) out.problems.push_back("region: cannot list the folder: " + ec.message());
  std::sort(out.files.begin(), out.files.end(),
            [](const RegionFileRef& a, const RegionFileRef& b) { return std::tie(a.rz, a.rx) < std::tie(b.rz, b.rx); });
  return out;
}

std::vector<RegionFileRef> list_region_files(const std::filesystem::path& map_folder) {
  return scan_region_folder(map_folder).files;
}

}  // namespace ardoven
