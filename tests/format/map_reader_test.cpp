// The map readers: chunk records, region files and level.dat read back what
// the writers produce, and damaged input of every kind ends in a clear
// error, never in a crash or a read out of bounds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "format/chunk_nbt.h"
#include "format/chunk_reader.h"
#include "format/compression.h"
#include "format/entity_nbt.h"
#include "format/level_file.h"
#include "format/level_reader.h"
#include "format/nbt_reader.h"
#include "format/region_file.h"
#include "format/region_listing.h"
#include "format/region_reader.h"

namespace ardoven {
namespace {

// A chunk with varied arrays (every nibble value, every block id) and
// entities of several kinds.
OwnedChunk varied_chunk() {
  // The OwnedChunk holds the Chunk that c refers to, so filling c fills the object that is
  // returned.
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  for (int i = 0; i < kChunkBlocks; ++i) {
    // 7 and 256 share no factor, so the cast product runs through all 256 byte values in every 256
    // blocks: 36 gives 252, 37 gives 3.
    c.blocks[i] = static_cast<std::uint8_t>(i * 7);
    c.set_data(i, i % 16);
    // The light levels change every third and every fifth block while the data value changes with
    // each block, so the three nibble arrays differ and a mix-up between them shows in the round
    // trip.
    c.set_sky_light(i, (i / 3) % 16);
    c.set_block_light(i, (i / 5) % 16);
  }
  for (int i = 0; i < 256; ++i) c.height_map[i] = static_cast<std::uint8_t>(i / 2);
  Entity pig{"Pig", 1.5, 64, -2.25, 0.1, 0, -0.1, 90, 10, 0, -20, 300, 1, PigEntityData{{1, 2, 10, 3}, 1}};
  Entity wolf{"Wolf", 3, 65, 4, 0, 0, 0, 0, 0, 0, 0, 300, 0, WolfEntityData{{0, 0, 8, 0}, "Steve", 1, 0}};
  Entity cart{"Minecart", 0, 70, 0, 0, 0, 0, 0, 0, 0, 0, 300, 0, MinecartEntityData{1, 0, 0, 0, {{5, 0, 3, 2}}}};
  // Only the id is set here, so the boat carries default values for its other fields through the
  // writer and the reader.
  Entity boat;
  boat.id = "Boat";
  c.entities = {pig, wolf, cart, boat};
  // The order matters: ReadsBackEveryFieldTheWriterWrote looks up the sign at index 0 and the
  // spawner at index 1.
  c.tile_entities = {
      TileEntity{"Sign", 3, 40, -5, SignTileEntityData{{"Welcome to", "", "al-Waha", ""}}},
      TileEntity{"MobSpawner", 10, 20, -5, MobSpawnerTileEntityData{"Zombie", 50}},
      TileEntity{"Chest", 1, 2, 3, ChestTileEntityData{{{264, 0, 5, 0}, {1, 0, 64, 26}}}},
      TileEntity{"RecordPlayer", 0, 1, 0, RecordPlayerTileEntityData{-1}},
  };
  return owned;
}

// Gives the chunk as uncompressed NBT. The region tests compress it themselves, and the damage
// table relies on its fixed byte layout.
std::vector<std::uint8_t> record_of(const Chunk& c, int cx, int cz, bool populated = true) {
  std::vector<std::uint8_t> out;
  write_chunk_nbt(cx, cz, c, populated, out);
  return out;
}

// Writes the decoded chunk again: equal bytes mean every array and every
// entity field came back.
std::vector<std::uint8_t> reencode(const ChunkData& d) {
  std::vector<std::uint8_t> out;
  // Uses the overload that takes separate arrays and lists, fed only from the decoded data, so a
  // value lost in decoding cannot be filled in from the source chunk.
  EXPECT_EQ(write_chunk_nbt(d.x, d.z, d.blocks, d.data, d.sky_light, d.block_light, d.height_map, d.entities,
                            d.tile_entities, d.populated, out),
            0);
  return out;
}

TEST(ChunkReader, ReadsBackEveryFieldTheWriterWrote) {
  const OwnedChunk owned = varied_chunk();
  // Both flag values are tried, since a reader that returned a constant would pass with just one
  // of them.
  for (bool populated : {true, false}) {
    // One negative and one positive coordinate, with different magnitudes, expose a lost sign as
    // well as swapped axes.
    const auto record = record_of(owned.chunk(), -3, 17, populated);
    ChunkData d;
    decode_chunk_nbt(record, d);
    EXPECT_EQ(d.x, -3);
    EXPECT_EQ(d.z, 17);
    EXPECT_EQ(d.populated, populated);
    EXPECT_EQ(0, std::memcmp(d.blocks.data(), owned.chunk().blocks, kChunkBlocks));
    EXPECT_EQ(d.entities.size(), 4u);
    // An ASSERT, because the next checks index into the list and must not run on a shorter one.
    ASSERT_EQ(d.tile_entities.size(), 4u);
    EXPECT_EQ(std::get<SignTileEntityData>(d.tile_entities[0].kind_data).text[2], "al-Waha");
    EXPECT_EQ(d.tile_entities[1].z, -5);
    // Covers what the checks above leave out: both light arrays, the data nibbles, the height map
    // and the entity fields all have to match byte for byte.
    EXPECT_EQ(reencode(d), record);
  }
}

TEST(ChunkReader, FindsTagsByNameWhateverTheirOrder) {
  // Another program's chunk: Level holds its tags in another order, an
  // extra tag, and an empty entity list typed End.
  std::vector<std::uint8_t> blocks(32768, 3), half(16384, 0x21), height(256, 9);
  std::vector<std::uint8_t> b;
  // NBT numbers are big-endian, so the high byte goes first.
  auto put16 = [&](std::size_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8)), b.push_back(static_cast<std::uint8_t>(v));
  };
  auto put32 = [&](std::size_t v) { put16(v >> 16), put16(v & 0xFFFF); };
  // Every named tag starts with a type byte, a two-byte name length and the name; the payload is
  // appended by the caller.
  auto header = [&](std::uint8_t type, std::string_view name) {
    b.push_back(type);
    put16(name.size());
    b.insert(b.end(), name.begin(), name.end());
  };
  // Type 7 is a byte array: after the header come a four-byte element count and the raw bytes.
  auto array = [&](std::string_view name, const std::vector<std::uint8_t>& v) {
    header(7, name);
    put32(v.size());
    b.insert(b.end(), v.begin(), v.end());
  };
  // The root is a compound (type 10) with an empty name, and Level is a second compound inside it.
  // Both stay open until the two zero bytes at the end.
  header(10, "");
  header(10, "Level");
  array("Data", half);
  header(3, "zPos");
  // The two's complement form of -2, which the reader must sign-extend correctly.
  put32(0xFFFFFFFE);
  array("Blocks", blocks);
  header(9, "Entities");
  // A list payload is an element type followed by a four-byte count. Type 0 is End, which is
  // acceptable here because the count is 0; the damage table below has a list of End tags with
  // elements, and that is refused.
  b.push_back(0);
  put32(0);
  array("SkyLight", half);
  header(4, "LastUpdate");
  for (int i = 0; i < 8; ++i) b.push_back(0);
  array("HeightMap", height);
  array("BlockLight", half);
  header(3, "xPos");
  put32(7);
  // Two End tags: the first closes Level, the second closes the root.
  b.push_back(0);
  b.push_back(0);
  ChunkData d;
  decode_chunk_nbt(b, d);
  EXPECT_EQ(d.x, 7);
  EXPECT_EQ(d.z, -2);
  // No tag in this record carries the flag, so this checks the value the decoder falls back on.
  EXPECT_FALSE(d.populated);
  EXPECT_EQ(d.blocks[12345], 3);
  // Each data byte is 0x21 and covers two blocks: block 0 gets the low nibble, 1, and block 1 the
  // high nibble, 2.
  EXPECT_EQ(d.data[0], 1);  // low nibble first
  EXPECT_EQ(d.data[1], 2);
  EXPECT_EQ(d.height_map[255], 9);
  EXPECT_TRUE(d.entities.empty());
}

// Every cut of a record, and a table of corruptions, is refused with a
// message; none reads past the buffer (the ASan build checks that).
TEST(ChunkReader, RefusesDamagedRecords) {
  const OwnedChunk owned = varied_chunk();
  const auto record = record_of(owned.chunk(), 0, 0);
  // The same object receives every decode below, so it must also stand being reused after a failed
  // one.
  ChunkData d;
  // Cuts go byte by byte through the first 200 bytes and the tail, where the small tags lie, and
  // in steps of 997 through the big arrays between. As 997 is less than 1200, a step cannot jump
  // over the tail. The entire record is never tried, since cut stays below its size.
  for (std::size_t cut = 0; cut < record.size(); cut += (cut < 200 || cut > record.size() - 1200) ? 1 : 997) {
    // Copying into a vector of exactly the cut length puts the end of the allocation at the cut,
    // so the address sanitizer can notice a read beyond it.
    std::vector<std::uint8_t> part(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(decode_chunk_nbt(part, d), std::runtime_error) << cut;
  }
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  // 82338 is where the entity elements begin, right after the four-byte count at 82334. Adding
  // their encoded size gives the start of the tile-entity list tag, whose 3 bytes of type and name
  // length plus 12 of name put the element type at tiles + 15.
  const std::size_t tiles = 82338 + static_cast<std::size_t>(entities_nbt_size(owned.chunk().entities));
  // Offsets follow the writer's tag order, so changing that order means recomputing them. With
  // Blocks given as 0x7FFF, 32767 bytes, its last byte, 249, is taken for a tag type. With xPos
  // turned into a Byte, one of its four zero bytes is the value, the next two close Level and the
  // root, and the rest follows the root.
  const Case cases[] = {
      {"unknown tag type", 11, {0x0D}, "unknown tag type 13"},
      {"Blocks array longer than the record", 83, {0x7F, 0xFF, 0xFF, 0xFF}, "runs past the end"},
      {"negative Blocks length", 83, {0xFF, 0xFF, 0xFF, 0xFF}, "negative"},
      {"Blocks one byte short", 83, {0x00, 0x00, 0x7F, 0xFF}, "unknown tag type"},
      {"entity count beyond the data", 82334, {0x10, 0x00, 0x00, 0x00}, "runs past the end"},
      {"tile-entity list of End tags", tiles + 15, {0x00}, "End tags"},
      {"Blocks renamed", 77, {'X'}, "has no Blocks"},
      {"xPos read as a Byte", 31, {0x01}, "follow the root"},
      {"trailing byte", record.size(), {0x00}, "follow the root"},
  };
  for (const Case& c : cases) {
    auto bad = record;
    // Needed for the trailing byte, whose offset equals the record size; the other cases overwrite
    // bytes in place and keep the length.
    if (c.offset + c.bytes.size() > bad.size()) bad.resize(c.offset + c.bytes.size());
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.offset));
    try {
      decode_chunk_nbt(bad, d);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST(NbtReader, LimitsNestingAndListSizes) {
  // 100 nested lists of lists: refused by depth, not by the stack.
  std::vector<std::uint8_t> deep = {0x09, 0x00, 0x00};
  // Each round adds element type 9 (List) and a count of 1, so every list holds exactly one
  // further list. The innermost one, added below, is an empty list of Bytes, which leaves the data
  // complete.
  for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x09, 0x00, 0x00, 0x00, 0x01});
  deep.insert(deep.end(), {0x01, 0x00, 0x00, 0x00, 0x00});
  EXPECT_THROW(nbt::parse(deep), nbt::NbtError);
  // A list of a million Longs in 20 bytes.
  const std::vector<std::uint8_t> longs = {0x09, 0x00, 0x00, 0x04, 0x00, 0x0F, 0x42, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
  // The count 0x000F4240 is 1,000,000, which would take 8,000,000 bytes, while only eight follow
  // it.
  EXPECT_THROW(nbt::parse(longs), nbt::NbtError);
  // Three hundred thousand one-byte elements: within the data, beyond the
  // tag budget.
  std::vector<std::uint8_t> bytes = {0x09, 0x00, 0x00, 0x01, 0x00, 0x04, 0x93, 0xE0};
  // Supplies exactly the 0x000493E0 = 300,000 elements the header announces, so a check against
  // the remaining data alone would let the list through.
  bytes.resize(bytes.size() + 300000, 1);
  EXPECT_THROW(nbt::parse(bytes), nbt::NbtError);
}

// A region file of three chunks as the job builds it.
struct SmallRegion {
  // The file holds the compressed chunks with their header; records keeps the uncompressed NBT in
  // the order the chunks were added, for comparison after reading.
  std::vector<std::uint8_t> file;
  std::vector<std::vector<std::uint8_t>> records;
};

SmallRegion small_region() {
  SmallRegion r;
  RegionFileBuilder b;
  const OwnedChunk owned = varied_chunk();
  // The header has one four-byte location entry per chunk, at index x + 32 * z. These positions
  // use entry 0, entry 32 (the first of the second row) and entry 1023, the last, so swapped axes
  // or a short header scan would show.
  const int positions[][2] = {{0, 0}, {0, 1}, {31, 31}};
  for (const auto& p : positions) {
    r.records.push_back(record_of(owned.chunk(), p[0], p[1]));
    const auto z = zlib_compress(r.records.back().data(), r.records.back().size(), kChunkCompressionLevel);
    b.add_chunk(p[0], p[1], z.data(), z.size());
  }
  r.file = b.file_bytes();
  return r;
}

TEST(RegionReader, ReadsEveryChunkBack) {
  const SmallRegion r = small_region();
  RegionReader reader(r.file, "r.0.0.mcr");
  ASSERT_EQ(reader.chunks().size(), 3u);
  EXPECT_EQ(reader.chunks()[2].lx, 31);
  EXPECT_EQ(reader.chunks()[2].lz, 31);
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  for (std::size_t k = 0; k < 3; ++k) {
    // The inflater and the output buffer are reused for each chunk, so the comparison also fails
    // if bytes of the previous chunk remain.
    read_chunk_nbt(reader, reader.chunks()[k], inflater, nbt);
    EXPECT_EQ(nbt, r.records[k]) << k;
  }
}

TEST(RegionReader, ReadsGzipRecordsOfOtherWriters) {
  const SmallRegion r = small_region();
  const auto gz = gzip_wrap(r.records[0]);
  // The 8192-byte header plus the record rounded up to whole 4096-byte sectors. The 5 extra bytes
  // are the length field and the compression type: 4091 bytes of gzip fit one sector, 4092 need
  // two.
  std::vector<std::uint8_t> file(8192 + 4096 * ((gz.size() + 5 + 4095) / 4096), 0);
  // Location entry of chunk (0, 0): three bytes of first sector, big-endian, then one byte of
  // sector count. Sectors 0 and 1 are the header, so data can start at sector 2.
  file[2] = 2;
  file[3] = static_cast<std::uint8_t>((file.size() - 8192) / 4096);
  // The length field counts the compression type byte as well as the stream, but not its own four
  // bytes.
  const std::uint32_t len = static_cast<std::uint32_t>(gz.size() + 1);
  file[8192] = static_cast<std::uint8_t>(len >> 24), file[8193] = static_cast<std::uint8_t>(len >> 16);
  file[8194] = static_cast<std::uint8_t>(len >> 8), file[8195] = static_cast<std::uint8_t>(len);
  // Compression type 1 is gzip; the records built by small_region are zlib, type 2.
  file[8196] = 1;
  std::copy(gz.begin(), gz.end(), file.begin() + 8197);
  RegionReader reader(file, "r.0.0.mcr");
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  read_chunk_nbt(reader, reader.chunks()[0], inflater, nbt);
  EXPECT_EQ(nbt, r.records[0]);
}

// Region damage, each with the message the user sees. A file too short for
// its header is refused when it is opened; a bad location entry is a fault
// of its chunk alone, found at open, while the file's other chunks stay
// readable; record faults refuse the chunk when it is read.
TEST(RegionReader, RefusesDamagedFiles) {
  const SmallRegion r = small_region();
  // The stage decides where the message is looked for: kAtOpen expects the constructor to throw,
  // kInHeader expects an entry in faults(), and kAtRead expects read_chunk_nbt to throw.
  enum When { kAtOpen, kInHeader, kAtRead };
  struct Case {
    const char* what;
    std::size_t offset;  // where the bytes go (SIZE_MAX: cut the file to `cut`)
    std::vector<std::uint8_t> bytes;
    std::size_t cut;
    When when;
    const char* message;
  };
  const std::size_t second = 4 * 32;  // location entry of chunk (0, 1)
  // Byte offset of that chunk's record, from the low byte of its first sector: sector 3 gives 8192
  // + 4096 = 12288. The low byte is enough for a file this small.
  const std::size_t rec = 8192 + 4096 * (r.file[second + 2] - 2);
  // At rec come four length bytes, the type at rec + 4 and the zlib stream from rec + 5. The
  // length 0x1000 is just too long: 4096 bytes plus the length field make 4100, more than one
  // sector. Cutting to 8292 bytes leaves no sector whole, so every chunk becomes a fault there.
  const Case cases[] = {
      {"empty file", SIZE_MAX, {}, 0, kAtOpen, "0 bytes long, shorter than its 8192-byte header"},
      {"header cut short", SIZE_MAX, {}, 5000, kAtOpen, "shorter than its 8192-byte header"},
      {"body cut off", SIZE_MAX, {}, 8192 + 100, kInHeader, "past the end of the file"},
      {"entry into the header", second, {0, 0, 1, 1}, 0, kInHeader, "points into the header"},
      {"entry with no sectors", second, {0, 0, 9, 0}, 0, kInHeader, "sector count of 0"},
      {"entry past the end", second, {0, 1, 0, 1}, 0, kInHeader, "past the end of the file"},
      {"entries overlapping", second, {0, 0, 2, 1}, 0, kInHeader, "overlap at sector 2"},
      {"record length zero", rec, {0, 0, 0, 0}, 0, kAtRead, "length of 0"},
      {"record longer than its sectors", rec, {0, 0, 0x10, 0}, 0, kAtRead, "does not fit its 1 sector(s)"},
      {"unknown compression", rec + 4, {3}, 0, kAtRead, "unknown compression type 3"},
      {"corrupt zlib header", rec + 5, {0x12, 0x34}, 0, kAtRead, "bad compressed data"},
      {"corrupt deflate data", rec + 40, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, kAtRead, "bad compressed data"},
  };
  for (const Case& c : cases) {
    auto bad = r.file;
    if (c.offset == SIZE_MAX) {
      bad.resize(c.cut);
    } else {
      std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.offset));
    }
    std::string message;
    try {
      RegionReader reader(bad, "r.0.0.mcr");
      // Reached only if the constructor did not throw, which for a kAtOpen case is already the
      // failure.
      ASSERT_NE(c.when, kAtOpen) << c.what << ": opened";
      if (c.when == kInHeader) {
        // Chunk (0, 1) is left out; chunk (31, 31), far from the damage, reads.
        ASSERT_FALSE(reader.faults().empty()) << c.what;
        EXPECT_TRUE(std::any_of(reader.faults().begin(), reader.faults().end(), [](const ChunkFault& f) {
          return f.lx == 0 && f.lz == 1;
        })) << c.what;
        message = reader.faults().back().message;
        // Damage to one entry may fault more than one chunk, and each fault must then give the
        // expected reason.
        for (const auto& f : reader.faults()) EXPECT_NE(f.message.find(c.message), std::string::npos) << f.message;
        // The shortened file has no readable chunk left, so the check on the surviving chunk
        // applies only where a location entry was overwritten.
        if (c.offset != SIZE_MAX) {
          ASSERT_FALSE(reader.chunks().empty()) << c.what;
          EXPECT_EQ(reader.chunks().back().lx, 31) << c.what;
          ChunkInflater inflater;
          std::vector<std::uint8_t> nbt;
          read_chunk_nbt(reader, reader.chunks().back(), inflater, nbt);
          EXPECT_EQ(nbt, r.records[2]) << c.what;
        }
      } else {
        // The header is intact in these cases, so all three chunks are listed and index 1 is the
        // damaged chunk (0, 1).
        ASSERT_TRUE(reader.faults().empty()) << c.what;
        ChunkInflater inflater;
        std::vector<std::uint8_t> nbt;
        read_chunk_nbt(reader, reader.chunks()[1], inflater, nbt);
        ADD_FAILURE() << c.what << ": read";
      }
    } catch (const MapReadError& e) {
      message = e.what();
    }
    // Both paths end here: the message comes from the fault list for header damage and from the
    // exception otherwise.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    // rfind with position 0 matches only at the start, so this requires the message to begin with
    // the file name.
    EXPECT_EQ(message.rfind("r.0.0.mcr", 0), 0u) << message;
  }
}

// Listing a map reads 8 KiB of each region file, and never opens what is no
// regular file: a FIFO would make the open wait for a writer.
TEST(RegionReader, HeaderAloneAndSpecialFiles) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("ardoven-header-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Makes a folder that bears a region file's name, along with the region folder itself.
  std::filesystem::create_directories(dir / "region" / "r.1.0.mcr");
  const SmallRegion r = small_region();
  auto cut = r.file;
  cut.resize(cut.size() - 4096);  // chunk (31, 31) loses its sector
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(dir / "region" / "r.0.0.mcr", std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  ASSERT_EQ(::mkfifo((dir / "region" / "r.2.0.mcr").c_str(), 0600), 0);
  std::ofstream(dir / "region" / "r.3.0.mcr");  // 0 bytes

  const RegionHeader header = read_region_header(dir / "region" / "r.0.0.mcr");
  EXPECT_EQ(header.chunks.size(), 2u);
  ASSERT_EQ(header.faults.size(), 1u);
  EXPECT_EQ(header.faults[0].lx, 31);

  RegionListing listing = scan_region_folder(dir);
  // The empty r.3.0.mcr counts as a file because the listing goes by the kind of entry; its
  // missing header is reported only when it is read, below.
  ASSERT_EQ(listing.files.size(), 2u);  // r.0.0 and r.3.0
  // Directory iteration has no fixed order, so the problems are sorted before they are compared.
  std::sort(listing.problems.begin(), listing.problems.end());
  EXPECT_EQ(listing.problems, (std::vector<std::string>{"region/r.1.0.mcr: a folder, not a regular file",
                                                        "region/r.2.0.mcr: a FIFO, not a regular file"}));
  const struct {
    const char* file;
    const char* message;
  } refused[] = {{"r.2.0.mcr", "r.2.0.mcr: a FIFO, not a regular file"},
                 {"r.3.0.mcr", "r.3.0.mcr: the file is 0 bytes long"}};
  for (const auto& c : refused) {
    try {
      // If the FIFO were opened for reading here, the call would block with no writer present and
      // the test would hang instead of failing.
      read_region_header(dir / "region" / c.file);
      ADD_FAILURE() << c.file;
    } catch (const MapReadError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_THROW(RegionReader::open(dir / "region" / c.file), MapReadError);
  }
  std::filesystem::remove_all(dir);
}

TEST(RegionReader, RefusesATruncatedStreamAndAnInflationBomb) {
  const SmallRegion r = small_region();
  RegionReader reader(r.file, "r.0.0.mcr");
  ChunkInflater inflater;
  std::vector<std::uint8_t> nbt;
  ChunkRecord rec = reader.record(reader.chunks()[0]);
  // Narrows only this local view to half the stream. The reader's data is unchanged, which is why
  // the same chunk can still be read at the end.
  rec.stream = rec.stream.first(rec.stream.size() / 2);
  EXPECT_THROW(inflater.inflate(rec, nbt, "cut"), MapReadError);
  // 20 MiB of zeros compress to a few kilobytes.
  const std::vector<std::uint8_t> zeros(20u << 20, 0);
  const auto bomb = zlib_compress(zeros.data(), zeros.size(), 1);
  try {
    // Type 2 marks the stream as zlib. It is valid, so only the output limit can stop it: 20 MiB
    // is 20,971,520 bytes against a limit of 16,777,216.
    inflater.inflate({2, bomb}, nbt, "bomb");
    ADD_FAILURE() << "inflated";
  } catch (const MapReadError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 16777216 bytes"), std::string::npos) << e.what();
  }
  // The inflater is still usable after a failure.
  read_chunk_nbt(reader, reader.chunks()[0], inflater, nbt);
  EXPECT_EQ(nbt, r.records[0]);
}

TEST(LevelReader, ReadsBackWhatTheWriterWrote) {
  LevelSettings level;
  level.map_name = "Read me";
  level.spawn_x = -12;
  level.spawn_y = 64;
  level.spawn_z = 30;
  // Too large for 32 bits and negative, so a seed narrowed or read as unsigned on the way would
  // not compare equal.
  level.random_seed = -1234567890123LL;
  level.game_type = 2;
  level.day_time = 18000;
  level.raining = 1;
  level.rain_time = 50000;
  level.size_on_disk = 987654;
  const auto nbt = build_level_nbt(level, 1700000000000LL);
  // Must hold before the result is dereferenced below.
  ASSERT_TRUE(nbt);
  const LevelInfo info = decode_level_file(gzip_wrap(*nbt));
  EXPECT_EQ(info.level_name, "Read me");
  EXPECT_EQ(info.seed, -1234567890123LL);
  EXPECT_EQ(info.spawn_x, -12);
  // Not the 64 that was set: the writer stores the spawn height two blocks higher.
  EXPECT_EQ(info.spawn_y, 66);
  EXPECT_EQ(info.spawn_z, 30);
  // Game type 2 does not come back as such: the file expresses it as game type 0 together with the
  // hardcore flag checked next.
  EXPECT_EQ(info.game_type, 0);
  EXPECT_EQ(info.hardcore, 1);
  EXPECT_EQ(info.time, 18000);
  EXPECT_EQ(info.raining, 1);
  EXPECT_EQ(info.rain_time, 50000);
  EXPECT_EQ(info.thundering, 0);
  EXPECT_EQ(info.size_on_disk, 987654);
  EXPECT_EQ(info.last_played, 1700000000000LL);
  EXPECT_EQ(info.version, kLevelVersion);
  EXPECT_TRUE(info.has_player);
}

TEST(LevelReader, RefusesDamagedFiles) {
  LevelSettings level;
  level.map_name = "x";
  const auto good = gzip_wrap(*build_level_nbt(level, 0));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* message;
  };
  // Returns a changed copy, so each case starts from the same good file and differs from it in one
  // byte.
  auto with = [&](std::size_t at, std::uint8_t v) {
    auto f = good;
    f[at] = v;
    return f;
  };
  // A gzip file ends in eight bytes, the CRC-32 and then the uncompressed length, so size - 8 and
  // size - 4 are their first bytes; flipping one bit guarantees a mismatch. The last two cases are
  // sound gzip around bad NBT: an empty root compound, and a Data compound that ends right after
  // its name.
  const Case cases[] = {
      {"empty", {}, "ends early"},
      {"not gzip", {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0}, "bad compressed data"},
      {"cut before the trailer", std::vector<std::uint8_t>(good.begin(), good.end() - 8), "ends early"},
      {"wrong CRC", with(good.size() - 8, static_cast<std::uint8_t>(good[good.size() - 8] ^ 1)), "bad compressed data"},
      {"wrong length", with(good.size() - 4, static_cast<std::uint8_t>(good[good.size() - 4] ^ 1)),
       "bad compressed data"},
      {"no Data compound", gzip_wrap({0x0A, 0x00, 0x00, 0x00}), "no Data compound"},
      {"NBT cut short", gzip_wrap({0x0A, 0x00, 0x00, 0x0A, 0x00, 0x04, 'D', 'a', 't', 'a'}), "runs past the end"},
  };
  for (const Case& c : cases) {
    try {
      decode_level_file(c.file);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const MapReadError& e) {
      const std::string m = e.what();
      // The decoder gets only bytes, no path, yet its messages must still begin with the file's
      // name.
      EXPECT_EQ(m.rfind("level.dat: ", 0), 0u) << m;
      EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
    }
  }
}

TEST(MapFolder, RegionFileNames) {
  struct Case {
    const char* name;
    bool ok;
    int x, z;
  };
  // Names have to be in canonical form: r.01.0, r.+1.0 and r.-0.0 would otherwise be second names
  // for regions r.1.0 and r.0.0. Of the two oversized numbers, 99999999999 does not fit a 32-bit
  // int, while -2000000 does and is refused all the same.
  for (const Case c :
       {Case{"r.0.0.mcr", true, 0, 0}, Case{"r.-1.12.mcr", true, -1, 12}, Case{"r.-30.-2.mcr", true, -30, -2},
        Case{"r.0.0.mca", false, 0, 0}, Case{"r.0.mcr", false, 0, 0}, Case{"r.a.0.mcr", false, 0, 0},
        Case{"r.+1.0.mcr", false, 0, 0}, Case{"r.1.0.0.mcr", false, 0, 0}, Case{"r..0.mcr", false, 0, 0},
        Case{"r.99999999999.0.mcr", false, 0, 0}, Case{"r.0.-2000000.mcr", false, 0, 0},
        Case{"r.01.0.mcr", false, 0, 0}, Case{"r.-0.0.mcr", false, 0, 0}, Case{"x.0.0.mcr", false, 0, 0}}) {
    const auto pos = parse_region_file_name(c.name);
    EXPECT_EQ(pos.has_value(), c.ok) << c.name;
    // A refused name has no position to dereference, and the coordinates in its row are mere
    // placeholders.
    if (pos && c.ok) {
      EXPECT_EQ(*pos, std::make_pair(c.x, c.z)) << c.name;
    }
  }
}

}  // namespace
}  // namespace ardoven
