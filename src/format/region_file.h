#pragma once
// McRegion file assembly: an 8 KiB header (locations, zero timestamps) and
// the compressed chunk records, each padded to whole 4 KiB sectors, in the
// order they were added, starting at sector 2. The file is written header
// first, then the records; a record may refer to the caller's stream rather
// than a copy, so that a region's streams are not held twice.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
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
  // Zeroes the header, forgets the records (keeping their memory), next
  // sector 2.
  void reset();
  // Appends a chunk whose zlib stream is `compressed` at region-local (lx, lz),
  // 0..31 each: 4-byte length (stream + 1), compression type 2, the stream,
  // zero padding to the sector; the location entry points at it. Throws
  // std::out_of_range for a position outside the region and MapWriteError when
  // the record would not fit the location entry (more than 255 sectors, or
  // beyond the 24-bit sector offset); the builder is then unchanged.
  void add_chunk(int lx, int lz, const std::uint8_t* compressed, std::size_t n);
  // As add_chunk, without copying the stream: the caller keeps it, unchanged,
  // until the file is written.
  void add_chunk_kept(int lx, int lz, std::span<const std::uint8_t> compressed);

  const std::vector<std::uint8_t>& header() const { return header_; }
  // The file in order: the header, then each record's length and type, its
  // stream and its padding. Valid until the next add or reset.
  std::vector<std::span<const std::uint8_t>> parts() const;
  // Bytes after the header.
  std::size_t body_size() const { return body_size_; }
  // Copies, for tests and small tools: the bytes after the header, and the
  // whole file.
  std::vector<std::uint8_t> body() const;
  std::vector<std::uint8_t> file_bytes() const;
  std::uint32_t next_sector() const { return next_sector_; }

 private:
  struct Record {
    std::array<std::uint8_t, 5> prefix;  // length and compression type
    const std::uint8_t* kept;            // the caller's stream, or null for a copy
    std::size_t copied_at;               // where a copied stream starts in copies_
    std::size_t size;
    std::size_t padding;
  };
  // Checks the position and size; returns the record's sector count.
  std::uint32_t sectors_for(int lx, int lz, std::size_t n) const;
  // Appends a record sectors_for has accepted.
  void add_record(int lx, int lz, std::uint32_t sectors, std::size_t n, const std::uint8_t* kept,
                  std::size_t copied_at);

  std::vector<std::uint8_t> header_;
  std::vector<Record> records_;
  std::vector<std::uint8_t> copies_;
  std::size_t body_size_ = 0;
  std::uint32_t next_sector_ = 2;
};

// "r.<x>.<z>.mcr"
std::string region_file_name(int rx, int rz);

}  // namespace ardoven
