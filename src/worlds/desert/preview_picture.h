#pragma once
// Saving the desert preview picture (as the window holds it after messages
// 1344 to 1346: colours row by row, top row first) as a PNG file.
#include <cstdint>
#include <string>
#include <vector>

namespace ardoven {

// Writes the picture (through a temporary name); colours are window colour
// values (red in the low byte). Returns an error text, empty on success.
std::string write_preview_png(const std::string& path, int width, int height,
                              const std::vector<std::uint32_t>& colours);

}  // namespace ardoven
