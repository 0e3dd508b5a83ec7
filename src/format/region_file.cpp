/*
 * Collects compressed chunk streams and lays them out as one region file. Both add methods let
 * sectors_for accept the position and size before add_record appends the record, sets its location
 * entry in header_ and advances next_sector_. The pieces stay separate until parts lists them as
 * spans in file order; file_bytes joins that list into one buffer, and body is the same without
 * the header.
 */
#include "format/region_file.h"

#include <cstring>
#include <stdexcept>

#include "format/map_write_error.h"
#include "format/nbt_writer.h"

namespace ardoven {

namespace {
constexpr std::uint8_t kCompressionZlib = 2;
constexpr std::size_t kRecordPrefix = 5;  // length (4) and compression type (1)
constexpr std::uint32_t kFirstSector = 2;
}  // namespace

RegionFileBuilder::RegionFileBuilder() : header_(kRegionHeaderSize, 0) {}

void RegionFileBuilder::reset() {
  std::memset(header_.data(), 0, header_.size());
  records_.clear();
  copies_.clear();
  body_size_ = 0;
  next_sector_ = kFirstSector;
}

std::uint32_t RegionFileBuilder::sectors_for(int lx, int lz, std::size_t n) const {
  if (lx < 0 || lx > 31 || lz < 0 || lz > 31) throw std::out_of_range("chunk position outside the region");
  const std::size_t record = kRecordPrefix + n;
  // Rounds up: a stream of 4091 bytes makes a record of 4096 and takes 1 sector, one of 4092 takes
  // 2.
  const std::size_t sectors = (record + kSectorSize - 1) / kSectorSize;
  if (sectors > kMaxSectorsPerChunk || next_sector_ + sectors - 1 > kMaxSectorOffset) {
    throw MapWriteError("a chunk record is too large for the region file (" + std::to_string(record) + " bytes)");
  }
  return static_cast<std::uint32_t>(sectors);
}

void RegionFileBuilder::add_chunk(int lx, int lz, const std::uint8_t* compressed, std::size_t n) {
  const std::uint32_t sectors = sectors_for(lx, lz, n);  // refuses before anything is copied
  // An offset rather than a pointer is kept, because a later insert may move the contents of
  // copies_.
  const std::size_t at = copies_.size();
  copies_.insert(copies_.end(), compressed, compressed + n);
  add_record(lx, lz, sectors, n, nullptr, at);
}

void RegionFileBuilder::add_chunk_kept(int lx, int lz, std::span<const std::uint8_t> compressed) {
  add_record(lx, lz, sectors_for(lx, lz, compressed.size()), compressed.size(), compressed.data(), 0);
}

void RegionFileBuilder::add_record(int lx, int lz, std::uint32_t sectors, std::size_t n, const std::uint8_t* kept,
                                   std::size_t copied_at) {
  Record r{};
  nbt::put_be32(r.prefix.data(), static_cast<std::uint32_t>(n + 1));
  r.prefix[4] = kCompressionZlib;
  r.kept = kept;
  r.copied_at = copied_at;
  r.size = n;
  // For n = 5000 in 2 sectors this is 8192 - 5 - 5000 = 3187 bytes.
  r.padding = sectors * kSectorSize - kRecordPrefix - n;
  records_.push_back(r);
  body_size_ += sectors * kSectorSize;

  // Chunk (1, 2) has index 65, so its entry starts at byte 260. Adding a position again overwrites
  // the entry, while the earlier record stays in the file.
  const std::size_t entry = 4 * static_cast<std::size_t>(lx + 32 * lz);
  nbt::put_be32(header_.data() + entry, (next_sector_ << 8) | sectors);
  next_sector_ += sectors;
}

std::vector<std::span<const std::uint8_t>> RegionFileBuilder::parts() const {
  static constexpr std::array<std::uint8_t, kSectorSize> kZeros{};
  std::vector<std::span<const std::uint8_t>> out;
  out.reserve(1 + 3 * records_.size());
  out.emplace_back(header_);
  for (const Record& r : records_) {
    // This span points into records_, so r has to be a reference; the prefix of a copy would be
    // gone after the loop step.
    out.emplace_back(r.prefix);
    out.emplace_back(r.kept != nullptr ? r.kept : copies_.data() + r.copied_at, r.size);
    // Padding is less than one sector, so a single sector of zeros is enough for any record.
    out.emplace_back(kZeros.data(), r.padding);
  }
  return out;
}

std::vector<std::uint8_t> RegionFileBuilder::file_bytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(header_.size() + body_size_);
  for (const auto part : parts()) out.insert(out.end(), part.begin(), part.end());
  return out;
}

std::vector<std::uint8_t> RegionFileBuilder::body() const {
  std::vector<std::uint8_t> out = file_bytes();
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(header_.size()));
  return out;
}

std::string region_file_name(int rx, int rz) { return "r." + std::to_string(rx) + "." + std::to_string(rz) + ".mcr"; }

}  // namespace ardoven
