#include "format/region_listing.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>

namespace ardoven {

namespace {

// The game's worlds end 30 million blocks out, about 60,000 regions; larger
// numbers are not region positions (and would overflow block coordinates).
constexpr int kMaxRegion = 1'000'000;

// A decimal integer with an optional leading minus, nothing else.
bool parse_int(std::string_view s, int& v) {
  if (s.empty() || s == "-") return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Only the canonical spelling: "r.01.0.mcr" beside "r.1.0.mcr" would put
  // two files at one place.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && v >= -kMaxRegion && v <= kMaxRegion &&
         std::to_string(v) == s;
}

}  // namespace

std::optional<std::pair<int, int>> parse_region_file_name(std::string_view name) {
  constexpr std::string_view prefix = "r.", suffix = ".mcr";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return std::nullopt;
  }
  const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dot = middle.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  int x = 0, z = 0;
  if (!parse_int(middle.substr(0, dot), x) || !parse_int(middle.substr(dot + 1), z)) return std::nullopt;
  return std::pair{x, z};
}

std::vector<RegionFileRef> list_region_files(const std::filesystem::path& map_folder) {
  std::vector<RegionFileRef> files;
  std::error_code ec;
  std::filesystem::directory_iterator it(map_folder / "region", ec);
  if (ec) return files;
  for (const auto& entry : it) {
    if (!entry.is_regular_file(ec)) continue;
    if (auto pos = parse_region_file_name(entry.path().filename().string())) {
      files.push_back({pos->first, pos->second, entry.path()});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const RegionFileRef& a, const RegionFileRef& b) { return std::tie(a.rz, a.rx) < std::tie(b.rz, b.rx); });
  return files;
}

std::vector<std::pair<int, int>> region_chunk_positions(const RegionFileRef& file) {
  std::vector<std::pair<int, int>> out;
  std::ifstream in(file.path, std::ios::binary);
  std::uint8_t table[4096];
  if (!in.read(reinterpret_cast<char*>(table), sizeof table)) return out;
  for (int i = 0; i < 1024; ++i) {
    if (table[4 * i] == 0 && table[4 * i + 1] == 0 && table[4 * i + 2] == 0 && table[4 * i + 3] == 0) continue;
    out.emplace_back(file.rx * 32 + i % 32, file.rz * 32 + i / 32);
  }
  return out;
}

}  // namespace ardoven
