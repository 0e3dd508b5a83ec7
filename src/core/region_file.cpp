/*
 * Assembles a region in memory from chunk streams that arrive already compressed. An added chunk
 * appends its padded record to the body and sets its big-endian location entry in the header, with
 * a running sector number tying the two together. A reset between regions reuses both buffers.
 */
#include "core/region_file.h"

#include <cstring>
#include <stdexcept>

#include "core/job_context.h"
#include "core/nbt_writer.h"

namespace ardoven {

namespace {
constexpr std::uint8_t kCompressionZlib = 2;
constexpr std::size_t kRecordPrefix = 5;  // length (4) and compression type (1)
constexpr std::uint32_t kFirstSector = 2;
}  // namespace

RegionFileBuilder::RegionFileBuilder() : header_(kRegionHeaderSize, 0) {}

void RegionFileBuilder::reset() {
  std::memset(header_.data(), 0, header_.size());
  body_.clear();
  next_sector_ = kFirstSector;
}

void RegionFileBuilder::add_chunk(int lx, int lz, const std::uint8_t* compressed, std::size_t n) {
  if (lx < 0 || lx > 31 || lz < 0 || lz > 31) throw std::out_of_range("chunk position outside the region");
  const std::size_t record = kRecordPrefix + n;
  // Rounds up to whole sectors: a 5000-byte stream makes a 5005-byte record and takes two.
  const std::size_t sectors = (record + kSectorSize - 1) / kSectorSize;
  // The - 1 tests the last sector the record would occupy, not the one after it.
  if (sectors > kMaxSectorsPerChunk || next_sector_ + sectors - 1 > kMaxSectorOffset) {
    throw JobFailed("a chunk record is too large for the region file (" + std::to_string(record) + " bytes)");
  }

  const std::size_t start = body_.size();
  body_.resize(start + sectors * kSectorSize);  // new elements are zero: the padding
  std::uint8_t* p = body_.data() + start;
  nbt::put_be32(p, static_cast<std::uint32_t>(n + 1));
  p[4] = kCompressionZlib;
  if (n > 0) std::memcpy(p + kRecordPrefix, compressed, n);

  const std::size_t entry = 4 * static_cast<std::size_t>(lx + 32 * lz);
  // Two sectors placed at sector 2 are stored as 0x00000202.
  nbt::put_be32(header_.data() + entry, (next_sector_ << 8) | static_cast<std::uint32_t>(sectors));
  next_sector_ += static_cast<std::uint32_t>(sectors);
}

std::string region_file_name(int rx, int rz) { return "r." + std::to_string(rx) + "." + std::to_string(rz) + ".mcr"; }

}  // namespace ardoven
