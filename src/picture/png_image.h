#pragma once
// PNG files of RGB and RGBA pictures through libpng, written through a
// temporary name like every other file the program writes.
#include <cstdint>
#include <filesystem>
#include <memory>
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

// A PNG file written a few rows at a time as they are made, so that the
// encoding overlaps the making and the whole picture is never held. The
// bytes go to a temporary file beside `path`; commit() renames it into
// place once every row is written. A writer dropped before that removes its
// temporary file, and an earlier file at `path` stays as it was.
class PngFileWriter {
 public:
  PngFileWriter();
  ~PngFileWriter();
  PngFileWriter(const PngFileWriter&) = delete;
  PngFileWriter& operator=(const PngFileWriter&) = delete;

  // Each returns "" or the reason it failed; after a failure the writer
  // does nothing more and its temporary file is gone.
  std::string start(const std::filesystem::path& path, int width, int height, PngColours colours = PngColours::Rgba);
  // `count` rows, each width x channels bytes, one after the other.
  std::string write_rows(const std::uint8_t* rows, int count);
  // Flushes the file to the disk and renames it to `path`; "the picture is
  // not complete" when fewer rows than its height were written.
  std::string commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ardoven
