/*
 * Turns the library's proposed structures into a list that can be queried by chunk.
 * StructurePlan::build culls on rectangles, lets the library fit each survivor on a scratch copy
 * of its terrain, culls again on the boxes, which may have moved, and indexes what is left. A
 * structure is discarded by setting its mark to kDropped, and remove_dropped takes it out
 * afterwards. Both passes draw from one generator, so the order in which pairs are visited decides
 * which structures survive.
 */
#include "worlds/flat/flat_structures.h"

#include <algorithm>
#include <cstring>

#include "borders/border.h"
#include "format/chunk_reader.h"
#include "worlds/flat/flat.h"
#include "worlds/flat/structures_library.h"

namespace ardoven {

namespace {

constexpr std::int32_t kDropped = ARDOVEN_STRUCTURE_DROPPED;

// Both halves go through uint32 so that a negative cz is not sign-extended over the cx half. Chunk
// (-1, 2) gives 0xFFFFFFFF00000002.
std::uint64_t chunk_key(int cx, int cz) {
  return (std::uint64_t{static_cast<std::uint32_t>(cx)} << 32) | static_cast<std::uint32_t>(cz);
}

bool strictly_between(std::int32_t low, std::int32_t v, std::int32_t high) { return low < v && v < high; }

// Finds, for structure i, the structures j > i whose x-z rectangle may hold
// one of i's corners strictly inside. Both culling conditions need that, so
// pairs outside this set never conflict and skipping them changes neither
// the marks nor the random draws.
class CandidateGrid {
 public:
  // The grid stores list positions, so the list must keep its order and its boxes while the grid
  // is in use; marks may change.
  explicit CandidateGrid(const std::vector<ardoven_structure>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) enter(list[k], static_cast<int>(k));
  }

  // Candidates j > i in ascending order.
  void candidates(const ardoven_structure& s, int i, std::vector<int>& out) const {
    out.clear();
    // Looking up the four corners is enough: a rectangle with such a corner strictly inside was
    // entered in that corner's cell, or is in oversize_.
    const std::int64_t xs[2] = {s.x1, s.x2};
    const std::int64_t zs[2] = {s.z1, s.z2};
    for (std::int64_t x : xs) {
      for (std::int64_t z : zs) {
        const auto found = cells_.find(key(cell_of(x), cell_of(z)));
        if (found == cells_.end()) continue;
        for (int j : found->second) {
          if (j > i) out.push_back(j);
        }
      }
    }
    for (int j : oversize_) {
      if (j > i) out.push_back(j);
    }
    // One rectangle can turn up under several corners. Sorting brings the copies together for
    // unique and gives the ascending order on which the random draws depend.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  static constexpr std::int64_t kCellBlocks = 128;
  static constexpr std::int64_t kMaxCells = 64;  // larger rectangles are checked against everyone

  static std::int64_t cell_of(std::int64_t v) {
    // Rounds down, where plain division would merge the cells on both sides of 0: -1 and -128 give
    // cell -1, -129 gives -2.
    return v >= 0 ? v / kCellBlocks : -((-v + kCellBlocks - 1) / kCellBlocks);
  }
  static std::uint64_t key(std::int64_t cx, std::int64_t cz) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cz);
  }

  void enter(const ardoven_structure& s, int index) {
    // Points strictly inside: x1 < x < x2 and z1 < z < z2.
    const std::int64_t x_lo = std::int64_t{s.x1} + 1, x_hi = std::int64_t{s.x2} - 1;
    const std::int64_t z_lo = std::int64_t{s.z1} + 1, z_hi = std::int64_t{s.z2} - 1;
    // A rectangle less than two wide has no whole block inside: x1 = 10, x2 = 11 gives the range
    // 11 to 10.
    if (x_lo > x_hi || z_lo > z_hi) return;  // nothing can lie inside
    const std::int64_t cx_lo = cell_of(x_lo), cx_hi = cell_of(x_hi);
    const std::int64_t cz_lo = cell_of(z_lo), cz_hi = cell_of(z_hi);
    // A span of 8 x 8 cells is still entered cell by cell; 9 x 8 makes 72 and goes to the oversize
    // list, which bounds the entries per rectangle.
    if ((cx_hi - cx_lo + 1) * (cz_hi - cz_lo + 1) > kMaxCells) {
      oversize_.push_back(index);
      return;
    }
    for (std::int64_t cx = cx_lo; cx <= cx_hi; ++cx) {
      for (std::int64_t cz = cz_lo; cz <= cz_hi; ++cz) cells_[key(cx, cz)].push_back(index);
    }
  }

  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
  std::vector<int> oversize_;
};

// A dropped structure takes no further part, as i or as j, and costs no draw. If 0 conflicts with
// 1 and 1 with 2, dropping 1 first leaves both 0 and 2 in place.
template <class Conflict>
void cull(std::vector<ardoven_structure>& list, SystemRandom& rnd, Conflict conflict) {
  const CandidateGrid grid(list);
  std::vector<int> candidates;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].mark == kDropped) continue;
    grid.candidates(list[i], static_cast<int>(i), candidates);
    for (int j : candidates) {
      if (list[i].mark == kDropped) break;
      ardoven_structure& other = list[static_cast<std::size_t>(j)];
      if (other.mark == kDropped || !conflict(list[i], other)) continue;
      if (rnd.random() > 0.5) {
        list[i].mark = kDropped;
      } else {
        other.mark = kDropped;
      }
    }
  }
}

void clear_cell(Chunk& chunk) {
  std::memset(chunk.blocks, 0, kChunkBlocks);
  std::memset(chunk.data_nibbles, 0, kChunkNibbleBytes);
  std::memset(chunk.height_map, 0, kHeightMapSize);
  free_chunk_entities(chunk.entities, chunk.tile_entities);
}

}  // namespace

ChunkSpan structure_chunk_span(const ardoven_structure& s) {
  // Rounding down keeps negative blocks in the right chunk: x from -1 to 16 spans chunks -1 to 1,
  // a width of 3.
  return {floor_div(s.x1, 16), floor_div(s.x2, 16), floor_div(s.z1, 16), floor_div(s.z2, 16)};
}

bool span_fits_buffer(const ChunkSpan& span) {
  return span.width() <= kMaxStructureChunks && span.length() <= kMaxStructureChunks;
}

bool kinds_may_overlap(std::uint8_t kind_i, std::uint8_t kind_j) {
  if (kind_i < 3 && kind_j < 3 && kind_i != kind_j) return true;
  return (kind_i == 3 && kind_j == 2) || (kind_i == 4 && kind_j == 0) || (kind_i == 2 && kind_j == 3) ||
         (kind_i == 0 && kind_j == 4);
}

// The test is one-way, so the argument order matters: it looks at the corners of i only. Edges
// that merely touch do not count.
bool rectangle_corner_inside(const ardoven_structure& i, const ardoven_structure& j) {
  for (std::int32_t x : {i.x1, i.x2}) {
    if (!strictly_between(j.x1, x, j.x2)) continue;
    for (std::int32_t z : {i.z1, i.z2}) {
      if (strictly_between(j.z1, z, j.z2)) return true;
    }
  }
  return false;
}

bool box_corner_inside(const ardoven_structure& i, const ardoven_structure& j) {
  // Each x-z corner exists at both heights of i, so one height inside j plus one x-z corner inside
  // j makes a real box corner.
  if (!strictly_between(j.y1, i.y2, j.y2) && !strictly_between(j.y1, i.y1, j.y2)) return false;
  return rectangle_corner_inside(i, j);
}

void cull_overlapping_rectangles(std::vector<ardoven_structure>& list, SystemRandom& rnd) {
  cull(list, rnd, [](const ardoven_structure& i, const ardoven_structure& j) {
    return !kinds_may_overlap(i.kind, j.kind) && rectangle_corner_inside(i, j);
  });
}

void cull_overlapping_boxes(std::vector<ardoven_structure>& list, SystemRandom& rnd) {
  cull(list, rnd, box_corner_inside);
}

void remove_dropped(std::vector<ardoven_structure>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const ardoven_structure& s) { return s.mark == kDropped; }),
             list.end());
}

void StructurePlan::build(JobContext& ctx, const FlatmapSettings& settings, const BorderSettings& border,
                          const StructuresLibrary& library, RegionBuffer& scratch) {
  list_ = library.gen_obl(ctx.rect.x_min, ctx.rect.z_min, ctx.rect.x_max, ctx.rect.z_max);
  ctx.post(kMsgDiagnostic, kDiagStructureCount, static_cast<std::int32_t>(list_.size()));
  if (!list_.empty()) {
    cull_overlapping_rectangles(list_, ctx.sysrand);
    // Dropped entries must go before the fitting, which does not look at the mark before it calls
    // the library.
    remove_dropped(list_);
    fit_to_terrain(ctx, settings, border, library, scratch);
    cull_overlapping_boxes(list_, ctx.sysrand);
    remove_dropped(list_);
  }
  // Runs for an empty list too, which clears the index of an earlier build.
  build_chunk_index();
}

void StructurePlan::fit_to_terrain(JobContext& ctx, const FlatmapSettings& settings, const BorderSettings& border,
                                   const StructuresLibrary& library, RegionBuffer& scratch) {
  // The library reads one data byte per block: the scratch chunks' data is
  // unpacked into these arrays after each is generated.
  std::vector<std::uint8_t> data_bytes(static_cast<std::size_t>(kBufferChunks * kBufferChunks) * kChunkBlocks);
  auto data_of = [&](int i, int j) {
    return data_bytes.data() + static_cast<std::size_t>(i * kBufferChunks + j) * kChunkBlocks;
  };
  std::vector<ardoven_chunk_arrays> cells(static_cast<std::size_t>(kBufferChunks * kBufferChunks));
  for (int i = 0; i < kBufferChunks; ++i) {
    for (int j = 0; j < kBufferChunks; ++j) {
      const Chunk& c = scratch.at(i, j);
      // The pointers are set once and reused for every structure, so neither scratch nor
      // data_bytes may be reallocated during the loop.
      cells[static_cast<std::size_t>(i * kBufferChunks + j)] = {c.blocks, data_of(i, j), c.height_map};
    }
  }
  ardoven_terrain_view view{kBufferChunks, kBufferChunks, 0, 0, cells.data()};

  // The scratch area starts all zero; afterwards only the cells that the
  // previous structure used need wiping, which keeps every structure's view
  // the same as after a full clear.
  scratch.clear_blocks_data_heights();
  ChunkSpan used{};
  for (std::size_t k = 0; k < list_.size(); ++k) {
    ctx.check_stop();
    ardoven_structure& s = list_[k];
    const ChunkSpan span = structure_chunk_span(s);
    if (!span_fits_buffer(span)) {
      s.mark = kDropped;
      ctx.post(kMsgDiagnostic, kDiagStructureRefused, static_cast<std::int32_t>(k));
      continue;
    }
    // Cells are wiped from (0, 0) because each structure's first chunk is placed there, wherever
    // it lies in the world. A refused structure leaves `used` alone, so the next one still does
    // this wipe.
    for (int i = 0; i < used.width(); ++i) {
      for (int j = 0; j < used.length(); ++j) {
        clear_cell(scratch.at(i, j));
        std::memset(data_of(i, j), 0, kChunkBlocks);
      }
    }
    for (int cx = span.x_first; cx <= span.x_last; ++cx) {
      for (int cz = span.z_first; cz <= span.z_last; ++cz) {
        Chunk& chunk = scratch.at(cx - span.x_first, cz - span.z_first);
        // These are the steps of FlatWorker::generate_chunk before structures, so the library fits
        // the box to the same ground; a change there belongs here too.
        fill_flat_chunk(settings, chunk);
        apply_border(cx, cz, ctx.rect.width(), ctx.rect.length(), chunk, border);
        calc_chunk_height_map(chunk.blocks, chunk.height_map);
        unpack_nibbles(chunk.data_nibbles, kChunkNibbleBytes, data_of(cx - span.x_first, cz - span.z_first));
      }
    }
    used = span;
    view.first_chunk_x = span.x_first;
    view.first_chunk_z = span.z_first;
    library.calc_polozh(view, s);
    // The library may have moved the box; a box it made too wide is refused
    // as well, since every chunk it touches gets an index entry.
    if (s.mark != kDropped && !span_fits_buffer(structure_chunk_span(s))) {
      s.mark = kDropped;
      ctx.post(kMsgDiagnostic, kDiagStructureRefused, static_cast<std::int32_t>(k));
    }
  }
  // Leaves the cells of the last structure empty for the next user of the scratch area.
  for (int i = 0; i < used.width(); ++i) {
    for (int j = 0; j < used.length(); ++j) clear_cell(scratch.at(i, j));
  }
}

void StructurePlan::build_chunk_index() {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;  // chunk key, list position
  for (std::size_t k = 0; k < list_.size(); ++k) {
    const ChunkSpan span = structure_chunk_span(list_[k]);
    for (int cx = span.x_first; cx <= span.x_last; ++cx) {
      for (int cz = span.z_first; cz <= span.z_last; ++cz) entries.emplace_back(chunk_key(cx, cz), k);
    }
  }
  // Sorting by key, then by list position, puts each chunk's structures side by side and in list
  // order.
  std::sort(entries.begin(), entries.end());
  by_chunk_.clear();
  by_chunk_.reserve(entries.size());
  chunk_slots_.clear();
  for (const auto& [key, k] : entries) {
    // The offset is stored only for the first entry of a key; repeats just raise the count. Keys
    // A, A, B give A offset 0 and count 2, B offset 2 and count 1.
    auto [slot, fresh] = chunk_slots_.try_emplace(key, static_cast<std::uint32_t>(by_chunk_.size()), 0u);
    ++slot->second.second;
    by_chunk_.push_back(list_[k]);
  }
}

// The result points into by_chunk_, so it must not be kept across another build.
ardoven_structure_list StructurePlan::touching(int cx, int cz) const {
  const auto found = chunk_slots_.find(chunk_key(cx, cz));
  if (found == chunk_slots_.end()) return {nullptr, 0};
  return {by_chunk_.data() + found->second.first, static_cast<std::int32_t>(found->second.second)};
}

}  // namespace ardoven
