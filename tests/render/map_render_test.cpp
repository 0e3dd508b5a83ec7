// Map pictures from hand-built region files: one chunk of known columns
// gives known pixels in every view, chunks land where the map has them, and
// damage is listed while the rest is drawn.
#include "render/map_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "format/chunk_nbt.h"
#include "format/compression.h"
#include "format/region_file.h"
#include "job/region_buffer.h"
#include "render/block_colours.h"
#include "render/legend.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

constexpr std::uint8_t kStone = 1, kGrass = 2, kSand = 12, kWater = 9, kLeaves = 18, kGlass = 20, kIce = 79,
                       kGlassPane = 102;

void column(Chunk& c, int x, int z, int top, std::uint8_t id, std::uint8_t below = kStone) {
  std::uint8_t* col = c.blocks + block_index(x, 0, z);
  std::memset(col, below, static_cast<std::size_t>(top));
  col[top] = id;
}

// Stone up to y 10 everywhere; column (0, 0) grass at 20 over stone; column
// (3, 3) water from 5 to 10 over sand at 4; column (15, 15) air only.
OwnedChunk known_chunk() {
  OwnedChunk owned;
  Chunk& c = owned.chunk();
  for (int x = 0; x < 16; ++x)
    for (int z = 0; z < 16; ++z) column(c, x, z, 10, kStone);
  column(c, 0, 0, 20, kGrass);
  std::memset(c.blocks + block_index(3, 0, 3), kStone, 4);
  c.blocks[block_index(3, 4, 3)] = kSand;
  std::memset(c.blocks + block_index(3, 5, 3), kWater, 6);
  std::memset(c.blocks + block_index(15, 0, 15), 0, 128);
  return owned;
}

// Writes region files holding the given chunks, by default all with the
// known columns.
void write_map(
    const std::filesystem::path& map, const std::vector<std::pair<int, int>>& chunks,
    const std::function<OwnedChunk(int cx, int cz)>& make = [](int, int) { return known_chunk(); }) {
  std::filesystem::create_directories(map / "region");
  std::map<std::pair<int, int>, RegionFileBuilder> regions;
  std::vector<std::uint8_t> nbt;
  for (const auto& [cx, cz] : chunks) {
    const OwnedChunk owned = make(cx, cz);
    write_chunk_nbt(cx, cz, owned.chunk(), true, nbt);
    const auto z = zlib_compress(nbt.data(), nbt.size(), 6);
    const int rx = cx >> 5, rz = cz >> 5;
    regions[{rx, rz}].add_chunk(cx - rx * 32, cz - rz * 32, z.data(), z.size());
  }
  for (const auto& [pos, b] : regions) {
    std::ofstream out(map / "region" / region_file_name(pos.first, pos.second), std::ios::binary);
    const std::vector<std::uint8_t> file = b.file_bytes();
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
}

std::uint32_t rgba(Rgb c, float factor = 1.0f) {
  auto ch = [&](std::uint8_t v) { return static_cast<std::uint32_t>(std::min(255.0f, std::round(float(v) * factor))); };
  return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | 255u;
}

float height_factor(int y) { return 0.8f + 0.4f * float(y) / 127.0f; }

class MapRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { map_ = testing::fresh_temp_folder("render") / "Map"; }
  void TearDown() override { std::filesystem::remove_all(map_.parent_path()); }
  MapPicture render(RenderView view, int scale = 1, int y = 64, int threads = 2) {
    return render_map(map_, {view, scale, y, threads});
  }
  std::filesystem::path map_;
};

TEST_F(MapRenderTest, OneChunkOfKnownColumnsGivesKnownPixels) {
  write_map(map_, {{0, 0}});
  const MapPicture top = render(RenderView::Top);
  ASSERT_EQ(top.width, 16);
  ASSERT_EQ(top.height, 16);
  EXPECT_TRUE(top.damage.empty());
  EXPECT_EQ(top.chunks, 1);
  // Flat stone, its north-west neighbour as high: the height factor only.
  EXPECT_EQ(top.pixel(8, 8), rgba(block_colour(kStone), height_factor(10)));
  // The grass column has no north-west neighbour; the stone south-east of
  // it lies 10 lower and is darker than flat stone.
  EXPECT_EQ(top.pixel(0, 0), rgba(block_colour(kGrass), height_factor(20)));
  EXPECT_EQ(top.pixel(1, 1), rgba(block_colour(kStone), height_factor(10) * 0.7f));
  // Water: between the water's colour and the sand's, at the surface height.
  const std::uint32_t water = top.pixel(3, 3);
  const Rgb w = block_colour(kWater), s = block_colour(kSand);
  const auto blue = (water >> 8) & 0xFF;
  EXPECT_GT(blue, std::min(w.b, s.b) * height_factor(10) - 1);
  EXPECT_LT(blue, std::max(w.b, s.b) * height_factor(10) + 1);
  EXPECT_NE(water, rgba(w, height_factor(10)));
  EXPECT_EQ(top.pixel(15, 15), rgba({16, 16, 16}, height_factor(0) * 0.7f));  // air only, 10 below its neighbour

  const MapPicture height = render(RenderView::Height);
  EXPECT_EQ(height.pixel(0, 0), rgba({40, 40, 40}));  // 20 * 255 / 127
  EXPECT_EQ(height.pixel(8, 8), rgba({20, 20, 20}));
  EXPECT_EQ(height.pixel(15, 15), rgba({16, 16, 16}));

  const MapPicture cave = render(RenderView::Cave, 1, 15);
  EXPECT_EQ(cave.pixel(0, 0), rgba(block_colour(kStone)));  // inside the grass column
  EXPECT_EQ(cave.pixel(8, 8), rgba({24, 24, 32}));          // above the stone: air
  EXPECT_EQ(render(RenderView::Cave, 1, 7).pixel(3, 3), rgba(block_colour(kWater)));
}

TEST_F(MapRenderTest, ChunksLandWhereTheMapHasThemAndGapsStayTransparent) {
  // Chunk -1 lies in region -1; chunk (1, 2) leaves a gap at (0, 1).
  write_map(map_, {{-1, 1}, {1, 2}, {0, 2}});
  for (int threads : {1, 2}) {
    const MapPicture p = render(RenderView::Height, 1, 64, threads);
    EXPECT_EQ(p.chunk_x_min, -1);
    EXPECT_EQ(p.chunk_z_min, 1);
    ASSERT_EQ(p.width, 48);
    ASSERT_EQ(p.height, 32);
    EXPECT_EQ(p.chunks, 3);
    EXPECT_EQ(p.pixel(0, 0), rgba({40, 40, 40}));    // grass corner of chunk (-1, 1)
    EXPECT_EQ(p.pixel(32, 16), rgba({40, 40, 40}));  // of chunk (1, 2)
    EXPECT_EQ(p.pixel(16, 0) & 0xFF, 0u);            // chunk (0, 1) is absent
    EXPECT_EQ(p.pixel(47, 31), rgba({16, 16, 16}));
  }
}

TEST_F(MapRenderTest, ScaleAveragesTheBlocksOfAPixel) {
  write_map(map_, {{0, 0}});
  const MapPicture p = render(RenderView::Height, 4);
  ASSERT_EQ(p.width, 4);
  // The top-left pixel: one column at 20 (grey 40), fifteen at 10 (grey 20).
  const std::uint8_t grey = (40 + 15 * 20 + 8) / 16;
  EXPECT_EQ(p.pixel(0, 0), rgba({grey, grey, grey}));
  EXPECT_EQ(render(RenderView::Height, 2).width, 8);
}

TEST_F(MapRenderTest, DamageIsListedAndTheRestDrawn) {
  write_map(map_, {{0, 0}, {0, 1}, {40, 0}, {41, 0}});
  // Region 1.0 loses the body of its second chunk only; chunk (0, 1) of
  // region 0.0 gets a bad stream.
  std::filesystem::resize_file(map_ / "region" / "r.1.0.mcr", 8192 + 4096);
  {
    std::fstream f(map_ / "region" / "r.0.0.mcr", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8192 + 4096 * 1 + 5 + 2);  // (0, 1) starts at sector 3
    f.write("\xFF\xFF\xFF\xFF", 4);
  }
  const MapPicture p = render(RenderView::Top);
  const std::vector<std::string> all = p.damage.all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0].find("r.0.0.mcr, chunk (0, 1): bad compressed data"), std::string::npos) << all[0];
  EXPECT_NE(all[1].find("r.1.0.mcr, chunk (9, 0): its sectors 3..3 lie past the end"), std::string::npos) << all[1];
  EXPECT_EQ(p.damage.counts_text(), "2 chunks");
  // Chunk (40, 0) of the cut file is drawn: a fault of one entry costs only
  // that chunk. The picture ends with it, not with the lost (41, 0).
  EXPECT_EQ(p.chunks, 2);
  ASSERT_EQ(p.width, 41 * 16);
  EXPECT_EQ(p.pixel(8, 8) & 0xFF, 255u);
  EXPECT_EQ(p.pixel(8, 24) & 0xFF, 0u);
  EXPECT_EQ(p.pixel(40 * 16 + 8, 8) & 0xFF, 255u);
}

// A map of nothing but damage asks for no picture, however far apart its
// files lie.
TEST_F(MapRenderTest, NothingReadableGivesNoPicture) {
  write_map(map_, {{0, 0}, {1000, 1000}});
  for (const char* name : {"r.0.0.mcr", "r.31.31.mcr"}) {
    std::fstream f(map_ / "region" / name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8192 + 5);
    f.write("\x12\x34", 2);
  }
  const MapPicture p = render(RenderView::Top);
  EXPECT_EQ(p.width, 0);
  EXPECT_TRUE(p.rgba.empty());
  EXPECT_EQ(p.listed, 2);
  EXPECT_EQ(p.damage.counts_text(), "2 chunks");
}

// Many bad chunks read as one line per file unless every one is asked for.
TEST(DamageReport, SummarisesPerFile) {
  DamageReport d;
  for (int i = 0; i < 40; ++i) d.add_chunk("r.0.0.mcr", "r.0.0.mcr, chunk (" + std::to_string(i) + ", 0): bad");
  d.add_file("r.1.0.mcr", "r.1.0.mcr: the file is 0 bytes long");
  for (int i = 0; i < 30; ++i) d.add_file("r." + std::to_string(i) + ".5.mcr", "r." + std::to_string(i) + ".5.mcr: x");
  EXPECT_EQ(d.damaged_files(), 31);
  EXPECT_EQ(d.damaged_chunks(), 40);
  EXPECT_EQ(d.counts_text(), "31 region files and 40 chunks");
  EXPECT_EQ(d.all().size(), 71u);
  EXPECT_EQ(d.lines(true).size(), 71u);
  const std::vector<std::string> short_lines = d.lines(false, 20);
  ASSERT_EQ(short_lines.size(), 21u);
  EXPECT_EQ(short_lines.back(), "... and 12 more damaged files (--verbose lists every one)");
  const auto first = std::find_if(short_lines.begin(), short_lines.end(),
                                  [](const std::string& l) { return l.rfind("r.0.0.mcr", 0) == 0; });
  ASSERT_NE(first, short_lines.end());
  EXPECT_EQ(*first,
            "r.0.0.mcr, chunk (0, 0): bad (and 39 more damaged chunks in r.0.0.mcr; --verbose lists every one)");
}

TEST_F(MapRenderTest, AnEmptyFolderGivesAnEmptyPictureAndBadOptionsAreRefused) {
  std::filesystem::create_directories(map_);
  const MapPicture p = render(RenderView::Top);
  EXPECT_EQ(p.width, 0);
  EXPECT_TRUE(p.damage.empty());
  EXPECT_EQ(check_render_options({RenderView::Top, 3, 64, 1}), "The scale must be 1, 2 or 4");
  EXPECT_EQ(check_render_options({RenderView::Cave, 1, 128, 1}), "The level of the cave slice must be 0..127");
  EXPECT_EQ(check_render_options({RenderView::Top, 1, 128, 1}), "");
}

// Every column alike: stone up to 9, grass at 10, and `over` (if any) at
// `over_y` with air between.
OwnedChunk grass_under(std::uint8_t over, int over_y) {
  OwnedChunk owned;
  for (int x = 0; x < 16; ++x) {
    for (int z = 0; z < 16; ++z) {
      column(owned.chunk(), x, z, 10, kGrass);
      if (over != 0) owned.chunk().blocks[block_index(x, over_y, z)] = over;
    }
  }
  return owned;
}

double luminance(std::uint32_t rgba) {
  return 0.299 * double(rgba >> 24) + 0.587 * double((rgba >> 16) & 0xFF) + 0.114 * double((rgba >> 8) & 0xFF);
}

// A see-through block over grass: the pixel lies between the two colours on
// every channel where they differ, and is neither of them.
TEST_F(MapRenderTest, SeeThroughBlocksShowWhatLiesBelow) {
  for (const std::uint8_t over : {kGlass, kIce, kGlassPane}) {
    std::filesystem::remove_all(map_);
    write_map(map_, {{0, 0}}, [&](int, int) { return grass_under(over, 20); });
    const MapPicture p = render(RenderView::Top);
    ASSERT_EQ(p.width, 16);
    // Flat: only the height factor of the top block's level shades it.
    const float f = height_factor(20);
    const std::uint32_t px = p.pixel(8, 8);
    const Rgb a = block_colour(over), b = block_colour(kGrass);
    const int got[3] = {int(px >> 24), int((px >> 16) & 0xFF), int((px >> 8) & 0xFF)};
    const int top[3] = {a.r, a.g, a.b}, under[3] = {b.r, b.g, b.b};
    for (int k = 0; k < 3; ++k) {
      if (std::abs(top[k] - under[k]) < 8) continue;
      const float unshaded = float(got[k]) / f;
      EXPECT_GT(unshaded, float(std::min(top[k], under[k])) + 2) << "block " << int(over) << " channel " << k;
      EXPECT_LT(unshaded, float(std::max(top[k], under[k])) - 2) << "block " << int(over) << " channel " << k;
    }
    EXPECT_EQ(p.blocks[over], 256) << "the legend counts the block seen, not the one beneath";
  }
}

// Leaves read clearly darker than grass in the picture, though a canopy
// stands higher (brighter) and its north-west edge faces the light.
TEST_F(MapRenderTest, LeavesReadDarkerThanGrass) {
  write_map(map_, {{0, 0}}, [](int, int) {
    OwnedChunk owned = grass_under(0, 0);
    for (int x = 8; x < 16; ++x)
      for (int z = 0; z < 16; ++z) owned.chunk().blocks[block_index(x, 14, z)] = kLeaves;
    return owned;
  });
  const MapPicture p = render(RenderView::Top);
  const double grass = luminance(p.pixel(4, 8));
  EXPECT_LT(luminance(p.pixel(12, 8)), 0.6 * grass);  // inside the canopy
  EXPECT_LT(luminance(p.pixel(8, 8)), 0.8 * grass);   // its lit edge
}

// Chunks that differ from one another (a raised column placed by position),
// so that a chunk or a band drawn in the wrong place shows.
OwnedChunk marked_chunk(int cx, int cz) {
  OwnedChunk owned = known_chunk();
  const int x = (cx * 7 + cz * 3) & 15, z = (cx * 5 + cz * 11) & 15;
  column(owned.chunk(), x, z, 30 + ((cx * 13 + cz * 17) & 63), kSand);
  return owned;
}

// Chunks in four regions around the origin, more chunk rows than the
// drawing keeps in flight, with gaps.
std::vector<std::pair<int, int>> scattered_chunks() {
  std::vector<std::pair<int, int>> chunks;
  for (int cz = -6; cz < 40; ++cz)
    for (int cx = -35; cx < 36; cx += 1 + ((cz * 7 + cx) & 7)) chunks.emplace_back(cx, cz);
  return chunks;
}

// The picture, its damage list and its counts do not depend on how many
// threads draw it.
TEST_F(MapRenderTest, SamePictureForAnyThreadCount) {
  write_map(map_, scattered_chunks(), marked_chunk);
  // One bad chunk in each of two files, met by different threads.
  for (const char* name : {"r.-1.-1.mcr", "r.0.1.mcr"}) {
    std::fstream f(map_ / "region" / name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8192 + 5 + 2);
    f.write("\xFF\xFF\xFF\xFF", 4);
  }
  for (const RenderView view : {RenderView::Top, RenderView::Cave}) {
    const MapPicture one = render(view, 1, 40, 1);
    ASSERT_GT(one.width, 0);
    EXPECT_EQ(one.damage.damaged_chunks(), 2);
    for (int threads : {2, 3, 8}) {
      const MapPicture many = render(view, 1, 40, threads);
      EXPECT_TRUE(many.rgba == one.rgba) << threads << " threads";
      EXPECT_EQ(many.damage.all(), one.damage.all()) << threads << " threads";
      EXPECT_EQ(many.chunks, one.chunks);
      EXPECT_TRUE(many.blocks == one.blocks);
    }
  }
}

// A tile holds the whole picture's pixels for its area, shading at its
// edges included, and nothing where the map has no chunks.
TEST_F(MapRenderTest, TilesMatchTheWholePicture) {
  write_map(map_, scattered_chunks(), marked_chunk);
  const MapSource source(map_);
  struct Case {
    int scale;
    BlockArea area;
  };
  for (const Case& c : {Case{1, {-40, -24, 80, 64}},     // across the region corner at the origin
                        Case{1, {-600, -120, 64, 48}},   // partly west of the map
                        Case{2, {-64, 480, 96, 96}},     // across a region row
                        Case{4, {-96, -48, 128, 640}},   // tall, across both
                        Case{1, {4000, 4000, 32, 32}}})  // off the map
  {
    const MapPicture whole = render(RenderView::Top, c.scale);
    const int w = c.area.width / c.scale, h = c.area.length / c.scale;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(w) * h * 4, 0xAB);
    const TileResult r =
        render_tile(source, c.area, {RenderView::Top, c.scale, 64, 1}, tile.data(), static_cast<std::size_t>(w) * 4);
    const int ox = (c.area.x - whole.chunk_x_min * 16) / c.scale, oz = (c.area.z - whole.chunk_z_min * 16) / c.scale;
    int mismatches = 0, opaque = 0;
    for (int z = 0; z < h; ++z) {
      for (int x = 0; x < w; ++x) {
        const std::uint8_t* p = tile.data() + (static_cast<std::size_t>(z) * w + x) * 4;
        const std::uint32_t got = (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        const int wx = ox + x, wz = oz + z;
        const bool inside = wx >= 0 && wz >= 0 && wx < whole.width && wz < whole.height;
        const std::uint32_t want = inside ? whole.pixel(wx, wz) : 0u;
        mismatches += got != want;
        opaque += (got & 0xFF) != 0;
      }
    }
    EXPECT_EQ(mismatches, 0) << "scale " << c.scale << " at " << c.area.x << ", " << c.area.z;
    EXPECT_EQ(opaque > 0, r.chunks > 0) << "scale " << c.scale << " at " << c.area.x << ", " << c.area.z;
  }
  std::vector<std::uint8_t> buffer(16 * 16 * 4);
  EXPECT_THROW(render_tile(source, {1, 0, 32, 32}, {RenderView::Top, 2, 64, 1}, buffer.data(), 64),
               std::invalid_argument);
}

// The legend names the most common blocks first, in the view's colours, and
// keeps its size whatever the counts.
TEST(Legend, MostCommonBlocksFirstInASizeFixedByTheWidth) {
  BlockCounts counts{};
  counts[kGrass] = 500, counts[kWater] = 900, counts[kSand] = 10;
  const int width = legend_width(96);
  EXPECT_GE(width, 96);
  const std::vector<std::uint8_t> strip = draw_legend(counts, RenderView::Top, width);
  ASSERT_EQ(strip.size(), static_cast<std::size_t>(width) * legend_height(width) * 4);
  BlockCounts many{};
  for (int id = 1; id < 40; ++id) many[static_cast<std::size_t>(id)] = id;
  EXPECT_EQ(draw_legend(many, RenderView::Cave, width).size(), strip.size());
  // Swatches are found by their colours, in order down the strip (one
  // entry a line at this width).
  auto first_row_of = [&](Rgb c) {
    for (int y = 0; y < legend_height(width); ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = strip.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        if (p[0] == c.r && p[1] == c.g && p[2] == c.b) return y;
      }
    }
    return -1;
  };
  const int water = first_row_of(block_colour(kWater)), grass = first_row_of(block_colour(kGrass)),
            sand = first_row_of(block_colour(kSand));
  ASSERT_GE(water, 0);
  EXPECT_LT(water, grass);
  EXPECT_LT(grass, sand);
  EXPECT_EQ(first_row_of(block_colour(10)), -1);  // lava: not in the picture
}

}  // namespace
}  // namespace ardoven
