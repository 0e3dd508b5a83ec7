/*
 * Unpacks 32-bit colours into three bytes per pixel for the PNG writer and passes failures back as
 * text.
 */
#include "worlds/desert/preview_picture.h"

#include "picture/png_image.h"

namespace ardoven {

std::string write_preview_png(const std::string& path, int width, int height,
                              const std::vector<std::uint32_t>& colours) {
  // The signs are checked first, because the casts would turn a negative size into a huge one.
  // Surplus colours are ignored.
  if (width < 1 || height < 1 || colours.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return "nothing to draw";
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const std::uint32_t c = colours[i];
    // In hex, 0x00332211 becomes the bytes 11, 22, 33.
    rgb[3 * i] = static_cast<std::uint8_t>(c);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(c >> 16);
  }
  const std::string error = write_png(path, width, height, rgb, PngColours::Rgb);
  return error.empty() ? error : "cannot write " + path + ": " + error;
}

}  // namespace ardoven
