/*
 * Gets chunk data out of region files in three steps: check the location table, cut out a record,
 * inflate it. check_region_header sorts the entries into usable chunks and faults, so a bad entry
 * costs only its own chunk, while a bad record throws MapReadError. Records come either from a
 * whole file in memory (RegionReader) or from one read per chunk (RegionRecordReader), and both
 * pass through record_in. The entries given to them should come from a checked header of the same
 * file, since the sector arithmetic relies on those checks.
 */
#include "format/region_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "format/file_read.h"
#include "format/region_file.h"

namespace ardoven {

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  // Widened to 32 bits before the shift, as a byte of 0x80 or more shifted by 24 would not fit an
  // int.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string position_text(int lx, int lz) {
  std::string text = "(";
  text += std::to_string(lx);
  text += ", ";
  text += std::to_string(lz);
  text += ')';
  return text;
}

// The record header: 4 bytes of length and 1 of compression type.
constexpr std::size_t kRecordHeader = 5;

}  // namespace

RegionHeader check_region_header(std::span<const std::uint8_t> header, std::uint64_t file_size,
                                 const std::string& label) {
  // Half a header is enough here: the 1024 location entries fill the first 4096 bytes, and the
  // timestamps behind them are not read.
  if (file_size < kRegionHeaderSize || header.size() < kRegionHeaderSize / 2) {
    throw MapReadError(label + ": the file is " + std::to_string(file_size) +
                       " bytes long, shorter than its 8192-byte header");
  }
  RegionHeader out;
  // The last sector may be cut short by other writers; it still counts.
  const std::uint64_t file_sectors = (file_size + kSectorSize - 1) / kSectorSize;
  std::vector<RegionChunkEntry> listed;
  // Indexed by lz * 32 + lx, like the location table; an empty text means no fault so far.
  std::vector<std::string> fault_of(1024);
  for (int i = 0; i < 1024; ++i) {
    const std::uint32_t entry = be32(header.data() + 4 * i);
    // A zero entry means the chunk is absent, which is no fault.
    if (entry == 0) continue;
    // Entry 65 holding 0x201 is chunk (1, 2) with 1 sector starting at sector 2.
    RegionChunkEntry c{i % 32, i / 32, entry >> 8, entry & 0xFF};
    std::string& fault = fault_of[static_cast<std::size_t>(i)];
    if (c.count == 0) {
      fault = "its location entry has a sector count of 0";
    } else if (c.sector < 2) {
      fault = "its location entry points into the header (sector " + std::to_string(c.sector) + ")";
    } else if (std::uint64_t{c.sector} + c.count > file_sectors) {
      // A file of 20000 bytes counts as 5 sectors, so an entry with 2 sectors from sector 4 needs
      // 6 and is refused.
      fault = "its sectors " + std::to_string(c.sector) + ".." + std::to_string(c.sector + c.count - 1) +
              " lie past the end of the file (" + std::to_string(file_sectors) + " sectors)";
    }
    listed.push_back(c);
  }
  // Two chunks sharing a sector would both be read from the same bytes, and
  // which of them the bytes belong to cannot be told: both are left out.
  std::vector<const RegionChunkEntry*> by_sector;
  // by_sector points into listed, which must not grow from here on. Entries already at fault are
  // left out, so they cannot spoil a good neighbour.
  for (const auto& c : listed)
    if (fault_of[static_cast<std::size_t>(c.lz * 32 + c.lx)].empty()) by_sector.push_back(&c);
  std::stable_sort(by_sector.begin(), by_sector.end(),
                   [](const RegionChunkEntry* a, const RegionChunkEntry* b) { return a->sector < b->sector; });
  const RegionChunkEntry* reach = nullptr;  // the entry reaching furthest so far
  for (const RegionChunkEntry* b : by_sector) {
    // Comparing with the previous entry would not do: if one chunk holds sectors 2..11 and another
    // sector 3, a third at sector 8 overlaps the first, not the second.
    if (reach != nullptr && b->sector < reach->sector + reach->count) {
      const std::string at = " overlap at sector " + std::to_string(b->sector);
      for (const auto& [one, other] : {std::pair{reach, b}, std::pair{b, reach}}) {
        std::string& fault = fault_of[static_cast<std::size_t>(one->lz * 32 + one->lx)];
        // Each chunk keeps the first overlap found for it.
        if (fault.empty()) fault = "its sectors and those of chunk " + position_text(other->lx, other->lz) + at;
      }
    }
    if (reach == nullptr || b->sector + b->count > reach->sector + reach->count) reach = b;
  }
  for (const auto& c : listed) {
    const std::string& fault = fault_of[static_cast<std::size_t>(c.lz * 32 + c.lx)];
    if (fault.empty()) {
      out.chunks.push_back(c);
    } else {
      out.faults.push_back({c.lx, c.lz, label + ", chunk " + position_text(c.lx, c.lz) + ": " + fault});
    }
  }
  return out;
}

RegionHeader read_region_header(const std::filesystem::path& path) {
  std::uint64_t size = 0;
  const auto header = read_regular_file(path, path.filename().string(), &size, kRegionHeaderSize);
  return check_region_header(header, size, path.filename().string());
}

// header_ is built from the members, not from the moved-from parameters, so bytes_ and label_ must
// be declared before it in the class.
RegionReader::RegionReader(std::vector<std::uint8_t> bytes, std::string label)
    : bytes_(std::move(bytes)), label_(std::move(label)), header_(check_region_header(bytes_, bytes_.size(), label_)) {}

RegionReader RegionReader::open(const std::filesystem::path& path) {
  const std::string label = path.filename().string();
  return RegionReader(read_regular_file(path, label), label);
}

namespace {

// Checks the record at the start of `room`, the entry's sectors as far as
// the file holds them.
ChunkRecord record_in(std::span<const std::uint8_t> room, const RegionChunkEntry& e, const std::string& label) {
  const std::string where = label + ", chunk " + position_text(e.lx, e.lz) + ": ";
  if (room.size() < kRecordHeader) throw MapReadError(where + "the record is cut off before its header ends");
  const std::uint32_t length = be32(room.data());
  if (length == 0) throw MapReadError(where + "the record has a length of 0");
  // The length includes the type byte: one full sector allows up to 4092, a stream of 4091 bytes.
  // The check above makes the subtraction safe from wrapping.
  if (length > room.size() - 4) {
    throw MapReadError(where + "the record's length " + std::to_string(length) + " does not fit its " +
                       std::to_string(e.count) + " sector(s)" +
                       (room.size() < std::size_t{e.count} * kSectorSize ? " in the file" : ""));
  }
  ChunkRecord r;
  r.compression = room[4];
  if (r.compression != 1 && r.compression != 2) {
    throw MapReadError(where + "unknown compression type " + std::to_string(r.compression));
  }
  // A view into room, not a copy. A length of 1 gives an empty stream, which fails later in
  // inflate.
  r.stream = room.subspan(kRecordHeader, length - 1);
  return r;
}

}  // namespace

ChunkRecord RegionReader::record(const RegionChunkEntry& e) const {
  const std::size_t start = static_cast<std::size_t>(e.sector) * kSectorSize;
  // The last sector may be cut short, so the room ends with the file. The checked entry guarantees
  // that start lies inside bytes_.
  const std::size_t room =
      std::min<std::size_t>(static_cast<std::size_t>(e.count) * kSectorSize, bytes_.size() - start);
  return record_in(std::span<const std::uint8_t>(bytes_.data() + start, room), e, label_);
}

// file_ must be declared before label_ in the class, or label would be moved away before file_
// gets it.
RegionRecordReader::RegionRecordReader(const std::filesystem::path& path, std::string label)
    : file_(path, label), label_(std::move(label)) {}

ChunkRecord RegionRecordReader::read(const RegionChunkEntry& e, std::vector<std::uint8_t>& buffer) const {
  const std::size_t wanted = static_cast<std::size_t>(e.count) * kSectorSize;
  // The buffer only grows, so it can serve many reads. The returned stream points into it and
  // holds until the buffer is next changed.
  if (buffer.size() < wanted) buffer.resize(wanted);
  const std::size_t got = file_.read_at(std::uint64_t{e.sector} * kSectorSize, buffer.data(), wanted);
  // Only the got bytes count; what follows them may be left from an earlier read.
  return record_in(std::span<const std::uint8_t>(buffer.data(), got), e, label_);
}

std::string RegionRecordReader::chunk_label(const RegionChunkEntry& e) const {
  return label_ + ", chunk " + position_text(e.lx, e.lz);
}

// Holds one zlib stream that is set up once and then reset for each record. window_bits is set
// only after a successful setup, so the destructor ends the stream only if there is one.
struct ChunkInflater::Impl {
  z_stream zs{};
  int window_bits = 0;      // of the stream set up; 0 before the first
  std::size_t largest = 0;  // the longest record inflated so far
  ~Impl() {
    if (window_bits != 0) inflateEnd(&zs);
  }
  void prepare(int bits) {
    if (window_bits == 0) {
      // The zeroed z_stream makes zlib use its default allocator.
      if (inflateInit2(&zs, bits) != Z_OK) throw std::bad_alloc();
    } else if (inflateReset2(&zs, bits) != Z_OK) {
      throw std::bad_alloc();
    }
    window_bits = bits;
  }
};

ChunkInflater::ChunkInflater() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the complete Impl.
ChunkInflater::~ChunkInflater() = default;

// Inflates one record into out, which is cut to the exact length on success. After a throw its
// contents are of no use.
void ChunkInflater::inflate(const ChunkRecord& record, std::vector<std::uint8_t>& out, const std::string& what) {
  // Type 1 is a gzip member, type 2 a zlib stream.
  impl_->prepare(record.compression == 1 ? MAX_WBITS + 16 : MAX_WBITS);
  z_stream& zs = impl_->zs;
  // A record is at most 255 sectors, far below uInt's range.
  zs.next_in = const_cast<Bytef*>(record.stream.data());
  zs.avail_in = static_cast<uInt>(record.stream.size());
  // Start with room for the largest record seen so far: records of one map
  // are about the same length, so growing the vector (which zero-fills)
  // mostly happens once per inflater, not once per chunk.
  const std::size_t want = std::max<std::size_t>(impl_->largest + 64, 1u << 16);
  if (out.size() < want) out.resize(want);
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (out.size() > kMaxInflated) {
        throw MapReadError(what + ": the record inflates to more than " + std::to_string(kMaxInflated) + " bytes");
      }
      // The one byte above the limit tells a record of exactly kMaxInflated bytes from a longer
      // one.
      out.resize(std::min(out.size() * 2, kMaxInflated + 1));
    }
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(out.size() - used);
    const int rc = ::inflate(&zs, Z_NO_FLUSH);
    used = out.size() - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // With the output full, this error only asks for more room, which the next pass provides. With
    // room left, it means the input has run out.
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;
    const std::string reason = rc == Z_BUF_ERROR   ? "the compressed data ends before its end marker"
                               : zs.msg != nullptr ? std::string("bad compressed data (") + zs.msg + ")"
                                                   : "bad compressed data";
    throw MapReadError(what + ": " + reason);
  }
  // Needed besides the check in the loop, because out may start out larger than the limit.
  if (used > kMaxInflated) {
    throw MapReadError(what + ": the record inflates to more than " + std::to_string(kMaxInflated) + " bytes");
  }
  // Only a record that inflated completely raises the starting size for the next one.
  impl_->largest = std::max(impl_->largest, used);
  out.resize(used);
}

std::string chunk_label(const RegionReader& region, const RegionChunkEntry& entry) {
  return region.label() + ", chunk " + position_text(entry.lx, entry.lz);
}

// Leaves the inflated bytes in out without parsing them. The inflater can be passed again for the
// next chunk, which saves setting up zlib anew.
void read_chunk_nbt(const RegionReader& region, const RegionChunkEntry& entry, ChunkInflater& inflater,
                    std::vector<std::uint8_t>& out) {
  inflater.inflate(region.record(entry), out, chunk_label(region, entry));
}

}  // namespace ardoven
