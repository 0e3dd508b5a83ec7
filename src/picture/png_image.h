#pragma once
// PNG output of RGBA pictures through libpng, written atomically.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ardoven {

// Whether this build can write PNG files.
bool png_supported();

// The PNG file of an RGBA picture (rows top to bottom) as bytes; throws
// std::runtime_error when libpng fails.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);

// Writes the picture to `path` (through a temporary name). Empty string on
// success, else the reason.
std::string write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace ardoven
