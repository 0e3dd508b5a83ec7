#pragma once
// McRegion file assembly: an 8 KiB header (locations, zero timestamps) and
// the compressed chunk records, each padded to whole 4 KiB sectors, in the
// order they were added, starting at sector 2. The file is built whole in
// memory and written header first, then the body.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ardoven {

inline constexpr std::size_t kRegionHeaderSize = 8192;
inline constexpr std::size_t kSectorSize = 4096;
// A location entry has one byte of sector count and three of sector offset.
inline constexpr std::uint32_t kMaxSectorsPerChunk = 255;
inline constexpr std::uint32_t kMaxSectorOffset = (1u << 24) - 1;

class RegionFileBuilder {
 public:
  RegionFileBuilder();
  // Zeroes the header, empties the body (keeping its memory), next sector 2.
  void reset();
  // Appends a chunk whose zlib stream is `compressed` at region-local (lx, lz),
  // 0..31 each: 4-byte length (stream + 1), compression type 2, the stream,
  // zero padding to the sector; the location entry points at it. Throws
  // std::out_of_range for a position outside the region and JobFailed when
  // the record would not fit the location entry (more than 255 sectors, or
  // beyond the 24-bit sector offset); the builder is then unchanged.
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
