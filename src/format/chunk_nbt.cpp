#include "format/chunk_nbt.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>

#include "format/entity_nbt.h"
#include "format/nbt_writer.h"

namespace ardoven {

namespace {

constexpr std::size_t kPacked = kChunkBlocks / 2;

// Everything of the record but the entity compounds: the fixed tags up to the
// Entities count, then the TileEntities header, its count and the two End
// bytes. The array payloads are left zero; only the headers are ever copied
// from here.
struct Template {
  std::array<std::uint8_t, kChunkRecordBaseSize> bytes{};

  Template() {
    nbt::Writer w(bytes.data());
    w.header(nbt::kCompound, "");
    w.header(nbt::kCompound, "Level");
    w.byte_tag("TerrainPopulated", 1);
    w.int_tag("xPos", 0);
    w.int_tag("zPos", 0);
    w.long_tag("LastUpdate", 0);
    byte_array(w, "Blocks", kChunkBlocks);
    byte_array(w, "HeightMap", kHeightMapSize);
    byte_array(w, "SkyLight", kPacked);
    byte_array(w, "BlockLight", kPacked);
    byte_array(w, "Data", kPacked);
    w.list_header("Entities", nbt::kCompound, 0);
    w.list_header("TileEntities", nbt::kCompound, 0);
    w.end();
    w.end();
  }

  static void byte_array(nbt::Writer& w, const char* name, std::size_t n) {
    w.header(nbt::kByteArray, name);
    w.raw_be32(static_cast<std::uint32_t>(n));
    std::memset(w.pos(), 0, n);
    w = nbt::Writer(w.pos() + n);
  }
};

const Template& chunk_template() {
  static const Template t;
  return t;
}

// Byte ranges of the template that hold tag headers (not array payloads).
struct Span {
  std::size_t offset, size;
};
constexpr Span kHeadBeforeBlocks{0, chunk_record::kBlocks};
constexpr Span kHeightMapHeader{chunk_record::kBlocks + kChunkBlocks, 16};
constexpr Span kSkyLightHeader{chunk_record::kHeightMap + kHeightMapSize, 15};
constexpr Span kBlockLightHeader{chunk_record::kSkyLight + kPacked, 17};
constexpr Span kDataHeader{chunk_record::kBlockLight + kPacked, 11};
constexpr Span kEntitiesHeader{chunk_record::kData + kPacked, 16};
constexpr std::size_t kTileEntitiesHeaderSize = 20;  // header 15, element type 1, count 4
static_assert(kHeightMapHeader.offset + kHeightMapHeader.size == chunk_record::kHeightMap);
static_assert(kSkyLightHeader.offset + kSkyLightHeader.size == chunk_record::kSkyLight);
static_assert(kBlockLightHeader.offset + kBlockLightHeader.size == chunk_record::kBlockLight);
static_assert(kDataHeader.offset + kDataHeader.size == chunk_record::kData);
static_assert(kEntitiesHeader.offset + kEntitiesHeader.size == chunk_record::kEntities);
static_assert(chunk_record::kEntities + kTileEntitiesHeaderSize + 2 == kChunkRecordBaseSize);

void copy_span(std::uint8_t* out, const Span& s) {
  std::memcpy(out + s.offset, chunk_template().bytes.data() + s.offset, s.size);
}

// Data and light arrays are packed already, as the record holds them; a null
// `block_light` is all zero.
void write_record(std::int32_t cx, std::int32_t cz, const std::uint8_t* blocks, const std::uint8_t* data_nibbles,
                  const std::uint8_t* sky_light, const std::uint8_t* block_light, const std::uint8_t* height_map,
                  const std::vector<Entity>& entities, const std::vector<TileEntity>& tile_entities, bool populated,
                  std::vector<std::uint8_t>& out) {
  const std::int32_t e_size = entities_nbt_size(entities);
  const std::int32_t t_size = tile_entities_nbt_size(tile_entities);
  out.resize(kChunkRecordBaseSize + static_cast<std::size_t>(e_size) + static_cast<std::size_t>(t_size));
  std::uint8_t* p = out.data();

  // Fixed part: headers from the template, arrays straight from the chunk.
  copy_span(p, kHeadBeforeBlocks);
  p[chunk_record::kPopulated] = populated ? 1 : 0;
  nbt::put_be32(p + chunk_record::kXPos, static_cast<std::uint32_t>(cx));
  nbt::put_be32(p + chunk_record::kZPos, static_cast<std::uint32_t>(cz));
  std::memcpy(p + chunk_record::kBlocks, blocks, kChunkBlocks);
  copy_span(p, kHeightMapHeader);
  std::memcpy(p + chunk_record::kHeightMap, height_map, kHeightMapSize);
  copy_span(p, kSkyLightHeader);
  std::memcpy(p + chunk_record::kSkyLight, sky_light, kPacked);
  copy_span(p, kBlockLightHeader);
  if (block_light != nullptr) {
    std::memcpy(p + chunk_record::kBlockLight, block_light, kPacked);
  } else {
    std::memset(p + chunk_record::kBlockLight, 0, kPacked);
  }
  copy_span(p, kDataHeader);
  std::memcpy(p + chunk_record::kData, data_nibbles, kPacked);
  copy_span(p, kEntitiesHeader);

  // Variable part: the entity compounds, the TileEntities header behind them,
  // the tile-entity compounds, and the two End bytes.
  std::int32_t pos = static_cast<std::int32_t>(chunk_record::kEntities);
  if (e_size > 0) {
    nbt::put_be32(p + chunk_record::kEntityCount, static_cast<std::uint32_t>(entities_nbt_count(entities)));
    write_entities_nbt(pos, entities, out);
  }
  std::memcpy(p + pos, chunk_template().bytes.data() + chunk_record::kEntities, kTileEntitiesHeaderSize);
  if (t_size > 0) {
    nbt::put_be32(p + pos + 16, static_cast<std::uint32_t>(tile_entities_nbt_count(tile_entities)));
  }
  pos += static_cast<std::int32_t>(kTileEntitiesHeaderSize);
  write_tile_entities_nbt(pos, tile_entities, out);
  p[pos] = nbt::kEnd;
  p[pos + 1] = nbt::kEnd;
}

}  // namespace

void pack_nibbles(const std::uint8_t* values, std::size_t n, std::uint8_t* packed) {
  std::size_t k = 0;
#ifdef __SSE2__
  // Sixteen output bytes at a time: in each 16-bit lane the even value is the
  // low byte and the odd value the high byte; fold the high nibble down and
  // narrow the lanes to bytes.
  const __m128i low_nibbles = _mm_set1_epi8(0x0F);
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  auto fold = [&](__m128i v) {
    v = _mm_and_si128(v, low_nibbles);
    return _mm_or_si128(_mm_and_si128(v, low_bytes), _mm_slli_epi16(_mm_srli_epi16(v, 8), 4));
  };
  for (; k + 16 <= n; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 2 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 2 * k + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + k), _mm_packus_epi16(fold(a), fold(b)));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // Eight values at a time: the low nibble of each odd byte moves into the
    // high nibble of the even byte below it, then the even bytes are gathered.
    for (; k + 4 <= n; k += 4) {
      std::uint64_t v;
      std::memcpy(&v, values + 2 * k, 8);
      v &= 0x0F0F0F0F0F0F0F0FULL;
      v = (v | (v >> 4)) & 0x00FF00FF00FF00FFULL;
      v = (v | (v >> 8)) & 0x0000FFFF0000FFFFULL;
      v = v | (v >> 16);
      const auto out = static_cast<std::uint32_t>(v);
      std::memcpy(packed + k, &out, 4);
    }
  }
  for (; k < n; ++k) {
    packed[k] = static_cast<std::uint8_t>((values[2 * k] & 15) | (values[2 * k + 1] << 4));
  }
}

void write_chunk_nbt(std::int32_t cx, std::int32_t cz, const Chunk& chunk, bool populated,
                     std::vector<std::uint8_t>& out, bool no_block_light) {
  write_record(cx, cz, chunk.blocks, chunk.data_nibbles, chunk.sky_light_nibbles,
               no_block_light ? nullptr : chunk.block_light_nibbles, chunk.height_map, chunk.entities,
               chunk.tile_entities, populated, out);
}

int write_chunk_nbt(std::int32_t cx, std::int32_t cz, const std::vector<std::uint8_t>& blocks,
                    const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& sky_light,
                    const std::vector<std::uint8_t>& block_light, const std::vector<std::uint8_t>& height_map,
                    const std::vector<Entity>& entities, const std::vector<TileEntity>& tile_entities, bool populated,
                    std::vector<std::uint8_t>& out) {
  const std::size_t n = kChunkBlocks;
  if (blocks.size() != n || data.size() != n || sky_light.size() != n || block_light.size() != n ||
      height_map.size() != kHeightMapSize) {
    return -1;
  }
  std::vector<std::uint8_t> packed(3 * kPacked);
  std::uint8_t* const data_nibbles = packed.data();
  std::uint8_t* const sky_nibbles = data_nibbles + kPacked;
  std::uint8_t* const light_nibbles = sky_nibbles + kPacked;
  pack_nibbles(data.data(), kPacked, data_nibbles);
  pack_nibbles(sky_light.data(), kPacked, sky_nibbles);
  pack_nibbles(block_light.data(), kPacked, light_nibbles);
  write_record(cx, cz, blocks.data(), data_nibbles, sky_nibbles, light_nibbles, height_map.data(), entities,
               tile_entities, populated, out);
  return 0;
}

}  // namespace ardoven
