#include "worlds/desert/preview_picture.h"

#include <cstdio>
#include <memory>

#ifdef ARDOVEN_HAVE_PNG
#include <png.h>
#endif

namespace ardoven {

#ifdef ARDOVEN_HAVE_PNG

bool preview_png_supported() { return true; }

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

std::string write_preview_png(const std::string& path, int width, int height,
                              const std::vector<std::uint32_t>& colours) {
  if (width < 1 || height < 1 || colours.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return "nothing to draw";
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot create " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "cannot start the PNG writer";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot start the PNG writer";
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by longjmp; nothing with a destructor is created
  // between here and the end of the writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int k = 0; k < height; ++k) {
    for (int i = 0; i < width; ++i) {
      const std::uint32_t c = colours[static_cast<std::size_t>(k) * static_cast<std::size_t>(width) + i];
      png_byte* px = row.data() + static_cast<std::size_t>(i) * 3;
      px[0] = static_cast<png_byte>(c);
      px[1] = static_cast<png_byte>(c >> 8);
      px[2] = static_cast<png_byte>(c >> 16);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file.release()) != 0) return "cannot write " + path;
  return {};
}

#else

bool preview_png_supported() { return false; }

std::string write_preview_png(const std::string&, int, int, const std::vector<std::uint32_t>&) {
  return "this build cannot write PNG files";
}

#endif

}  // namespace ardoven
