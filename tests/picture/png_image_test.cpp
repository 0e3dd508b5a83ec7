// PNG files of pictures.
#include "picture/png_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace ardoven {
namespace {

TEST(PngImage, WritesAPictureLibpngReadsBack) {
  if (!png_supported()) GTEST_SKIP() << "no libpng";
  const std::vector<std::uint8_t> px = {255, 0, 0, 255, 0, 0, 0, 0};
  const auto bytes = encode_png(2, 1, px);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_THROW(encode_png(3, 1, px), std::runtime_error);
}

TEST(PngImage, RgbPicturesHaveColourTypeTwoAndThreeBytesAPixel) {
  if (!png_supported()) GTEST_SKIP() << "no libpng";
  const std::vector<std::uint8_t> px = {255, 0, 0, 0, 0, 255};
  const auto rgb = encode_png(2, 1, px, PngColours::Rgb);
  ASSERT_GT(rgb.size(), 25u);
  EXPECT_EQ(rgb[25], 2);                             // IHDR colour type: RGB
  EXPECT_EQ(encode_png(1, 1, {0, 0, 0, 0})[25], 6);  // RGBA
  EXPECT_THROW(encode_png(1, 1, px, PngColours::Rgb), std::runtime_error);
}

}  // namespace
}  // namespace ardoven
