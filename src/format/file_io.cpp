#include "format/file_io.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace ardoven {

namespace {

std::string reason_of(int err) {
  if (err == 0) err = EIO;  // a failing call that left errno unset
  return std::generic_category().message(err);
}

// A name of the same folder that no other writer (thread or process) picks:
// a hidden "<name>.<stamp>-<counter>.tmp".
std::filesystem::path temporary_name(const std::filesystem::path& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string name = ".";
  name += path.filename().string();
  name += '.';
  name += std::to_string(stamp);
  name += '-';
  name += std::to_string(counter.fetch_add(1) + attempt);
  name += ".tmp";
  return path.parent_path() / name;
}

// Opens a new file for exclusive writing; never reuses an existing one.
std::FILE* create_temporary(const std::filesystem::path& path, std::filesystem::path& tmp, int& err) {
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    tmp = temporary_name(path, attempt);
    errno = 0;
    if (std::FILE* f = std::fopen(tmp.string().c_str(), "wbx")) return f;
    err = errno;
    if (err != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string write_file_atomically(const std::filesystem::path& path,
                                  std::initializer_list<std::span<const std::uint8_t>> parts) {
  return write_file_atomically(path, std::span<const std::span<const std::uint8_t>>(parts.begin(), parts.size()));
}

std::string write_file_atomically(const std::filesystem::path& path,
                                  std::span<const std::span<const std::uint8_t>> parts) {
  if (path.filename().empty()) return reason_of(EISDIR);
  std::filesystem::path tmp;
  int err = 0;
  std::FILE* f = create_temporary(path, tmp, err);
  if (f == nullptr) return reason_of(err);

  for (const auto& part : parts) {
    if (part.empty()) continue;
    errno = 0;
    if (std::fwrite(part.data(), 1, part.size(), f) != part.size()) {
      err = errno != 0 ? errno : EIO;
      break;
    }
  }
  // Buffered bytes reach the system only here; a full disk often shows first
  // at the flush or the close.
  if (err == 0) {
    errno = 0;
    if (std::fflush(f) != 0) err = errno != 0 ? errno : EIO;
  }
  errno = 0;
  if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;

  std::error_code ec;
  if (err == 0) {
    std::filesystem::rename(tmp, path, ec);
    if (!ec) return {};
  }
  std::error_code ignored;
  std::filesystem::remove(tmp, ignored);
  return err != 0 ? reason_of(err) : ec.message();
}

}  // namespace ardoven
