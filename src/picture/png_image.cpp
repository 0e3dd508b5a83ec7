#include "picture/png_image.h"

#include <stdexcept>

#include "format/file_io.h"

#ifdef ARDOVEN_HAVE_PNG
#include <png.h>
#endif

namespace ardoven {

#ifdef ARDOVEN_HAVE_PNG

namespace {

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void flush(png_structp) {}

}  // namespace

bool png_supported() { return true; }

std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& pixels,
                                     PngColours colours) {
  const std::size_t channels = colours == PngColours::Rgb ? 3 : 4;
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels) {
    throw std::runtime_error("the picture has no pixels or the wrong size");
  }
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("cannot start the PNG writer");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot start the PNG writer");
  }
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the PNG writer failed");
  }
  png_set_write_fn(png, &out, append, flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colours == PngColours::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < height; ++row) {
    png_write_row(png, pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

#else

bool png_supported() { return false; }
std::vector<std::uint8_t> encode_png(int, int, const std::vector<std::uint8_t>&, PngColours) {
  throw std::runtime_error("this build cannot write PNG files (libpng was not found)");
}

#endif

std::string write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                      PngColours colours) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = encode_png(width, height, pixels, colours);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return write_file_atomically(path, {bytes});
}

}  // namespace ardoven
