#pragma once
#include <filesystem>

namespace ardoven {

// Full path of the running program (empty when the system cannot tell).
std::filesystem::path program_path();
// The folder that holds the running program.
std::filesystem::path program_folder();

}  // namespace ardoven
