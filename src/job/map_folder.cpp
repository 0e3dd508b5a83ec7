#include "job/map_folder.h"

#include <set>
#include <system_error>
#include <vector>

namespace ardoven {

namespace {

namespace fs = std::filesystem;

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_whole_number(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return is_digits(s);
}

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

bool holds_region_file(const fs::path& region) {
  std::error_code ec;
  fs::directory_iterator it(region, ec);
  if (ec) return false;
  for (const auto& entry : it) {
    if (is_region_file_name(entry.path().filename().string()) && entry.is_regular_file(ec)) return true;
  }
  return false;
}

// The region files of a folder by name; an unreadable folder has none.
std::set<std::string> region_files_in(const fs::path& region) {
  std::set<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(region, ec);
  if (ec) return names;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (is_region_file_name(name) && is_regular(entry.path())) names.insert(std::move(name));
  }
  return names;
}

void remove_temporaries_in(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  std::vector<fs::path> doomed;
  for (const auto& entry : it) {
    if (is_temporary_file_name(entry.path().filename().string()) && is_regular(entry.path())) {
      doomed.push_back(entry.path());
    }
  }
  for (const auto& p : doomed) fs::remove(p, ec);
}

// A file of the new map may only replace a regular file (or nothing).
std::string check_replaceable(const fs::path& target) {
  std::error_code ec;
  const auto st = fs::symlink_status(target, ec);
  if (!fs::exists(st) || fs::is_regular_file(st)) return "";
  return target.string() + " is in the way (not a regular file)";
}

std::string move_into_place(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return "Cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
  return "";
}

}  // namespace

bool map_exists(const fs::path& map_folder) {
  std::error_code ec;
  return fs::exists(map_folder / "level.dat", ec) || fs::exists(map_folder / "settings.txt", ec) ||
         holds_region_file(map_folder / "region");
}

bool is_region_file_name(std::string_view name) {
  if (name.size() < 9 || name.substr(0, 2) != "r.") return false;
  const std::string_view ext = name.substr(name.size() - 4);
  if (ext != ".mcr" && ext != ".mca") return false;
  const std::string_view middle = name.substr(2, name.size() - 6);
  const auto dot = middle.find('.');
  if (dot == std::string_view::npos) return false;
  return is_whole_number(middle.substr(0, dot)) && is_whole_number(middle.substr(dot + 1));
}

bool is_temporary_file_name(std::string_view name) {
  // ".<name>.<stamp>-<counter>.tmp"
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 8 || name.front() != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  const auto last_dot = rest.rfind('.');
  if (last_dot == std::string_view::npos || last_dot == 0) return false;
  const std::string_view stamp_counter = rest.substr(last_dot + 1);
  const auto dash = stamp_counter.find('-');
  if (dash == std::string_view::npos) return false;
  return is_digits(stamp_counter.substr(0, dash)) && is_digits(stamp_counter.substr(dash + 1));
}

void remove_leftovers(const fs::path& map_folder) {
  std::error_code ec;
  const fs::path staging = map_folder / kStagingFolderName;
  if (fs::is_directory(fs::symlink_status(staging, ec))) fs::remove_all(staging, ec);
  remove_temporaries_in(map_folder);
  remove_temporaries_in(map_folder / "region");
}

std::string install_staged_map(const fs::path& staging, const fs::path& map_folder) {
  const fs::path new_region = staging / "region";
  const fs::path region = map_folder / "region";
  const std::set<std::string> new_files = region_files_in(new_region);

  // Everything that could stop the swap half-way is found before the first change.
  std::error_code ec;
  const auto region_status = fs::symlink_status(region, ec);
  if (fs::exists(region_status) && !fs::is_directory(region_status)) {
    return region.string() + " is in the way (not a folder)";
  }
  for (const std::string& name : new_files) {
    if (std::string e = check_replaceable(region / name); !e.empty()) return e;
  }
  for (const char* name : {"settings.txt", "level.dat"}) {
    if (!is_regular(staging / name)) return "The new map has no " + std::string(name);
    if (std::string e = check_replaceable(map_folder / name); !e.empty()) return e;
  }
  fs::create_directory(region, ec);
  if (ec) return "Cannot create " + region.string() + ": " + ec.message();

  // Renames within one file system: each file is replaced whole.
  for (const std::string& name : new_files) {
    if (std::string e = move_into_place(new_region / name, region / name); !e.empty()) return e;
  }
  // Old region files of this format that the new map has not (".mca" files
  // belong to a later format and are left alone).
  for (const std::string& name : region_files_in(region)) {
    if (new_files.count(name) == 0 && name.ends_with(".mcr")) fs::remove(region / name, ec);
  }
  if (std::string e = move_into_place(staging / "settings.txt", map_folder / "settings.txt"); !e.empty()) return e;
  if (std::string e = move_into_place(staging / "level.dat", map_folder / "level.dat"); !e.empty()) return e;
  fs::remove_all(staging, ec);
  return "";
}

}  // namespace ardoven
