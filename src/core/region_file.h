#pragma once
// McRegion file assembly: an 8 KiB header (locations, zero timestamps) and
// the compressed chunk records, each padded to whole 4 KiB sectors, in the
// order they were added, starting at sector 2.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ardoven {

inline constexpr std::size_t kRegionHeaderSize = 8192;
inline constexpr std::size_t kSectorSize = 4096;

class RegionFileBuilder {
 public:
  RegionFileBuilder();
  // Zeroes the header, empties the body, next sector 2.
  void reset();
  // Appends a chunk whose zlib stream is `compressed` at region-local (lx, lz).
  void add_chunk(int lx, int lz, const std::uint8_t* compressed, std::size_t n);
  const std::vector<std::uint8_t>& header() const { return header_; }
  const std::vector<std::uint8_t>& body() const { return body_; }
  std::uint32_t next_sector() const { return next_sector_; }

 private:
  std::vector<std::uint8_t> header_;
  std::vector<std::uint8_t> body_;
  std::uint32_t next_sector_ = 2;
};

// "r.<x>.<z>.mcr"
std::string region_file_name(int rx, int rz);

}  // namespace ardoven
