#pragma once
// A map folder on disk: what makes a folder an existing map, the hidden
// staging folder a job writes the new map into, the swap that replaces the
// old map's files with the new ones once the new map is complete, and what
// the next look at a map does with a job's remains: it completes a swap that
// a killed job left half-done, and removes an unfinished job's files.
//
// The swap is all or nothing across a crash or a power cut: every file of
// the new map is on the disk before the swap begins; the swap first writes a
// journal naming every move and removal into the staging folder, and only
// then changes the map. Whoever finds the journal later (the next job, info,
// render, the window) carries out what it names that has not happened yet.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "format/folder.h"

namespace ardoven {

// The hidden folder inside the map folder where a job writes its map
// (settings.txt, region/, level.dat) until the map is complete.
inline constexpr const char* kStagingFolderName = ".ardoven-staging";
// The swap's journal, in the staging folder.
inline constexpr const char* kSwapJournalName = "swap.journal";
// What the front ends say when a look at a map completed a swap.
inline constexpr const char* kSwapCompletedNotice =
    "Finished replacing the map that an interrupted job left half-replaced";

// A folder holds a map when it has level.dat, settings.txt or a region file
// in region/: such a folder is only rewritten after the user confirmed it.
bool map_exists(const std::filesystem::path& map_folder);

// "r.<x>.<z>.mcr" (or ".mca", the later format) with whole numbers x and z.
bool is_region_file_name(std::string_view name);

// The hidden name a file gets while it is being written
// (".<name>.<stamp>-<counter>.tmp", see folder.h).
bool is_temporary_file_name(std::string_view name);

// Names the program keeps for its own use inside a map folder; no map may
// be called so.
bool is_reserved_name(std::string_view name);

// One step of a swap, with a path relative to the map folder: a move takes
// the file of that path in the staging folder to that path in the map
// folder; a removal removes an old region file the new map has not.
struct SwapStep {
  enum class Kind { Move, Remove };
  Kind kind = Kind::Move;
  std::string path;
  bool operator==(const SwapStep&) const = default;
};

// The journal's text: a header line, one line per step, and a closing line
// with the count of steps and a CRC-32 that shows a damaged file.
std::string encode_swap_journal(const std::vector<SwapStep>& steps);
// Reads a journal. Returns "" or why it is refused: damaged, or naming
// anything but the map's own files (settings.txt, level.dat and region
// files in region/; removals of region files only).
std::string decode_swap_journal(std::string_view text, std::vector<SwapStep>& steps);

// Whether the files of the map in `map` can be replaced: the map folder and
// region/ (a real folder, or none yet) may be changed by this user, and
// settings.txt, level.dat and every .mcr region file are regular files (or
// absent) that this user may replace. Checked before a job starts and again
// before the swap's first change. Returns "" or the reason.
std::string check_map_replaceable(const Folder& map);

struct SwapResult {
  std::string error;
  // The swap had begun: the journal stays so that the next look at the map
  // completes it.
  bool journal_kept = false;
};

// Replaces the map's files with the complete map in `staging` (the map
// folder's staging folder, held open): every new region file goes into
// region/ (replacing the old one of that name), region files of the old map
// that the new map has not are removed, then settings.txt and, last,
// level.dat are replaced; the folders are flushed to the disk, and the
// staging folder is removed. Files that are not the map's (players/, data/,
// notes) are never touched.
SwapResult install_staged_map(const Folder& map, const Folder& staging);

enum class Recovery {
  Nothing,           // no staging folder
  LeftoversRemoved,  // an unfinished job's staging folder was removed
  Completed,         // an interrupted swap was completed
  Busy,              // a job is writing the map now: left alone
  Failed,            // see the message; nothing was changed
};

struct RecoveryResult {
  Recovery outcome = Recovery::Nothing;
  std::string message;  // kSwapCompletedNotice, or why it failed
};

// What the next look at a map does first, with the map's lock held: a
// staging folder with a journal is a swap to complete; one without is an
// unfinished job's, removed without following links; anything but a real
// folder in its place is refused. Never removes or replaces a file that the
// journal does not name, and is itself safe to interrupt.
RecoveryResult recover_map(const Folder& map);
// The same for front ends about to read or rewrite a map: takes the map's
// lock for the time it needs it (a map that a job is writing is left alone).
RecoveryResult recover_map_folder(const std::filesystem::path& map_folder);

// Removes the hidden temporary files that killed jobs left in the map and
// region folders. Call only while holding the map's lock.
void remove_temporary_files(const Folder& map);

}  // namespace ardoven
