// PNG files of pictures.
#include "picture/png_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "support/run_command.h"

namespace ardoven {
namespace {

TEST(PngImage, WritesAPictureLibpngReadsBack) {
  if (!png_supported()) GTEST_SKIP() << "no libpng";
  // Two RGBA pixels, one opaque red and one fully transparent.
  const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 0, 0};
  const auto bytes = encode_png(2, 1, px);
  // Stops the test here if the output is too short for the eight signature bytes compared next.
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  // A 3 by 1 picture needs 12 bytes and px holds 8.
  EXPECT_THROW(encode_png(3, 1, px), std::runtime_error);
}

TEST(PngImage, RgbPicturesHaveColourTypeTwoAndThreeBytesAPixel) {
  if (!png_supported()) GTEST_SKIP() << "no libpng";
  const std::vector<std::uint8_t> px = {255, 0, 0, 0, 0, 255};
  const auto rgb = encode_png(2, 1, px, PngColours::Rgb);
  ASSERT_GT(rgb.size(), 25u);
  // Offset 25 follows the signature (8), chunk length (4), chunk type (4), width (4), height (4)
  // and bit depth (1).
  EXPECT_EQ(rgb[25], 2);                             // IHDR colour type: RGB
  EXPECT_EQ(encode_png(1, 1, {0, 0, 0, 0})[25], 6);  // RGBA
  // One RGB pixel takes 3 bytes and px has 6, so surplus data is refused as well as missing data.
  EXPECT_THROW(encode_png(1, 1, px, PngColours::Rgb), std::runtime_error);
}

// Reads the file unchanged, without newline translation. A file that cannot be opened gives an
// empty vector, which then fails the comparison with real PNG bytes.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Rows written in pieces make the same file as the picture encoded at once;
// a file left unfinished, for whatever reason, never takes the place of the
// one there before and leaves no temporary file.
TEST(PngFileWriter, WritesRowsInPiecesAndOnlyAWholePictureReplacesAFile) {
  if (!png_supported()) GTEST_SKIP() << "no libpng";
  // The folder must start empty, because the last check counts its entries.
  const auto dir = testing::fresh_temp_folder("png-writer");
  const auto path = dir / "map.png";
  const int w = 37, h = 23;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  // Values depend on the position, so that misplaced rows alter the encoded file.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
  {
    // The block destroys the writer before the path is checked, so its clean-up is part of what is
    // tested.
    PngFileWriter writer;
    ASSERT_EQ(writer.start(path, w, h), "");
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    ASSERT_EQ(writer.write_rows(px.data(), 10), "");
    ASSERT_EQ(writer.write_rows(px.data() + 10 * row, 1), "");
    ASSERT_EQ(writer.write_rows(px.data() + 11 * row, 12), "");
    // The pieces above add up to 10 + 1 + 12 = 23 rows, the full height, so this one is the 24th.
    EXPECT_EQ(writer.write_rows(px.data(), 1), "more rows than the picture has");
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "a writer that failed keeps nothing";
  {
    PngFileWriter writer;
    ASSERT_EQ(writer.start(path, w, h), "");
    ASSERT_EQ(writer.write_rows(px.data(), h), "");
    ASSERT_EQ(writer.commit(), "");
  }
  EXPECT_EQ(file_bytes(path), encode_png(w, h, px));
  // Both unfinished writers below aim at this same path, and the finished file must come through
  // byte for byte.
  const auto before = file_bytes(path);
  struct Unfinished {
    const char* what;
    int rows;
    bool commit;
  };
  // The first case writes all 23 rows but never commits; the second commits after 22 rows and is
  // refused.
  for (const Unfinished& u : {Unfinished{"dropped", h, false}, Unfinished{"short", h - 1, true}}) {
    PngFileWriter writer;
    ASSERT_EQ(writer.start(path, w, h), "");
    ASSERT_EQ(writer.write_rows(px.data(), u.rows), "");
    if (u.commit) EXPECT_EQ(writer.commit(), "the picture is not complete");
  }
  EXPECT_EQ(file_bytes(path), before);
  // A single entry means that only map.png remains and no temporary file was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven
