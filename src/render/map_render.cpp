#include "render/map_render.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "format/chunk_reader.h"
#include "format/nbt_reader.h"
#include "format/region_listing.h"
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
// See-through layers looked through in one column at most; what lies below
// more of them is taken to be the last one's colour.
constexpr int kMaxLayers = 8;

// While chunks are drawn, a pixel's alpha byte holds 128 + the height of its
// top block (0 = no chunk there); shading turns it into full opacity. This
// keeps the picture at four bytes a pixel.
constexpr std::uint8_t kDrawn = 128;

// The colours and see-through opacities of all ids, looked up once: the
// drawing asks for them for every column.
struct Palette {
  std::array<Rgb, 256> colour;
  std::array<int, 256> opacity;
  Palette() {
    for (int id = 0; id < 256; ++id) {
      colour[static_cast<std::size_t>(id)] = block_colour(static_cast<std::uint8_t>(id));
      opacity[static_cast<std::size_t>(id)] = see_through_opacity(static_cast<std::uint8_t>(id));
    }
  }
};
const Palette kPalette;

Rgb colour_of(std::uint8_t id) { return kPalette.colour[id]; }

// round() for the shading's products (0 <= x < 2^23) without a library call:
// the difference to the truncated value is exact, so halves go up as they
// do with round().
inline int round_up_halves(float x) {
  const int whole = static_cast<int>(x);
  return whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0);
}

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Column {
  int r = 0, g = 0, b = 0;
  int height = 0;
  std::uint8_t id = 0;  // the block the column shows (for the legend's counts)
};

Column column_of(Rgb c, int height, std::uint8_t id) { return {c.r, c.g, c.b, height, id}; }

// The highest block of a column that is not air, -1 for none. The air above
// the ground is most of a column: it is skipped eight bytes at a time.
int top_solid(const std::uint8_t* col) {
  int y = kTopY;
  for (std::uint64_t eight = 0; y >= 7; y -= 8) {
    std::memcpy(&eight, col + y - 7, sizeof eight);
    if (eight != 0) break;
  }
  while (y >= 0 && is_air(col[y])) --y;
  return y;
}

// The top view of one column: the first block that is not air, and through
// water and the see-through blocks what lies beneath, each layer hiding its
// share of what is under it.
Column top_column(const std::uint8_t* col) {
  int y = top_solid(col);
  if (y < 0) return column_of(kAirOnly, 0, 0);
  const int surface = y;
  const std::uint8_t shown = col[y];
  struct Layer {
    Rgb colour;
    int opacity;  // percent
  };
  std::array<Layer, kMaxLayers> layers;
  int n = 0;
  Rgb base = kAirOnly;  // what the layers lie over
  while (y >= 0) {
    const std::uint8_t id = col[y];
    if (is_air(id)) {
      --y;
    } else if (is_water(id)) {
      // The deeper, the less of the ground shows through (45% for one
      // block of water, at most 90%).
      const int top = y;
      while (y >= 0 && (is_water(col[y]) || is_air(col[y]))) --y;
      layers[n++] = {colour_of(id), std::min(90, 45 + 6 * (top - y))};
    } else if (const int opacity = kPalette.opacity[id]; opacity > 0) {
      while (y >= 0 && col[y] == id) --y;
      layers[n++] = {colour_of(id), opacity};
    } else {
      base = colour_of(id);
      break;
    }
    if (n == kMaxLayers) {
      base = layers[--n].colour;
      break;
    }
  }
  int r = base.r, g = base.g, b = base.b;
  for (int i = n - 1; i >= 0; --i) {
    const int a = layers[static_cast<std::size_t>(i)].opacity;
    auto mix = [a](int under, int over) { return (under * (100 - a) + over * a + 50) / 100; };
    const Rgb& c = layers[static_cast<std::size_t>(i)].colour;
    r = mix(r, c.r), g = mix(g, c.g), b = mix(b, c.b);
  }
  return {r, g, b, surface, shown};
}

Column column_colour(const std::uint8_t* col, const RenderOptions& o) {
  if (o.view == RenderView::Cave) {
    const std::uint8_t id = col[o.y];
    return column_of(is_air(id) ? kCaveAir : colour_of(id), o.y, id);
  }
  if (o.view == RenderView::Top) return top_column(col);
  const int y = top_solid(col);
  if (y < 0) return column_of(kAirOnly, 0, 0);
  const int grey = (y * 255 + kTopY / 2) / kTopY;
  return {grey, grey, grey, y, col[y]};
}

// Draws the chunk's block columns [bx0, bx1) x [bz0, bz1) (multiples of the
// scale), each pixel the average of scale x scale columns; `dest` is the
// pixel of (bx0, bz0), rows `stride` bytes apart.
void draw_columns(const ChunkData& chunk, int bx0, int bz0, int bx1, int bz1, const RenderOptions& o,
                  std::uint8_t* dest, std::size_t stride, BlockCounts& counts) {
  const int s = o.scale;
  const int cells = s * s;
  for (int bz = bz0; bz < bz1; bz += s) {
    std::uint8_t* p = dest + static_cast<std::size_t>((bz - bz0) / s) * stride;
    for (int bx = bx0; bx < bx1; bx += s, p += 4) {
      Column sum;
      for (int dz = 0; dz < s; ++dz) {
        for (int dx = 0; dx < s; ++dx) {
          const Column c = column_colour(chunk.blocks.data() + (bx + dx) * 2048 + (bz + dz) * 128, o);
          sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.height += c.height;
          ++counts[c.id];
        }
      }
      p[0] = static_cast<std::uint8_t>((sum.r + cells / 2) / cells);
      p[1] = static_cast<std::uint8_t>((sum.g + cells / 2) / cells);
      p[2] = static_cast<std::uint8_t>((sum.b + cells / 2) / cells);
      p[3] = static_cast<std::uint8_t>(kDrawn + (sum.height + cells / 2) / cells);
    }
  }
}

// Turns drawn rows into finished pixels, one row after the other from north
// to south. Relief shading of the top view: a pixel higher than its
// north-west neighbour faces the light and is brighter, a lower one darker;
// higher ground is a little brighter overall. The shader keeps the heights
// of the row above, so that rows may come in several pieces.
class Shader {
 public:
  Shader(int width, const RenderOptions& o) : above_(static_cast<std::size_t>(width)), row_(above_), o_(o) {}

  void shade(std::uint8_t* row) {
    const std::size_t w = row_.size();
    for (std::size_t x = 0; x < w; ++x) row_[x] = row[x * 4 + 3];
    for (std::size_t x = 0; x < w; ++x) {
      std::uint8_t* p = row + x * 4;
      if (p[3] < kDrawn) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      if (o_.view == RenderView::Top) {
        const int height = p[3] - kDrawn;
        float factor = 0.8f + 0.4f * float(height) / float(kTopY);
        if (x > 0 && has_above_ && above_[x - 1] >= kDrawn) {
          const float step = float(height - (above_[x - 1] - kDrawn)) / float(o_.scale);
          factor *= 1.0f + std::clamp(step * 0.12f, -0.3f, 0.3f);
        }
        for (int k = 0; k < 3; ++k)
          p[k] = static_cast<std::uint8_t>(std::min(255, round_up_halves(float(p[k]) * factor)));
      }
      p[3] = 255;
    }
    std::swap(above_, row_);
    has_above_ = true;
  }

 private:
  std::vector<std::uint8_t> above_, row_;
  bool has_above_ = false;
  RenderOptions o_;
};

// A chunk that could not be drawn, in the order the picture meets it.
struct Fault {
  std::int64_t order = 0;
  std::string file;
  std::string message;
  bool whole_file = false;
};

void add_faults(std::vector<Fault>& faults, DamageReport& damage) {
  std::stable_sort(faults.begin(), faults.end(), [](const Fault& a, const Fault& b) { return a.order < b.order; });
  for (Fault& f : faults) {
    if (f.whole_file) {
      damage.add_file(f.file, std::move(f.message));
    } else {
      damage.add_chunk(f.file, std::move(f.message));
    }
  }
}

// What one thread needs to read chunks: reused from chunk to chunk.
class ChunkLoader {
 public:
  // Reads and decodes the chunk of `entry`, which the map has at (cx, cz).
  // False, with the fault noted, when it cannot be drawn.
  bool load(const RegionRecordReader& file, const RegionChunkEntry& entry, int cx, int cz, std::int64_t order,
            std::vector<Fault>& faults) {
    try {
      const std::string label = file.chunk_label(entry);
      inflater_.inflate(file.read(entry, record_), nbt_, label);
      decode_chunk_nbt(nbt_, chunk_, {.light_and_data = false, .entities = false});
      // Drawn where the file puts it: each chunk owns its pixels.
      if (chunk_.x != cx || chunk_.z != cz) {
        throw MapReadError("the record is of chunk (" + std::to_string(chunk_.x) + ", " + std::to_string(chunk_.z) +
                           "), not of (" + std::to_string(cx) + ", " + std::to_string(cz) + ")");
      }
      return true;
    } catch (const MapReadError& e) {
      faults.push_back({order, file.label(), message(e.what(), file, entry)});
    } catch (const nbt::NbtError& e) {
      faults.push_back({order, file.label(), message(e.what(), file, entry)});
    }
    return false;
  }

  const ChunkData& chunk() const { return chunk_; }

 private:
  static std::string message(const std::string& what, const RegionRecordReader& file, const RegionChunkEntry& entry) {
    return what.rfind(file.label(), 0) == 0 ? what : file.chunk_label(entry) + ": " + what;
  }

  ChunkInflater inflater_;
  std::vector<std::uint8_t> record_, nbt_;
  ChunkData chunk_;
};

// Opens a region file for reading its records; nullptr, with the fault
// noted, when it cannot be opened.
std::unique_ptr<RegionRecordReader> open_records(const MapSource::File& f, std::int64_t order,
                                                 std::vector<Fault>& faults) {
  try {
    return std::make_unique<RegionRecordReader>(f.path, f.name);
  } catch (const MapReadError& e) {
    faults.push_back({order, f.name, e.what(), true});
    return nullptr;
  }
}

bool stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// The whole picture, drawn a chunk row (a band of pixel rows) at a time.
// Work items are the parts of a band that lie in one region file, taken in
// order by the workers; at most `window` bands are drawn ahead of the one
// the caller is handing on, each in its own buffer.
class RowRenderer {
 public:
  RowRenderer(const MapSource& map, const RenderOptions& o, RenderProgress* progress, const std::atomic<bool>* stop)
      : map_(map), o_(o), progress_(progress), stop_(stop) {
    const MapSource::ChunkArea& e = map.extent();
    ppc_ = kChunkSide / o.scale;
    width_ = e.width * ppc_;
    bands_ = e.length;
    rx_min_ = floor_div(e.cx_min, kRegionSide);
    parts_ = floor_div(e.cx_min + e.width - 1, kRegionSide) - rx_min_ + 1;
    threads_ = std::max(1, o.threads);
    window_ = 2 * threads_ + 2;
    band_bytes_ = static_cast<std::size_t>(width_) * static_cast<std::size_t>(ppc_) * 4;
    buffers_.assign(static_cast<std::size_t>(window_), std::vector<std::uint8_t>(band_bytes_, 0));
    parts_left_.assign(static_cast<std::size_t>(window_), parts_);
    drawn_in_.assign(static_cast<std::size_t>(window_), 0);
  }

  RenderSummary run(const RowReceiver& receive) {
    const MapSource::ChunkArea& e = map_.extent();
    RenderSummary out;
    out.width = width_;
    out.height = bands_ * ppc_;
    out.chunk_x_min = e.cx_min;
    out.chunk_z_min = e.cz_min;
    out.listed = map_.listed();
    out.damage = map_.damage();
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads_));
    workers_ = threads_;  // before any starts: the caller's wait ends when none is left
    for (int t = 0; t < threads_; ++t) {
      try {
        pool.emplace_back([this] { work(); });
      } catch (...) {
        // Fewer threads draw; with none at all the drawing fails.
        std::lock_guard lock(mutex_);
        workers_ -= threads_ - t;
        if (t == 0) worker_failure_ = std::current_exception();
        break;
      }
    }
    std::exception_ptr failure;
    try {
      hand_on(receive);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    more_room_.notify_all();
    for (auto& t : pool) t.join();
    if (failure == nullptr) failure = worker_failure_;
    if (failure != nullptr) std::rethrow_exception(failure);
    out.chunks = chunks_;
    out.blocks = counts_;
    add_faults(faults_, out.damage);
    out.stopped = stopped(stop_);
    return out;
  }

 private:
  // The caller's side: waits for each band in turn, shades it, hands it on.
  void hand_on(const RowReceiver& receive) {
    Shader shader(width_, o_);
    bool drawn = false;
    for (int band = 0; band < bands_; ++band) {
      const std::size_t slot = static_cast<std::size_t>(band % window_);
      {
        std::unique_lock lock(mutex_);
        band_done_.wait(lock, [&] { return parts_left_[slot] == 0 || workers_ == 0; });
        if (parts_left_[slot] != 0) return;  // stopped, or a worker failed
        drawn = drawn || drawn_in_[slot] != 0;
      }
      std::vector<std::uint8_t>& pixels = buffers_[slot];
      for (int row = 0; row < ppc_; ++row) shader.shade(pixels.data() + static_cast<std::size_t>(row) * width_ * 4);
      receive(band * ppc_, ppc_, pixels.data(), drawn);
      std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
      {
        std::lock_guard lock(mutex_);
        parts_left_[slot] = parts_;
        drawn_in_[slot] = 0;
        handed_on_ = band + 1;
      }
      more_room_.notify_all();
    }
  }

  void work() {
    ChunkLoader loader;
    std::vector<Fault> faults;
    BlockCounts counts{};
    std::int64_t chunks = 0;
    try {
      const std::int64_t items = std::int64_t{bands_} * parts_;
      for (;;) {
        const std::int64_t item = next_.fetch_add(1);
        if (item >= items || stopped(stop_)) break;
        const int band = static_cast<int>(item / parts_);
        {
          std::unique_lock lock(mutex_);
          more_room_.wait(lock, [&] { return band < handed_on_ + window_ || finished_; });
          if (finished_) break;
        }
        const std::int64_t drawn = draw_part(band, static_cast<int>(item % parts_), item, loader, faults, counts);
        chunks += drawn;
        const std::size_t slot = static_cast<std::size_t>(band % window_);
        std::lock_guard lock(mutex_);
        drawn_in_[slot] += drawn;
        if (--parts_left_[slot] == 0) band_done_.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (worker_failure_ == nullptr) worker_failure_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    chunks_ += chunks;
    for (std::size_t i = 0; i < counts.size(); ++i) counts_[i] += counts[i];
    faults_.insert(faults_.end(), std::make_move_iterator(faults.begin()), std::make_move_iterator(faults.end()));
    if (--workers_ == 0) band_done_.notify_all();
  }

  // Draws the chunks of band `band` that lie in region column `part`.
  std::int64_t draw_part(int band, int part, std::int64_t item, ChunkLoader& loader, std::vector<Fault>& faults,
                         BlockCounts& counts) {
    const MapSource::ChunkArea& e = map_.extent();
    const int cz = e.cz_min + band;
    const int rx = rx_min_ + part, rz = floor_div(cz, kRegionSide);
    const MapSource::File* f = map_.file(rx, rz);
    if (f == nullptr) return 0;
    const int lz = cz - rz * kRegionSide;
    // The file's first chunk row met opens it to the picture's progress.
    const int last_row_in_file = std::min(kRegionSide - 1, e.cz_min + e.length - 1 - rz * kRegionSide);
    const std::int64_t order = item * 64;
    std::int64_t drawn = 0;
    const auto file = open_records(*f, order, faults);
    if (file != nullptr) {
      std::uint8_t* band_pixels = buffers_[static_cast<std::size_t>(band % window_)].data();
      const std::size_t stride = static_cast<std::size_t>(width_) * 4;
      for (int lx = 0; lx < kRegionSide; ++lx) {
        const int index = f->slot[static_cast<std::size_t>(lz * kRegionSide + lx)];
        if (index < 0) continue;
        if (stopped(stop_)) break;
        const int cx = rx * kRegionSide + lx;
        if (loader.load(*file, f->chunks[static_cast<std::size_t>(index)], cx, cz, order + 1 + lx, faults)) {
          draw_columns(loader.chunk(), 0, 0, kChunkSide, kChunkSide, o_,
                       band_pixels + static_cast<std::size_t>((cx - e.cx_min) * ppc_) * 4, stride, counts);
          ++drawn;
        }
        if (progress_ != nullptr) progress_->chunks_done.fetch_add(1, std::memory_order_relaxed);
      }
    }
    if (progress_ != nullptr && lz == last_row_in_file) progress_->regions_done.fetch_add(1);
    return drawn;
  }

  const MapSource& map_;
  RenderOptions o_;
  RenderProgress* progress_;
  const std::atomic<bool>* stop_;
  int ppc_ = 16, width_ = 0, bands_ = 0, rx_min_ = 0, parts_ = 1, threads_ = 1, window_ = 4;
  std::size_t band_bytes_ = 0;
  std::atomic<std::int64_t> next_{0};

  std::mutex mutex_;  // guards what follows
  std::condition_variable band_done_, more_room_;
  std::vector<std::vector<std::uint8_t>> buffers_;  // a band's pixels: written by workers, then by the caller
  std::vector<int> parts_left_;                     // of the band in each buffer
  std::vector<std::int64_t> drawn_in_;              // chunks drawn into each buffer
  int handed_on_ = 0;                               // bands handed to the receiver
  int workers_ = 0;                                 // still running
  bool finished_ = false;                           // the caller hands on no more
  std::exception_ptr worker_failure_;
  std::int64_t chunks_ = 0;
  BlockCounts counts_{};
  std::vector<Fault> faults_;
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

MapSource::MapSource(const std::filesystem::path& map_folder) {
  RegionListing listing = scan_region_folder(map_folder);
  for (const std::string& problem : listing.problems) {
    // "region/r.0.0.mcr: ..." counts as that file.
    const std::string key = problem.substr(0, problem.find(':'));
    damage_.add_file(key.substr(key.rfind('/') + 1), problem);
  }
  int cx_min = std::numeric_limits<int>::max(), cz_min = cx_min;
  int cx_max = std::numeric_limits<int>::min(), cz_max = cx_max;
  for (RegionFileRef& ref : listing.files) {
    File f{ref.rx, ref.rz, std::move(ref.path), {}, {}, {}};
    f.name = f.path.filename().string();
    try {
      RegionHeader header = read_region_header(f.path);
      for (const ChunkFault& fault : header.faults) damage_.add_chunk(f.name, fault.message);
      f.chunks = std::move(header.chunks);
    } catch (const MapReadError& e) {
      damage_.add_file(f.name, e.what());
      continue;
    }
    if (f.chunks.empty()) continue;
    f.slot.fill(-1);
    for (std::size_t i = 0; i < f.chunks.size(); ++i) {
      const RegionChunkEntry& c = f.chunks[i];
      f.slot[static_cast<std::size_t>(c.lz * kRegionSide + c.lx)] = static_cast<std::int16_t>(i);
      const int cx = f.rx * kRegionSide + c.lx, cz = f.rz * kRegionSide + c.lz;
      cx_min = std::min(cx_min, cx), cx_max = std::max(cx_max, cx);
      cz_min = std::min(cz_min, cz), cz_max = std::max(cz_max, cz);
      ++listed_;
    }
    index_[{f.rx, f.rz}] = files_.size();
    files_.push_back(std::move(f));
  }
  if (listed_ > 0) extent_ = {cx_min, cz_min, cx_max - cx_min + 1, cz_max - cz_min + 1};
}

const MapSource::File* MapSource::file(int rx, int rz) const {
  const auto it = index_.find({rx, rz});
  return it == index_.end() ? nullptr : &files_[it->second];
}

TileResult render_tile(const MapSource& map, BlockArea area, const RenderOptions& options, std::uint8_t* pixels,
                       std::size_t stride, const std::atomic<bool>* stop) {
  if (const std::string e = check_render_options(options); !e.empty()) throw std::invalid_argument(e);
  const int s = options.scale;
  if (area.width <= 0 || area.length <= 0 || area.x % s != 0 || area.z % s != 0 || area.width % s != 0 ||
      area.length % s != 0) {
    throw std::invalid_argument("The area to draw must be whole pixels at this scale");
  }
  // Drawn with one more pixel on the north and west side, which the shading
  // of the area's first row and column looks at.
  const int x0 = area.x - s, z0 = area.z - s;
  const int w = area.width / s + 1, h = area.length / s + 1;
  const std::size_t work_stride = static_cast<std::size_t>(w) * 4;
  std::vector<std::uint8_t> work(work_stride * static_cast<std::size_t>(h), 0);
  TileResult out;
  ChunkLoader loader;
  std::vector<Fault> faults;
  BlockCounts counts{};
  const int x1 = area.x + area.width, z1 = area.z + area.length;
  for (int rz = floor_div(z0, kChunkSide * kRegionSide); rz <= floor_div(z1 - 1, kChunkSide * kRegionSide); ++rz) {
    for (int rx = floor_div(x0, kChunkSide * kRegionSide); rx <= floor_div(x1 - 1, kChunkSide * kRegionSide); ++rx) {
      const MapSource::File* f = map.file(rx, rz);
      if (f == nullptr || stopped(stop)) continue;
      const std::int64_t order = (std::int64_t{rz} * 65536 + rx) * 2048;
      const auto file = open_records(*f, order, faults);
      if (file == nullptr) continue;
      for (const RegionChunkEntry& entry : f->chunks) {
        const int cx = rx * kRegionSide + entry.lx, cz = rz * kRegionSide + entry.lz;
        const int bx0 = std::max(0, x0 - cx * kChunkSide), bx1 = std::min(kChunkSide, x1 - cx * kChunkSide);
        const int bz0 = std::max(0, z0 - cz * kChunkSide), bz1 = std::min(kChunkSide, z1 - cz * kChunkSide);
        if (bx0 >= bx1 || bz0 >= bz1 || stopped(stop)) continue;
        if (!loader.load(*file, entry, cx, cz, order + 1 + entry.lz * kRegionSide + entry.lx, faults)) continue;
        const int px = (cx * kChunkSide + bx0 - x0) / s, pz = (cz * kChunkSide + bz0 - z0) / s;
        draw_columns(loader.chunk(), bx0, bz0, bx1, bz1, options,
                     work.data() + static_cast<std::size_t>(pz) * work_stride + static_cast<std::size_t>(px) * 4,
                     work_stride, counts);
        // A chunk met only by the extra row or column just lends its heights.
        if (bx1 > area.x - cx * kChunkSide && bz1 > area.z - cz * kChunkSide) ++out.chunks;
      }
    }
  }
  Shader shader(w, options);
  for (int row = 0; row < h; ++row) {
    std::uint8_t* line = work.data() + static_cast<std::size_t>(row) * work_stride;
    shader.shade(line);
    if (row > 0) {
      std::copy_n(line + 4, static_cast<std::size_t>(w - 1) * 4, pixels + static_cast<std::size_t>(row - 1) * stride);
    }
  }
  add_faults(faults, out.damage);
  return out;
}

RenderSummary render_rows(const MapSource& map, const RenderOptions& options, const RowReceiver& receive,
                          RenderProgress* progress, const std::atomic<bool>* stop) {
  if (const std::string e = check_render_options(options); !e.empty()) throw std::invalid_argument(e);
  const MapSource::ChunkArea& e = map.extent();
  const std::int64_t pixels =
      std::int64_t{e.width} * e.length * (kChunkSide / options.scale) * (kChunkSide / options.scale);
  if (pixels > kMaxPixels) {
    throw std::runtime_error("The map spans " + std::to_string(e.width * kChunkSide / options.scale) + " x " +
                             std::to_string(e.length * kChunkSide / options.scale) +
                             " pixels at this scale, too many for one picture");
  }
  if (progress != nullptr) {
    progress->chunks_total = map.listed();
    progress->regions_total = map.region_files();
  }
  if (map.listed() == 0) {
    RenderSummary out;
    out.damage = map.damage();
    out.stopped = stopped(stop);
    return out;
  }
  return RowRenderer(map, options, progress, stop).run(receive);
}

MapPicture render_map(const std::filesystem::path& map_folder, const RenderOptions& options, RenderProgress* progress,
                      const std::atomic<bool>* stop) {
  if (const std::string e = check_render_options(options); !e.empty()) throw std::invalid_argument(e);
  const MapSource map(map_folder);
  MapPicture picture;
  std::size_t row_bytes = 0;
  // The picture is made for the first band with a drawn chunk, so that a map
  // of nothing but damage asks for no memory.
  const RenderSummary summary = render_rows(
      map, options,
      [&](int first_row, int count, const std::uint8_t* rgba, bool drawn) {
        if (!drawn) return;
        if (picture.rgba.empty()) {
          const MapSource::ChunkArea& e = map.extent();
          picture.width = e.width * (kChunkSide / options.scale);
          picture.height = e.length * (kChunkSide / options.scale);
          row_bytes = static_cast<std::size_t>(picture.width) * 4;
          picture.rgba.assign(row_bytes * static_cast<std::size_t>(picture.height), 0);
        }
        std::copy_n(rgba, row_bytes * static_cast<std::size_t>(count),
                    picture.rgba.data() + row_bytes * static_cast<std::size_t>(first_row));
      },
      progress, stop);
  if (!picture.rgba.empty()) {
    picture.chunk_x_min = summary.chunk_x_min;
    picture.chunk_z_min = summary.chunk_z_min;
  }
  picture.chunks = summary.chunks;
  picture.listed = summary.listed;
  picture.damage = summary.damage;
  picture.blocks = summary.blocks;
  return picture;
}

}  // namespace ardoven
