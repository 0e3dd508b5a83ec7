#pragma once
// Reading McRegion files (ours and other programs'): the 8 KiB header is
// checked when the file is opened; an entry pointing into the header, past
// the end of the file, or at sectors another chunk uses is a fault of that
// chunk alone, and the file's other chunks stay readable. Each chunk record
// is checked when it is read. Damage ends in a MapReadError (or a fault)
// naming the file, the chunk and the fault.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "format/file_read.h"
#include "format/map_read_error.h"

namespace ardoven {

// A chunk present in a region file: region-local position and its sectors.
struct RegionChunkEntry {
  int lx = 0;
  int lz = 0;
  std::uint32_t sector = 0;
  std::uint32_t count = 0;
};

// A chunk whose location entry cannot be used; `message` names the file,
// the chunk and the fault.
struct ChunkFault {
  int lx = 0;
  int lz = 0;
  std::string message;
};

// A region file's location table, checked against the file's size.
struct RegionHeader {
  std::vector<RegionChunkEntry> chunks;  // usable entries, in header order
  std::vector<ChunkFault> faults;        // unusable entries, in header order
};

// Checks the location table (the first 4 KiB of `header`; more may be
// given) of a file of `file_size` bytes. Throws MapReadError when the file
// is shorter than its 8 KiB header.
RegionHeader check_region_header(std::span<const std::uint8_t> header, std::uint64_t file_size,
                                 const std::string& label);

// Reads and checks the header alone: cheap, for listing a map. Throws
// MapReadError when the path is no regular file (FIFOs and devices are not
// opened), cannot be read, or is shorter than its header.
RegionHeader read_region_header(const std::filesystem::path& path);

// The compressed record of one chunk: compression type (1 gzip, 2 zlib) and
// the stream, a view into the reader's bytes.
struct ChunkRecord {
  std::uint8_t compression = 0;
  std::span<const std::uint8_t> stream;
};

class RegionReader {
 public:
  // Takes the whole file; `label` names it in messages (usually the file
  // name). Throws MapReadError when the file is shorter than its header.
  RegionReader(std::vector<std::uint8_t> bytes, std::string label);
  // Reads the file whole. Throws MapReadError as read_region_header does.
  static RegionReader open(const std::filesystem::path& path);

  // The chunks present, in header order (lx fastest, then lz), without
  // those whose location entry is unusable (see faults()).
  const std::vector<RegionChunkEntry>& chunks() const { return header_.chunks; }
  const std::vector<ChunkFault>& faults() const { return header_.faults; }
  const std::string& label() const { return label_; }
  std::size_t file_size() const { return bytes_.size(); }

  // The record of a chunk listed by chunks(). Throws MapReadError when its
  // length does not fit its sectors or the file, or its compression type is
  // unknown.
  ChunkRecord record(const RegionChunkEntry& entry) const;

 private:
  std::vector<std::uint8_t> bytes_;
  std::string label_;
  RegionHeader header_;
};

// Reads the records of a region file one at a time where they lie, never
// holding the whole file: for readers that want a few records of many files
// at once (pictures drawn row by row). The location table is the caller's
// (read_region_header); a file changed since is read as it is now, and a
// record that no longer fits is a fault of its chunk.
class RegionRecordReader {
 public:
  // Throws MapReadError when the path is no regular file or cannot be opened.
  RegionRecordReader(const std::filesystem::path& path, std::string label);

  // Reads the record of `entry` into `buffer` (reused from call to call) and
  // checks it as RegionReader::record does; the stream views `buffer`.
  ChunkRecord read(const RegionChunkEntry& entry, std::vector<std::uint8_t>& buffer) const;
  const std::string& label() const { return label_; }
  // "r.0.0.mcr, chunk (3, 4)".
  std::string chunk_label(const RegionChunkEntry& entry) const;

 private:
  RegularFile file_;
  std::string label_;
};

// Inflates chunk records; one per thread, reused from chunk to chunk (the
// zlib state is set up once, the output keeps its capacity).
class ChunkInflater {
 public:
  // An inflated record larger than this is refused (ours are about 80 KiB;
  // the limit keeps a crafted stream from filling memory).
  static constexpr std::size_t kMaxInflated = 16u << 20;

  ChunkInflater();
  ~ChunkInflater();
  ChunkInflater(const ChunkInflater&) = delete;
  ChunkInflater& operator=(const ChunkInflater&) = delete;

  // Replaces `out` with the inflated record. Throws MapReadError (with
  // `what` in front of the reason) for a damaged or oversized stream.
  void inflate(const ChunkRecord& record, std::vector<std::uint8_t>& out, const std::string& what);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads and inflates one chunk: "r.0.0.mcr, chunk (3, 4): ..." on damage.
void read_chunk_nbt(const RegionReader& region, const RegionChunkEntry& entry, ChunkInflater& inflater,
                    std::vector<std::uint8_t>& out);

// The text that names a chunk in messages: "r.0.0.mcr, chunk (3, 4)".
std::string chunk_label(const RegionReader& region, const RegionChunkEntry& entry);

}  // namespace ardoven
