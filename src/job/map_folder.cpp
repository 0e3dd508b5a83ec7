/*
 * Replaces a map's files with a staged set so that an interruption can be picked up later.
 * Installing builds a list of move and remove steps, checks what could stop them, puts the list on
 * the disk as a journal in the staging folder, and only then touches the map's files. Recovery
 * reads that journal back and runs the same check and apply functions; steps already carried out
 * are skipped, so the list can be run again from the start. The journal must reach the disk before
 * the first move and may go only after the changed folders are flushed. Most helpers return an
 * error text, where empty means success.
 */
#include "job/map_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <system_error>

#include "format/compression.h"
#include "job/map_lock.h"

namespace ardoven {

namespace {

namespace fs = std::filesystem;

// Compared as exact text when a journal is read, so after a change here journals already on a disk
// are refused.
constexpr std::string_view kJournalHeader = "ardoven map swap 1";
constexpr std::string_view kRegionPrefix = "region/";
// A 1024 x 1024 map replacing another has a few thousand steps.
constexpr std::size_t kJournalLimit = std::size_t{4} << 20;
// Added only to errors that arise once a journal is on the disk, since recovery relies on it to
// finish the steps.
constexpr const char* kCompletedNextTime = "; the new map will be completed the next time the map is opened";

// Empty input is refused, which is what rejects names with a missing number such as "r..0.mcr".
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// At most one leading minus is dropped: "-12" passes, while "-" leaves nothing and "--1" leaves
// "-1", so both fail.
bool is_whole_number(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return is_digits(s);
}

bool is_old_format_region(std::string_view name) { return is_region_file_name(name) && name.ends_with(".mcr"); }

bool in_region(std::string_view path) { return path.starts_with(kRegionPrefix); }
// Step paths are relative to the map folder, but files are handled relative to an open folder:
// "region/r.0.-1.mcr" becomes "r.0.-1.mcr", and "level.dat" stays as it is.
std::string base_name(const std::string& path) { return in_region(path) ? path.substr(kRegionPrefix.size()) : path; }

// The map files a swap may name: settings.txt, level.dat and .mcr region
// files directly in region/. Nothing else (no "..", no absolute path, no
// other folder) can pass.
bool is_swap_path(std::string_view path, bool region_only) {
  // What follows the prefix must be a complete region file name, made of digits, dots and minus
  // signs around fixed letters, so a further slash cannot get through.
  if (in_region(path)) return is_old_format_region(path.substr(kRegionPrefix.size()));
  // Remove steps pass region_only, so a journal asking to remove level.dat or settings.txt is
  // refused.
  return !region_only && (path == "settings.txt" || path == "level.dat");
}

std::string crc_text(std::string_view text) {
  char buf[16];
  // Eight zero-padded hex digits plus the terminator need 9 of the 16 bytes. The padding matters
  // because the decoder compares the checksum as text.
  std::snprintf(buf, sizeof buf, "%08x",
                static_cast<unsigned>(crc32_of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  return buf;
}

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  // Only a view: the string must outlive it and stay unchanged.
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A name the new map's file will replace (or an old region file the swap
// removes): a regular file or nothing, that this user may replace.
std::string check_target(const Folder& folder, const struct stat& folder_st, const std::string& name) {
  struct stat st {};
  if (const int err = folder.stat_of(name, st); err != 0) {
    // A name that does not exist yet has nothing to replace, so it passes.
    if (err == ENOENT) return "";
    return "Cannot look at " + folder.path_of(name) + ": " + reason_of(err);
  }
  if (!S_ISREG(st.st_mode)) {
    return folder.path_of(name) +
           " is a link, folder or special file, which a file of the new map never replaces; remove it or choose "
           "another map name";
  }
  // In a folder with the sticky bit only the owners replace a file.
  const uid_t me = ::geteuid();
  if ((folder_st.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && folder_st.st_uid != me) {
    return folder.path_of(name) + " belongs to another user, and its folder lets only owners replace files";
  }
  return "";
}

std::string check_writable(const Folder& folder) {
  if (const int err = folder.check_writable(); err != 0) {
    return "The folder " + folder.path().string() + " cannot be changed by this user: " + reason_of(err);
  }
  return "";
}

// Opens `name` in `parent` when it exists; anything but a real folder there
// is refused.
std::string open_folder_if_any(const Folder& parent, const std::string& name, Folder& out) {
  int err = 0;
  const EntryKind kind = parent.kind_of(name, &err);
  if (err != 0) return "Cannot look at " + parent.path_of(name) + ": " + reason_of(err);
  // A missing folder is no error, but `out` stays unopened; callers have to ask is_open() before
  // using it.
  if (kind == EntryKind::Missing) return "";
  if (kind != EntryKind::Folder) return parent.path_of(name) + " is not a folder (a link or a file is in its place)";
  if (const int e = parent.open_child(name, out); e != 0) {
    return "Cannot open " + parent.path_of(name) + ": " + reason_of(e);
  }
  return "";
}

// The folders a swap works in, each held open.
struct SwapFolders {
  // Held by reference, so both folders must outlive this struct.
  const Folder& map;
  const Folder& staging;
  Folder map_region;      // open when it exists
  Folder staging_region;  // open when it exists

  // Has to run before source_of() and target_of() are of use, as those hand out the region folders
  // opened here. Either one may still be closed afterwards if its folder does not exist.
  std::string open() {
    if (std::string e = open_folder_if_any(staging, "region", staging_region); !e.empty()) return e;
    return open_folder_if_any(map, "region", map_region);
  }
  const Folder& source_of(const std::string& path) const { return in_region(path) ? staging_region : staging; }
  const Folder& target_of(const std::string& path) const { return in_region(path) ? map_region : map; }
};

std::string check_same_file_system(const Folder& a, const Folder& b) {
  struct stat sa {
  }, sb{};
  // Compares device numbers. If either folder cannot be examined, no difference is reported and
  // the later steps bring up their own errors.
  if (a.stat_self(sa) != 0 || b.stat_self(sb) != 0 || sa.st_dev == sb.st_dev) return "";
  return a.path().string() + " and " + b.path().string() + " are on different file systems";
}

// Everything that could stop the swap half-way and can be known beforehand,
// checked before its first change: then the map's region folder is made if
// it has none.
std::string prepare_swap(SwapFolders& f, const std::vector<SwapStep>& steps) {
  // Runs for a fresh swap and for a resumed one, so files that have already left the staging
  // folder must not count as errors below.
  if (std::string e = check_map_replaceable(f.map); !e.empty()) return e;
  bool region_moves = false;
  for (const SwapStep& step : steps) {
    if (step.kind != SwapStep::Kind::Move) continue;
    const Folder& from = f.source_of(step.path);
    if (!from.is_open()) continue;  // no staged region folder: nothing left to move from it
    const std::string name = base_name(step.path);
    const EntryKind kind = from.kind_of(name);
    if (kind == EntryKind::Missing) continue;  // moved already
    if (kind != EntryKind::File) return from.path_of(name) + " is not a regular file";
    // Set only when a region file is still waiting in staging, which also means the staged region
    // folder is open.
    region_moves |= in_region(step.path);
  }
  if (std::string e = check_same_file_system(f.staging, f.map); !e.empty()) return e;
  // A map always has its region folder, even a map of previews only.
  if (!f.map_region.is_open()) {
    // An existing entry is accepted here because the open that follows refuses anything but a real
    // folder.
    if (const int err = f.map.make_child("region"); err != 0 && err != EEXIST) {
      return "Cannot create " + f.map.path_of("region") + ": " + reason_of(err);
    }
    if (std::string e = open_folder_if_any(f.map, "region", f.map_region); !e.empty()) return e;
  }
  // The region folders are compared separately from their parents, since either may itself be a
  // mount point on another file system.
  if (region_moves) return check_same_file_system(f.staging_region, f.map_region);
  return "";
}

// Carries out every step that has not happened yet, in order, then flushes
// the folders that received the moves to the disk.
std::string apply_swap(SwapFolders& f, const std::vector<SwapStep>& steps) {
  for (const SwapStep& step : steps) {
    const std::string name = base_name(step.path);
    if (step.kind == SwapStep::Kind::Move) {
      const Folder& from = f.source_of(step.path);
      const Folder& to = f.target_of(step.path);
      // A source that is gone was moved by an earlier run. With five steps of which two moves were
      // done, a second run passes over those two and goes on with the third.
      if (!from.is_open() || from.kind_of(name) == EntryKind::Missing) continue;
      if (const int err = from.move(name, to, name); err != 0) {
        return "Cannot move " + from.path_of(name) + " to " + to.path_of(name) + ": " + reason_of(err);
      }
    } else if (f.map_region.is_open()) {
      // A file that is already absent counts as removed, for the same reason that a missing source
      // is skipped above.
      if (const int err = f.map_region.remove_file(name); err != 0 && err != ENOENT) {
        return "Cannot remove " + f.map_region.path_of(name) + ": " + reason_of(err);
      }
    }
  }
  // The moves and removals must be on the disk before the caller deletes the journal; otherwise a
  // power loss could undo some of them with no record left to repeat them.
  for (const Folder* folder : std::initializer_list<const Folder*>{&f.map_region, &f.map}) {
    if (!folder->is_open()) continue;
    if (const int err = folder->sync(); err != 0) {
      return "Cannot flush the folder " + folder->path().string() + " to the disk: " + reason_of(err);
    }
  }
  return "";
}

// The swap is complete and on the disk: the journal and the staging folder
// go. An error here leaves nothing that the next look would not finish.
void finish_swap(const Folder& map, const Folder& staging) {
  // The journal goes first: if the tree removal is then cut short, recover_map finds a staging
  // folder without a journal and clears it as leftovers.
  staging.remove_file(kSwapJournalName);
  map.remove_tree(kStagingFolderName);
}

void remove_temporaries_in(const Folder& folder) {
  std::vector<std::string> names;
  // Cleaning up is best effort: a folder that cannot be listed is left as it is, and failed
  // removals are not reported.
  if (folder.entries(names) != 0) return;
  for (const std::string& name : names) {
    if (is_temporary_file_name(name) && folder.kind_of(name) == EntryKind::File) folder.remove_file(name);
  }
}

RecoveryResult failed(std::string message) { return {Recovery::Failed, std::move(message)}; }

}  // namespace

bool map_exists(const fs::path& map_folder) {
  std::error_code ec;
  // Either file is enough on its own; the region folder is searched only when both are absent.
  if (fs::exists(map_folder / "level.dat", ec) || fs::exists(map_folder / "settings.txt", ec)) return true;
  fs::directory_iterator it(map_folder / "region", ec);
  // A missing or unreadable region folder ends up here and counts as holding no map.
  if (ec) return false;
  for (const auto& entry : it) {
    if (is_region_file_name(entry.path().filename().string()) && entry.is_regular_file(ec)) return true;
  }
  return false;
}

bool is_region_file_name(std::string_view name) {
  // Nine characters is the shortest valid name, "r.0.0.mcr"; the check also keeps the substr calls
  // below in range.
  if (name.size() < 9 || name.substr(0, 2) != "r.") return false;
  const std::string_view ext = name.substr(name.size() - 4);
  if (ext != ".mcr" && ext != ".mca") return false;
  // Cuts off "r." and the four-character extension: "r.-1.12.mcr" has 11 characters, so 5 are
  // taken from position 2, giving "-1.12", which splits into "-1" and "12".
  const std::string_view middle = name.substr(2, name.size() - 6);
  const auto dot = middle.find('.');
  if (dot == std::string_view::npos) return false;
  // The split is at the first dot, so a third number, as in "1.2.3", leaves "2.3" for the second
  // part and fails.
  return is_whole_number(middle.substr(0, dot)) && is_whole_number(middle.substr(dot + 1));
}

bool is_temporary_file_name(std::string_view name) {
  // ".<name>.<stamp>-<counter>.tmp"
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 8 || name.front() != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  // Searched from the end because the name itself may contain dots: ".level.dat.17-3.tmp" leaves
  // "level.dat.17-3", whose last dot separates "17-3". A dot at position 0 would mean an empty
  // name.
  const auto last_dot = rest.rfind('.');
  if (last_dot == std::string_view::npos || last_dot == 0) return false;
  const std::string_view stamp_counter = rest.substr(last_dot + 1);
  const auto dash = stamp_counter.find('-');
  if (dash == std::string_view::npos) return false;
  // A second dash lands in the counter part and makes it fail, so "1-2-3" is refused.
  return is_digits(stamp_counter.substr(0, dash)) && is_digits(stamp_counter.substr(dash + 1));
}

bool is_reserved_name(std::string_view name) { return name == kStagingFolderName; }

// Writes the header, one "move <path>" or "remove <path>" line per step, and a closing "end
// <count> <checksum>" line. Any change to this layout must be matched in decode_swap_journal.
std::string encode_swap_journal(const std::vector<SwapStep>& steps) {
  std::string text(kJournalHeader);
  text += '\n';
  for (const SwapStep& step : steps) {
    text += step.kind == SwapStep::Kind::Move ? "move " : "remove ";
    text += step.path;
    text += '\n';
  }
  // Taken before the closing line is added, so it covers the header and all steps with their
  // newlines; the decoder computes it over the same bytes.
  const std::string crc = crc_text(text);
  text += "end " + std::to_string(steps.size()) + " " + crc + "\n";
  return text;
}

// Returns a phrase that continues a sentence about the journal, or nothing on success. `steps` is
// filled only after every check has passed, so a damaged journal never yields a partial list.
std::string decode_swap_journal(std::string_view text, std::vector<SwapStep>& steps) {
  steps.clear();
  if (text.empty() || text.back() != '\n') return "is incomplete";
  // Starts before the final newline to find the one that ends the last step. For "A\nend 0 x\n",
  // 10 characters, it finds position 1: the body is "A\n" and the closing line the 7 characters
  // "end 0 x".
  const auto end_line = text.rfind('\n', text.size() - 2);
  if (end_line == std::string_view::npos) return "is incomplete";
  const std::string_view body = text.substr(0, end_line + 1);
  const std::string_view closing = text.substr(end_line + 1, text.size() - end_line - 2);
  if (!body.starts_with(std::string(kJournalHeader) + "\n")) return "is not a journal of this program";
  std::vector<SwapStep> read;
  std::set<std::string> named;
  std::string_view rest = body.substr(kJournalHeader.size() + 1);
  while (!rest.empty()) {
    // The body ends with a newline, so one is found for as long as anything is left.
    const auto nl = rest.find('\n');
    const std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    SwapStep step;
    std::string_view path;
    // The kind is not set here: this branch relies on a new SwapStep being a Move.
    if (line.starts_with("move ")) {
      path = line.substr(5);
    } else if (line.starts_with("remove ")) {
      step.kind = SwapStep::Kind::Remove;
      path = line.substr(7);
    } else {
      return "is damaged (a line that is no step)";
    }
    if (!is_swap_path(path, step.kind == SwapStep::Kind::Remove)) {
      return "names \"" + std::string(path) + "\", which is not a file of the map that a swap replaces";
    }
    step.path = std::string(path);
    // Refuses a repeat across both kinds, so no path can be moved in and then removed again by a
    // later step.
    if (!named.insert(step.path).second) return "names " + step.path + " twice";
    read.push_back(std::move(step));
  }
  // Count and checksum are compared as one exact text, so missing steps, altered bytes or a
  // differently written number all fail.
  if (closing != "end " + std::to_string(read.size()) + " " + crc_text(body)) return "is damaged";
  steps = std::move(read);
  return "";
}

// Only looks and changes nothing. prepare_swap calls it before every run of the steps, including
// resumed ones.
std::string check_map_replaceable(const Folder& map) {
  if (std::string e = check_writable(map); !e.empty()) return e;
  struct stat map_st {};
  if (const int err = map.stat_self(map_st); err != 0) return "Cannot look at " + map.path().string();
  for (const char* name : {"settings.txt", "level.dat"}) {
    if (std::string e = check_target(map, map_st, name); !e.empty()) return e;
  }
  Folder region;
  if (std::string e = open_folder_if_any(map, "region", region); !e.empty()) return e;
  // A map without a region folder is acceptable; prepare_swap creates the folder later.
  if (!region.is_open()) return "";
  if (std::string e = check_writable(region); !e.empty()) return e;
  struct stat region_st {};
  std::vector<std::string> names;
  if (const int err = region.stat_self(region_st); err != 0) return "Cannot look at " + region.path().string();
  if (const int err = region.entries(names); err != 0) {
    return "Cannot read the folder " + region.path().string() + ": " + reason_of(err);
  }
  for (const std::string& name : names) {
    if (!is_old_format_region(name)) continue;
    if (std::string e = check_target(region, region_st, name); !e.empty()) return e;
  }
  return "";
}

// The second value of the result is true when the steps had begun and the journal remains to
// complete them; the errors returned earlier come before any file of the map is moved or removed.
SwapResult install_staged_map(const Folder& map, const Folder& staging) {
  SwapFolders f{map, staging, {}, {}};
  if (std::string e = f.open(); !e.empty()) return {e};
  if (!f.staging_region.is_open()) return {"The new map has no region folder"};
  std::vector<std::string> names;
  if (const int err = f.staging_region.entries(names); err != 0) {
    return {"Cannot read the folder " + f.staging_region.path().string() + ": " + reason_of(err)};
  }
  // A set gives the steps a sorted order and a quick lookup when the old files are compared below.
  std::set<std::string> new_files;
  for (const std::string& name : names) {
    if (is_region_file_name(name) && f.staging_region.kind_of(name) == EntryKind::File) new_files.insert(name);
  }
  for (const char* name : {"settings.txt", "level.dat"}) {
    if (staging.kind_of(name) != EntryKind::File) return {"The new map has no " + std::string(name)};
  }

  std::vector<SwapStep> steps;
  for (const std::string& name : new_files) steps.push_back({SwapStep::Kind::Move, std::string(kRegionPrefix) + name});
  // Old region files of this format that the new map has not (".mca" files
  // belong to a later format and are left alone).
  if (f.map_region.is_open()) {
    std::vector<std::string> old;
    f.map_region.entries(old);
    std::set<std::string> sorted(old.begin(), old.end());
    for (const std::string& name : sorted) {
      // With r.0.0.mcr staged and r.0.0.mcr and r.1.0.mcr in the map, the first is simply replaced
      // by its move and only r.1.0.mcr gets a remove step.
      if (is_old_format_region(name) && new_files.count(name) == 0 && f.map_region.kind_of(name) == EntryKind::File) {
        steps.push_back({SwapStep::Kind::Remove, std::string(kRegionPrefix) + name});
      }
    }
  }
  // These two come last because steps run in list order: level.dat arrives only once all region
  // changes and settings.txt are done.
  steps.push_back({SwapStep::Kind::Move, "settings.txt"});
  steps.push_back({SwapStep::Kind::Move, "level.dat"});

  if (std::string e = prepare_swap(f, steps); !e.empty()) return {e};
  // The staged files were flushed as they were written; their names must be
  // on the disk too before the journal can promise them.
  for (const Folder* folder : std::initializer_list<const Folder*>{&f.staging_region, &staging}) {
    if (const int err = folder->sync(); err != 0) {
      return {"Cannot flush the folder " + folder->path().string() + " to the disk: " + reason_of(err)};
    }
  }
  const std::string journal = encode_swap_journal(steps);
  // A view into `journal`, passed on as a list of one part; both must live until write_file
  // returns.
  const std::span<const std::uint8_t> part = bytes_of(journal);
  if (std::string e = staging.write_file(kSwapJournalName, {&part, 1}); !e.empty()) {
    return {"Cannot write " + staging.path_of(kSwapJournalName) + ": " + e};
  }
  // Makes the journal's own name durable. Without this flush, a power loss could keep some moves
  // but lose the list needed to finish them.
  if (const int err = staging.sync(); err != 0) {
    return {"Cannot flush the folder " + staging.path().string() + " to the disk: " + reason_of(err)};
  }
  // From here on the swap is completed, now or at the next look at the map.
  if (std::string e = apply_swap(f, steps); !e.empty()) return {e + kCompletedNextTime, true};
  // Reached only when every step succeeded and the folders were flushed; after a failure the
  // journal and staging folder must stay for recover_map.
  finish_swap(map, staging);
  return {};
}

// Takes no lock itself; recover_map_folder holds one around the call. What it does depends on the
// staging folder: none means nothing to do, one without a journal is deleted, one with a valid
// journal is completed, and one with an unreadable or damaged journal is reported and kept.
RecoveryResult recover_map(const Folder& map) {
  int err = 0;
  const EntryKind kind = map.kind_of(kStagingFolderName, &err);
  if (err != 0) return failed("Cannot look at " + map.path_of(kStagingFolderName) + ": " + reason_of(err));
  if (kind == EntryKind::Missing) return {};
  if (kind != EntryKind::Folder) {
    return failed(map.path_of(kStagingFolderName) +
                  " is not a folder this program made (a link or a file is in its place); nothing was changed: "
                  "remove it and try again");
  }
  Folder staging;
  if (const int e = map.open_child(kStagingFolderName, staging); e != 0) {
    return failed("Cannot open " + map.path_of(kStagingFolderName) + ": " + reason_of(e));
  }
  // The journal tells an abandoned job from a started swap, because install_staged_map writes it
  // before the first step.
  if (staging.kind_of(kSwapJournalName) == EntryKind::Missing) {
    // A job that never reached its swap: nothing of it is in the map.
    map.remove_tree(kStagingFolderName);
    return {Recovery::LeftoversRemoved, ""};
  }

  const std::string half = "An interrupted job left the map " + map.path().string() + " half-replaced, and ";
  std::string text;
  std::vector<SwapStep> steps;
  std::string why;
  // Reading is bounded by the limit of 4 << 20, or 4194304 bytes. The read error and the decoder's
  // answer are both phrased to follow the journal's path in the message below.
  if (const int e = staging.read_file(kSwapJournalName, text, kJournalLimit); e != 0) {
    why = "cannot be read: " + reason_of(e);
  } else {
    why = decode_swap_journal(text, steps);
  }
  if (!why.empty()) {
    return failed(half + "its journal " + staging.path_of(kSwapJournalName) + " " + why +
                  ". Nothing was changed; remove " + staging.path().string() + " to keep the map as it is");
  }
  SwapFolders f{map, staging, {}, {}};
  std::string e = f.open();
  // The checks are repeated because permissions or files may have changed since the interruption.
  if (e.empty()) e = prepare_swap(f, steps);
  if (!e.empty()) {
    return failed(half + "the replacement cannot be completed: " + e +
                  ". Nothing was changed; the next look at the map tries again");
  }
  if (e = apply_swap(f, steps); !e.empty()) return failed(half + "the replacement stopped: " + e + kCompletedNextTime);
  finish_swap(map, staging);
  return {Recovery::Completed, kSwapCompletedNotice};
}

RecoveryResult recover_map_folder(const fs::path& map_folder) {
  std::error_code ec;
  // A cheap look without the lock, so maps with no staging folder return at once. symlink_status
  // does not follow links, so even a dangling link in that place counts as present and is then
  // refused by recover_map.
  if (!fs::exists(fs::symlink_status(map_folder / kStagingFolderName, ec))) return {};
  MapLock lock;
  if (std::string e = lock.acquire(map_folder); !e.empty()) {
    // Another holder of the lock is not a failure, so it gets its own result without a message.
    if (lock.busy()) return {Recovery::Busy, ""};
    return failed(e);
  }
  // Looks at the staging folder afresh, since it may have changed before the lock was taken.
  return recover_map(lock.folder());
}

// Covers the map folder and its region folder, without going deeper. Names alone cannot show
// whether a temporary file is still being written, so no job may be writing to the map during this
// call.
void remove_temporary_files(const Folder& map) {
  remove_temporaries_in(map);
  Folder region;
  // The kind is checked first so that a link named "region" is not followed into another folder.
  if (map.kind_of("region") == EntryKind::Folder && map.open_child("region", region) == 0) {
    remove_temporaries_in(region);
  }
}

}  // namespace ardoven
