#pragma once
// PNG files of RGB and RGBA pictures through libpng, written through a
// temporary name like every other file the program writes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ardoven {

// The channels of each pixel, in this order, one byte each.
enum class PngColours { Rgb, Rgba };

// Whether this build can write PNG files.
bool png_supported();

// The PNG file of a picture (rows top to bottom, `colours` bytes a pixel) as
// bytes; throws std::runtime_error when libpng fails.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& pixels,
                                     PngColours colours = PngColours::Rgba);

// Writes the picture to `path` (through a temporary name). Empty string on
// success, else the reason.
std::string write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                      PngColours colours = PngColours::Rgba);

}  // namespace ardoven
