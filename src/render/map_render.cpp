#include "render/map_render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "format/chunk_reader.h"
#include "format/nbt_reader.h"
#include "format/region_listing.h"
#include "format/region_reader.h"
#include "render/block_colours.h"

namespace ardoven {

namespace {

constexpr int kChunkSide = 16;
constexpr int kRegionSide = 32;
constexpr int kTopY = 127;
// A picture beyond this many pixels (2 GiB of RGBA) is refused: a stray
// region file far from the map would otherwise ask for absurd amounts.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 29;
constexpr Rgb kAirOnly{16, 16, 16};  // a column with no block at all
constexpr Rgb kCaveAir{24, 24, 32};  // air in the cave slice

// While chunks are drawn, a pixel's alpha byte holds 128 + the height of its
// top block (0 = no chunk there); the finishing pass turns it into shading
// and full opacity. This keeps the picture at four bytes a pixel.
constexpr std::uint8_t kDrawn = 128;

struct Layout {
  int cx_min = 0, cz_min = 0;
  int chunks_w = 0, chunks_l = 0;
  int scale = 1;
  int per_chunk() const { return kChunkSide / scale; }
  int width() const { return chunks_w * per_chunk(); }
  int height() const { return chunks_l * per_chunk(); }
  bool contains(int cx, int cz) const {
    return cx >= cx_min && cx < cx_min + chunks_w && cz >= cz_min && cz < cz_min + chunks_l;
  }
};

struct Column {
  int r = 0, g = 0, b = 0;
  int height = 0;
};

Column column_of(Rgb c, int height) { return {c.r, c.g, c.b, height}; }

Column column_colour(const std::uint8_t* col, const RenderOptions& o) {
  if (o.view == RenderView::Cave) {
    const std::uint8_t id = col[o.y];
    return column_of(is_air(id) ? kCaveAir : block_colour(id), o.y);
  }
  int y = kTopY;
  while (y >= 0 && is_air(col[y])) --y;
  if (y < 0) return column_of(kAirOnly, 0);
  if (o.view == RenderView::Height) {
    const int grey = (y * 255 + kTopY / 2) / kTopY;
    return {grey, grey, grey, y};
  }
  const Rgb top = block_colour(col[y]);
  if (!is_water(col[y])) return column_of(top, y);
  // Water: the deeper, the less of the ground shows through (opacity in
  // percent, 45 for one block of water, at most 90).
  const int surface = y;
  while (y >= 0 && (is_water(col[y]) || is_air(col[y]))) --y;
  const Rgb below = y >= 0 ? block_colour(col[y]) : kAirOnly;
  const int a = std::min(90, 45 + 6 * (surface - y));
  auto mix = [a](int under, int over) { return (under * (100 - a) + over * a + 50) / 100; };
  return {mix(below.r, top.r), mix(below.g, top.g), mix(below.b, top.b), surface};
}

// Draws one chunk's columns (averaged scale x scale) into its pixels.
void draw_chunk(const ChunkData& chunk, int cx, int cz, const Layout& layout, const RenderOptions& o,
                std::vector<std::uint8_t>& rgba) {
  const int s = layout.scale;
  const int ppc = layout.per_chunk();
  const int cells = s * s;
  const std::size_t width = static_cast<std::size_t>(layout.width());
  const int px0 = (cx - layout.cx_min) * ppc;
  const int pz0 = (cz - layout.cz_min) * ppc;
  for (int pz = 0; pz < ppc; ++pz) {
    for (int px = 0; px < ppc; ++px) {
      Column sum;
      for (int dz = 0; dz < s; ++dz) {
        for (int dx = 0; dx < s; ++dx) {
          const int x = px * s + dx, z = pz * s + dz;
          const Column c = column_colour(chunk.blocks.data() + x * 2048 + z * 128, o);
          sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.height += c.height;
        }
      }
      std::uint8_t* p =
          rgba.data() + (static_cast<std::size_t>(pz0 + pz) * width + static_cast<std::size_t>(px0 + px)) * 4;
      p[0] = static_cast<std::uint8_t>((sum.r + cells / 2) / cells);
      p[1] = static_cast<std::uint8_t>((sum.g + cells / 2) / cells);
      p[2] = static_cast<std::uint8_t>((sum.b + cells / 2) / cells);
      p[3] = static_cast<std::uint8_t>(kDrawn + (sum.height + cells / 2) / cells);
    }
  }
}

// Relief shading of the top view: a pixel higher than its north-west
// neighbour faces the light and is brighter, a lower one darker; higher
// ground is a little brighter overall.
void finish(const Layout& layout, const RenderOptions& o, std::vector<std::uint8_t>& rgba) {
  const int w = layout.width(), h = layout.height();
  // Shading reads the neighbours' heights before they are replaced: walk
  // from the south-east corner back.
  for (int z = h - 1; z >= 0; --z) {
    for (int x = w - 1; x >= 0; --x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(z) * static_cast<std::size_t>(w) + x) * 4;
      if (p[3] < kDrawn) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      if (o.view == RenderView::Top) {
        const int height = p[3] - kDrawn;
        float factor = 0.8f + 0.4f * float(height) / float(kTopY);
        if (x > 0 && z > 0) {
          const std::uint8_t nw =
              rgba[((static_cast<std::size_t>(z) - 1) * static_cast<std::size_t>(w) + x - 1) * 4 + 3];
          if (nw >= kDrawn) {
            const float step = float(height - (nw - kDrawn)) / float(layout.scale);
            factor *= 1.0f + std::clamp(step * 0.12f, -0.3f, 0.3f);
          }
        }
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<std::uint8_t>(std::min(255.0f, std::round(float(p[k]) * factor)));
      }
      p[3] = 255;
    }
  }
}

class Renderer {
 public:
  Renderer(std::vector<RegionFileRef> regions, const Layout& layout, const RenderOptions& o, MapPicture& picture,
           RenderProgress* progress, const std::atomic<bool>* stop)
      : regions_(std::move(regions)), layout_(layout), o_(o), picture_(picture), progress_(progress), stop_(stop) {}

  void run(int threads) {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back([this] { work(); });
    work();
    for (auto& t : pool) t.join();
  }

 private:
  void work() {
    ChunkInflater inflater;
    std::vector<std::uint8_t> nbt;
    ChunkData chunk;
    std::int64_t drawn = 0;
    DamageReport damage;
    for (;;) {
      const std::size_t k = next_.fetch_add(1);
      if (k >= regions_.size() || stopped()) break;
      drawn += draw_region(regions_[k], inflater, nbt, chunk, damage);
      if (progress_ != nullptr) progress_->regions_done.fetch_add(1);
    }
    std::lock_guard lock(mutex_);
    picture_.chunks += drawn;
    picture_.damage.merge(damage);
  }

  bool stopped() const { return stop_ != nullptr && stop_->load(); }

  std::int64_t draw_region(const RegionFileRef& file, ChunkInflater& inflater, std::vector<std::uint8_t>& nbt,
                           ChunkData& chunk, DamageReport& damage) {
    const std::string name = file.path.filename().string();
    std::int64_t drawn = 0;
    try {
      // The header was checked when the map was listed; its faults are
      // already in the report. A file changed since then is read as it is now.
      const RegionReader region = RegionReader::open(file.path);
      for (const RegionChunkEntry& entry : region.chunks()) {
        if (stopped()) break;
        const int cx = file.rx * kRegionSide + entry.lx, cz = file.rz * kRegionSide + entry.lz;
        try {
          read_chunk_nbt(region, entry, inflater, nbt);
          decode_chunk_nbt(nbt, chunk, {.light_and_data = false, .entities = false});
          // Drawn where the file puts it: each chunk owns its pixels.
          if (chunk.x != cx || chunk.z != cz) {
            throw MapReadError("the record is of chunk (" + std::to_string(chunk.x) + ", " + std::to_string(chunk.z) +
                               "), not of (" + std::to_string(cx) + ", " + std::to_string(cz) + ")");
          }
          if (!layout_.contains(cx, cz)) throw MapReadError("its location entry changed while the map was read");
          std::call_once(allocated_, [this] { allocate(); });
          draw_chunk(chunk, cx, cz, layout_, o_, picture_.rgba);
          ++drawn;
        } catch (const MapReadError& e) {
          damage.add_chunk(name, chunk_message(e.what(), region, entry));
        } catch (const nbt::NbtError& e) {
          damage.add_chunk(name, chunk_message(e.what(), region, entry));
        }
        if (progress_ != nullptr) progress_->chunks_done.fetch_add(1);
      }
    } catch (const MapReadError& e) {
      damage.add_file(name, e.what());
    }
    return drawn;
  }

  // The picture is made for the first chunk that can be drawn, so that a
  // map of nothing but damage asks for no memory.
  void allocate() {
    picture_.width = layout_.width();
    picture_.height = layout_.height();
    picture_.chunk_x_min = layout_.cx_min;
    picture_.chunk_z_min = layout_.cz_min;
    picture_.rgba.assign(static_cast<std::size_t>(layout_.width()) * static_cast<std::size_t>(layout_.height()) * 4, 0);
  }

  static std::string chunk_message(const std::string& what, const RegionReader& region, const RegionChunkEntry& entry) {
    return what.rfind(region.label(), 0) == 0 ? what : chunk_label(region, entry) + ": " + what;
  }

  std::vector<RegionFileRef> regions_;
  Layout layout_;
  RenderOptions o_;
  MapPicture& picture_;
  RenderProgress* progress_;
  const std::atomic<bool>* stop_;
  std::atomic<std::size_t> next_{0};
  std::once_flag allocated_;
  std::mutex mutex_;
};

}  // namespace

std::uint32_t MapPicture::pixel(int x, int z) const {
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(z) * static_cast<std::size_t>(width) + x) * 4;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string check_render_options(const RenderOptions& o) {
  if (o.scale != 1 && o.scale != 2 && o.scale != 4) return "The scale must be 1, 2 or 4";
  if (o.view == RenderView::Cave && (o.y < 0 || o.y > kTopY)) return "The level of the cave slice must be 0..127";
  if (o.threads < 1) return "At least one thread is needed";
  return {};
}

MapPicture render_map(const std::filesystem::path& map_folder, const RenderOptions& options, RenderProgress* progress,
                      const std::atomic<bool>* stop) {
  if (const std::string e = check_render_options(options); !e.empty()) throw std::invalid_argument(e);
  MapPicture picture;
  RegionListing listing = scan_region_folder(map_folder);
  for (const std::string& problem : listing.problems) {
    // "region/r.0.0.mcr: ..." counts as that file.
    const std::string key = problem.substr(0, problem.find(':'));
    picture.damage.add_file(key.substr(key.rfind('/') + 1), problem);
  }
  // The picture spans the chunks whose location entries can be used: a
  // stray entry of a damaged header does not stretch it.
  std::vector<RegionFileRef> regions;
  Layout layout;
  layout.scale = options.scale;
  int cx_max = std::numeric_limits<int>::min(), cz_max = cx_max;
  layout.cx_min = layout.cz_min = std::numeric_limits<int>::max();
  for (RegionFileRef& f : listing.files) {
    const std::string name = f.path.filename().string();
    try {
      const RegionHeader header = read_region_header(f.path);
      for (const ChunkFault& fault : header.faults) picture.damage.add_chunk(name, fault.message);
      for (const RegionChunkEntry& e : header.chunks) {
        const int cx = f.rx * kRegionSide + e.lx, cz = f.rz * kRegionSide + e.lz;
        layout.cx_min = std::min(layout.cx_min, cx), cx_max = std::max(cx_max, cx);
        layout.cz_min = std::min(layout.cz_min, cz), cz_max = std::max(cz_max, cz);
        ++picture.listed;
      }
      if (!header.chunks.empty()) regions.push_back(std::move(f));
    } catch (const MapReadError& e) {
      picture.damage.add_file(name, e.what());
    }
  }
  if (progress != nullptr) {
    progress->chunks_total = picture.listed;
    progress->regions_total = static_cast<int>(regions.size());
  }
  if (picture.listed > 0) {
    layout.chunks_w = cx_max - layout.cx_min + 1;
    layout.chunks_l = cz_max - layout.cz_min + 1;
    const std::int64_t pixels = std::int64_t{layout.width()} * layout.height();
    if (pixels > kMaxPixels) {
      throw std::runtime_error("The map spans " + std::to_string(layout.width()) + " x " +
                               std::to_string(layout.height()) + " pixels at this scale, too many for one picture");
    }
  }
  const int threads = std::max(1, std::min<int>(options.threads, static_cast<int>(regions.size())));
  Renderer(std::move(regions), layout, options, picture, progress, stop).run(threads);
  if (picture.width > 0) finish(layout, options, picture.rgba);
  return picture;
}

}  // namespace ardoven
