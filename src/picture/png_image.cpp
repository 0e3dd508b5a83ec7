/*
 * Encodes 8-bit RGB or RGBA rows as PNG, either into a byte vector in one call or a few rows at a
 * time into a pending file. In the second form libpng passes its output to a callback that gathers
 * it in a buffer, which goes to the file descriptor when full and once more at commit. A
 * successful start must come before write_rows, and commit after the last row; a libpng or write
 * error on the way frees the libpng structs and abandons the pending file. Builds without libpng
 * keep the same functions, which then report failure.
 */
#include "picture/png_image.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "format/file_io.h"
#include "format/folder.h"

#ifdef ARDOVEN_HAVE_PNG
#include <png.h>
#endif

namespace ardoven {

#ifdef ARDOVEN_HAVE_PNG

namespace {

// Map pictures are wide areas of few colours, which zlib's fastest level
// finds well without a filter: for a 1024 x 1024 map picture this takes
// about a fifth of the time of libpng's defaults (level 6, every filter tried
// on every row) for a file about 30% larger, and filtering each row "up"
// (the next best) costs more time for no smaller files on most maps.
constexpr int kPngLevel = 1;
constexpr int kPngFilters = PNG_FILTER_NONE;

// Call this only after the error jump and the write function are set: png_write_info already sends
// the first bytes to the callback and may fail. The level and filter must be set before the first
// row is compressed.
void set_header(png_structp png, png_infop info, int width, int height, PngColours colours) {
  png_set_compression_level(png, kPngLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kPngFilters);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colours == PngColours::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
}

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
  // The sign tests come first, so the casts see positive values, and multiplying as size_t avoids
  // int overflow. A 2 x 2 Rgba picture needs exactly 2 * 2 * 4 = 16 bytes.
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
    // Reached by longjmp from the libpng calls below. No destructor owns the two structs, so they
    // are freed by hand before the throw.
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("the PNG writer failed");
  }
  png_set_write_fn(png, &out, append, flush);
  set_header(png, info, width, height, colours);
  for (int row = 0; row < height; ++row) {
    png_write_row(png, pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct PngFileWriter::Impl {
  static constexpr std::size_t kBuffer = 1 << 18;  // bytes gathered before a write to the file

  Folder folder;
  Folder::PendingFile file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t> buffer;
  // Once set it stays set: flush_buffer writes nothing more, and failure_text reports this reason
  // instead of the general one.
  int err = 0;  // of the first failed write
  std::size_t row_bytes = 0;
  int rows_left = 0;

  ~Impl() {
    close_png();
    folder.abandon(file);
  }
  // Resetting the pointers lets fail() and the destructor both call this without a double free. A
  // null png is also how write_rows and commit know that the writer is not running.
  void close_png() {
    if (png != nullptr) png_destroy_write_struct(&png, &info);
    png = nullptr;
    info = nullptr;
  }
  // write() may take fewer bytes than asked, so the loop goes on from `done`, and a call
  // interrupted by a signal is repeated. The buffer is emptied even on failure but keeps its
  // capacity for the next rows.
  bool flush_buffer() {
    std::size_t done = 0;
    while (err == 0 && done < buffer.size()) {
      const ssize_t n = ::write(file.fd, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    buffer.clear();
    return err == 0;
  }
  // Ends the writer after a failure.
  std::string fail(const std::string& reason) {
    close_png();
    folder.abandon(file);
    return reason;
  }
  std::string failure_text() const { return err != 0 ? reason_of(err) : "the PNG writer failed"; }

  // png_error does not return: it jumps to the setjmp of whichever method is running. Each method
  // that calls libpng therefore sets its own jump point, as one left by a method that has returned
  // is no longer valid.
  static void write_out(png_structp png, png_bytep data, png_size_t n) {
    auto* self = static_cast<Impl*>(png_get_io_ptr(png));
    self->buffer.insert(self->buffer.end(), data, data + n);
    if (self->buffer.size() >= kBuffer && !self->flush_buffer()) png_error(png, "cannot write the file");
  }
  static void flush_out(png_structp) {}
};

PngFileWriter::PngFileWriter() : impl_(std::make_unique<Impl>()) {}
PngFileWriter::~PngFileWriter() = default;

std::string PngFileWriter::start(const std::filesystem::path& path, int width, int height, PngColours colours) {
  Impl& m = *impl_;
  if (width <= 0 || height <= 0) return "the picture has no pixels";
  if (path.filename().empty()) return reason_of(EISDIR);
  if (const int e = Folder::open(path.parent_path(), m.folder); e != 0) return reason_of(e);
  if (std::string e = m.folder.write_unsynced(path.filename().string(), {}, m.file); !e.empty()) return e;
  m.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (m.png != nullptr) m.info = png_create_info_struct(m.png);
  // If the first create call failed, info is still null, so this one test covers both.
  if (m.info == nullptr) return m.fail("cannot start the PNG writer");
  m.row_bytes = static_cast<std::size_t>(width) * (colours == PngColours::Rgb ? 3 : 4);
  m.rows_left = height;
  // The buffer holds at most 262143 bytes before an insert, so the extra 65536 lets a usual libpng
  // chunk pass the limit without a reallocation.
  m.buffer.reserve(Impl::kBuffer + 65536);
  if (setjmp(png_jmpbuf(m.png))) return m.fail(m.failure_text());
  png_set_write_fn(m.png, &m, Impl::write_out, Impl::flush_out);
  set_header(m.png, m.info, width, height, colours);
  return "";
}

std::string PngFileWriter::write_rows(const std::uint8_t* rows, int count) {
  Impl& m = *impl_;
  if (m.png == nullptr) return "the PNG writer is not running";
  if (count > m.rows_left) return m.fail("more rows than the picture has");
  if (setjmp(png_jmpbuf(m.png))) return m.fail(m.failure_text());
  for (int r = 0; r < count; ++r) png_write_row(m.png, rows + static_cast<std::size_t>(r) * m.row_bytes);
  m.rows_left -= count;
  return "";
}

std::string PngFileWriter::commit() {
  Impl& m = *impl_;
  if (m.png == nullptr) return "the PNG writer is not running";
  if (m.rows_left != 0) return m.fail("the picture is not complete");
  if (setjmp(png_jmpbuf(m.png))) return m.fail(m.failure_text());
  // This emits the closing chunk into the buffer. Output below kBuffer has not reached the file
  // yet, so the flush must come before finish(); a small picture is written entirely by that
  // flush.
  png_write_end(m.png, nullptr);
  m.close_png();
  if (!m.flush_buffer()) return m.fail(reason_of(m.err));
  return m.folder.finish(m.file);
}

#else

bool png_supported() { return false; }
std::vector<std::uint8_t> encode_png(int, int, const std::vector<std::uint8_t>&, PngColours) {
  throw std::runtime_error("this build cannot write PNG files (libpng was not found)");
}

struct PngFileWriter::Impl {};
PngFileWriter::PngFileWriter() : impl_(std::make_unique<Impl>()) {}
PngFileWriter::~PngFileWriter() = default;
std::string PngFileWriter::start(const std::filesystem::path&, int, int, PngColours) {
  return "this build cannot write PNG files (libpng was not found)";
}
std::string PngFileWriter::write_rows(const std::uint8_t*, int) { return "the PNG writer is not running"; }
std::string PngFileWriter::commit() { return "the PNG writer is not running"; }

#endif

std::string write_png(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& pixels,
                      PngColours colours) {
  std::vector<std::uint8_t> bytes;
  // Turns the exception into the returned reason, including the one the build without libpng
  // throws. Nothing is written to `path` unless the encoding succeeded.
  try {
    bytes = encode_png(width, height, pixels, colours);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return write_file_atomically(path, {bytes});
}

}  // namespace ardoven
