#pragma once
// "Generate map" after validation, shared by the window and the command line:
// copy the general settings into the world type's record and the level
// settings, build the settings report and the worker, and describe the job.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/job.h"
#include "core/map_folder.h"  // map_exists(): ask before a job with overwrite_confirmed
#include "settings/records.h"

namespace ardoven {

class StructuresLibrary;

// World types whose generator exists in this build.
bool world_type_available(int world_type);

// The spawn y a job starts with before its worker reports a better one.
std::int64_t initial_spawn_y(const AllSettings& s);

// Fills the world type's record and `s.level` from `s.general` and the
// chosen folder (which ends with a path separator), as Generate does, and
// builds the job request. Returns nullopt with `error` set when the world
// type cannot be generated.
std::optional<JobRequest> prepare_job(AllSettings& s, const std::filesystem::path& folder, int threads,
                                      const StructuresLibrary* structures, std::string& error);

// folder/map name.
std::filesystem::path map_folder_of(const std::filesystem::path& folder, const std::string& map_name);

// Asked (OK / Cancel) when map_exists(map_folder_of(...)) holds; on OK the
// front end sets JobRequest::overwrite_confirmed, and the job replaces the
// old map only once the new one is complete (nothing is deleted beforehand).
inline constexpr const char* kOverwriteQuestion = "Map already exists. Are you sure you want to rewrite it?";

}  // namespace ardoven
