// The flat map's structure pass, driven by an in-process stand-in for the
// structures library.
#include "worlds/flat/flat_structures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <random>
#include <vector>

#include "job/job_context.h"
#include "job/messages.h"
#include "job/region_buffer.h"
#include "worlds/flat/flat.h"
#include "worlds/flat/structures_library.h"

namespace ardoven {
namespace {

constexpr std::int32_t kDropped = ARDOVEN_STRUCTURE_DROPPED;

struct Posted {
  int number;
  std::int32_t w, l;
  bool operator==(const Posted&) const = default;
};

// Has no lock, which is enough here because the contexts of this file get no thread pool.
class ListSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override { posted.push_back({number, w, l}); }
  // Keeps the order of posting but drops other message kinds, so tests can compare the complete
  // list of diagnostics.
  std::vector<Posted> diagnostics() const {
    std::vector<Posted> d;
    for (const Posted& p : posted) {
      if (p.number == kMsgDiagnostic) d.push_back(p);
    }
    return d;
  }
  std::vector<Posted> posted;
};

// Corners are stored as given, not sorted, so inverted boxes can be built too. s{} zeroes whatever
// fields are not set below.
ardoven_structure box(std::uint8_t kind, int x1, int y1, int z1, int x2, int y2, int z2, std::int32_t mark = 0) {
  ardoven_structure s{};
  s.mark = mark;
  s.kind = kind;
  s.x1 = x1, s.y1 = y1, s.z1 = z1, s.x2 = x2, s.y2 = y2, s.z2 = z2;
  return s;
}

// The stand-in library: gen_obl hands out `proposed`, calc_polozh records
// what it saw and may run `adjust`, gen_struct records its arguments.
struct Fake {
  struct PolozhCall {
    ardoven_structure structure;
    ardoven_terrain_view view;  // its cells are valid only during the call
  };
  struct StructCall {
    // A copy, so it stays readable after the library call has returned.
    std::vector<ardoven_structure> list;
    int cx, cz, map_length, map_width, r1, r2, r3;
    std::uint8_t* blocks;
    std::uint8_t* data;
    std::uint8_t* height_map;
    // Sampled during the call, because the array behind height_map can change afterwards. The raw
    // pointers above are kept to compare addresses.
    std::uint8_t height_at_call;
    void* window;
  };

  // Static, because the library interface takes plain functions and gen_struct and calc_polozh
  // have no context argument. The state is therefore shared by all tests and must be reset around
  // each.
  static inline std::vector<ardoven_structure> proposed;
  static inline std::vector<std::array<int, 4>> obl_calls;
  static inline std::vector<PolozhCall> polozh_calls;
  static inline std::function<void(const ardoven_terrain_view&, ardoven_structure&)> adjust;
  static inline std::vector<StructCall> struct_calls;
  static inline bool mark_data = false;  // gen_struct sets data 11 at (3, 64, 4)

  static void reset() {
    proposed.clear();
    obl_calls.clear();
    polozh_calls.clear();
    adjust = nullptr;
    struct_calls.clear();
    mark_data = false;
  }

  static void gen_obl(int32_t x1, int32_t z1, int32_t x2, int32_t z2, const ardoven_structure_sink* sink) {
    obl_calls.push_back({x1, z1, x2, z2});
    // The context pointer is handed back unchanged with each structure; the order of proposed
    // becomes the order of the list.
    for (const ardoven_structure& s : proposed) sink->add(sink->context, &s);
  }
  static void calc_polozh(const ardoven_terrain_view* view, ardoven_structure* s) {
    // Recorded before adjust runs, so the test sees what the pass handed over, not what the
    // library made of it.
    polozh_calls.push_back({*s, *view});
    if (adjust) adjust(*view, *s);
  }
  static void gen_struct(const ardoven_structure_list* list, int32_t cx, int32_t cz, int32_t map_length,
                         int32_t map_width, int32_t r1, int32_t r2, int32_t r3, uint8_t* blocks, uint8_t* data,
                         uint8_t* height_map, void* window) {
    if (mark_data) data[block_index(3, 64, 4)] = 11;
    // height_map[0] is read while the call is still in progress, which lets a test prove that the
    // heights were ready by then.
    struct_calls.push_back({std::vector<ardoven_structure>(list->items, list->items + list->count), cx, cz, map_length,
                            map_width, r1, r2, r3, blocks, data, height_map, height_map[0], window});
  }

  static std::unique_ptr<StructuresLibrary> library() {
    return StructuresLibrary::in_process({&Fake::gen_obl, &Fake::calc_polozh, &Fake::gen_struct});
  }
};

// A job on a 20 x 20 map with the stand-in library.
class StructurePass : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake::reset();
    library_ = Fake::library();
    ASSERT_NE(library_, nullptr);
  }
  // Besides clearing the records this drops adjust, whose lambda may hold references to locals of
  // the finished test.
  void TearDown() override { Fake::reset(); }

  // Runs announce and the pre-pass as the job does them; returns the plan.
  const StructurePlan& run_pass(std::uint32_t seed_low, int widening = 0) {
    ctx_ = std::make_unique<JobContext>(sink_, stop_, nullptr);
    // Widens the rectangle only. A test that wants void terrain in the strip must also set border_
    // to the same width.
    ctx_->rect = ChunkRect::centred(20, 20).widened(widening);
    ctx_->sysrand.seed(seed_low);
    // Takes the settings as they are now, so tests change them before run_pass. The previous
    // worker is destroyed here, which makes a plan reference from an earlier call invalid.
    worker_ = std::make_unique<FlatWorker>(settings_, border_, library_.get());
    // Comes before prepass so that the 9999 announcement precedes the count of structures.
    worker_->announce(*ctx_);
    worker_->prepass(*ctx_, scratch());
    return worker_->plan();
  }

  static RegionBuffer& scratch() {
    // The passes leave terrain behind in it, so a test that generates chunks itself clears it
    // first.
    static RegionBuffer buffer;  // one 170 MB buffer for every test of this file
    return buffer;
  }

  std::unique_ptr<StructuresLibrary> library_;
  FlatmapSettings settings_;
  BorderSettings border_;
  ListSink sink_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<JobContext> ctx_;
  std::unique_ptr<FlatWorker> worker_;
};

// Number of system random draws between two states.
int draws_between(std::uint32_t seed, std::uint32_t state_after) {
  // Replays the generator from the seed until its state matches. The state is compared before each
  // draw, so no draws give 0; a state not met within 999 draws gives -1.
  SystemRandom r(seed);
  for (int n = 0; n < 1000; ++n) {
    if (r.state() == state_after) return n;
    r.random();
  }
  return -1;
}

TEST(StructureRules, KindsExemptFromTheFirstCulling) {
  // Row: kind of the outer structure i; column: kind of j. 1 = may overlap.
  const int table[5][5] = {
      {0, 1, 1, 0, 1}, {1, 0, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0},
  };
  // Covers all 25 pairs in both orders. The diagonal is 0: two structures of the same kind are
  // never exempt.
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) {
      EXPECT_EQ(kinds_may_overlap(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)), table[a][b] == 1)
          << a << ", " << b;
    }
  }
  // Kinds outside 0..4 have no exemptions, whether equal or different.
  EXPECT_FALSE(kinds_may_overlap(7, 7));
  EXPECT_FALSE(kinds_may_overlap(5, 6));
}

TEST(StructureRules, CornersMustLieStrictlyInside) {
  // The target of every case below: 0..10 in x and z, 60..70 in height. Touching one of these
  // limits is not inside.
  const ardoven_structure j = box(1, 0, 60, 0, 10, 70, 10);
  struct Case {
    const char* what;
    ardoven_structure i;
    bool rectangle, box;
  };
  const std::vector<Case> cases = {
      {"one corner inside", box(1, 5, 65, 5, 20, 69, 20), true, true},
      {"corner on j's edge", box(1, 10, 65, 5, 20, 69, 20), false, false},
      {"corner on j's corner", box(1, 10, 65, 10, 20, 69, 20), false, false},
      {"i encloses j: none of i's corners inside j", box(1, -5, 65, -5, 15, 69, 15), false, false},
      {"i crosses j without a corner inside", box(1, 3, 65, -5, 7, 69, 15), false, false},
      {"x-z inside, above j", box(1, 2, 70, 2, 8, 80, 8), true, false},
      {"x-z inside, top corner inside j's height", box(1, 2, 50, 2, 8, 65, 8), true, true},
      {"x-z inside, bottom corner inside j's height", box(1, 2, 65, 2, 8, 90, 8), true, true},
      {"x-z inside, i spans j's whole height", box(1, 2, 50, 2, 8, 90, 8), true, false},
  };
  // The test is one-sided: only corners of i count. Heights 50..90 against 60..70 overlap, yet
  // neither 50 nor 90 lies between 60 and 70, so the box test says false.
  for (const Case& c : cases) {
    EXPECT_EQ(rectangle_corner_inside(c.i, j), c.rectangle) << c.what;
    EXPECT_EQ(box_corner_inside(c.i, j), c.box) << c.what;
  }
}

TEST(StructureRules, ChunkSpanFloorsAndLimit) {
  // Negative coordinates round down: -17 is in chunk -2 and -1 in chunk -1, where plain integer
  // division would give -1 and 0.
  const ChunkSpan s = structure_chunk_span(box(0, -17, 0, -1, 15, 0, 16));
  EXPECT_EQ(s.x_first, -2);
  EXPECT_EQ(s.x_last, 0);
  EXPECT_EQ(s.z_first, -1);
  EXPECT_EQ(s.z_last, 1);
  // Blocks 0..575 fill exactly the 36 chunks of the buffer; one block more touches a 37th.
  EXPECT_TRUE(span_fits_buffer(structure_chunk_span(box(0, 0, 0, 0, 36 * 16 - 1, 0, 0))));
  EXPECT_FALSE(span_fits_buffer(structure_chunk_span(box(0, 0, 0, 0, 36 * 16, 0, 0))));
  // The limit holds along z as well: -300..300 runs from chunk -19 to 18, which is 38 chunks.
  EXPECT_FALSE(span_fits_buffer(structure_chunk_span(box(0, 0, 0, -300, 0, 0, 300))));
}

// The culling passes written out pair by pair, as plainly as possible.
void reference_cull(std::vector<ardoven_structure>& list, SystemRandom& rnd, bool boxes) {
  // Different kinds below 3 are exempt in either order, and so are the pairs 3 with 2 and 4 with
  // 0.
  auto exempt = [](int a, int b) {
    if (a < 3 && b < 3 && a != b) return true;
    return (a == 3 && b == 2) || (a == 4 && b == 0) || (a == 2 && b == 3) || (a == 0 && b == 4);
  };
  auto inside = [](int lo, int v, int hi) { return lo < v && v < hi; };
  // The order of the pairs is part of the rule: every conflict consumes a random number, so
  // another order would give other survivors.
  for (std::size_t i = 0; i < list.size(); ++i) {
    for (std::size_t j = i + 1; j < list.size(); ++j) {
      ardoven_structure& a = list[i];
      ardoven_structure& b = list[j];
      // A dropped structure takes no further part: it removes nothing and causes no draw, even
      // when it was dropped earlier in this same loop.
      if (a.mark == kDropped || b.mark == kDropped) continue;
      if (!boxes && exempt(a.kind, b.kind)) continue;
      bool conflict = false;
      // Only corners of the earlier structure are tried against the later one. All eight are
      // visited, but they set a single flag, so a pair draws once however many corners lie inside.
      for (int y : {a.y2, a.y1}) {
        for (int x : {a.x1, a.x2}) {
          for (int z : {a.z1, a.z2}) {
            if (inside(b.x1, x, b.x2) && inside(b.z1, z, b.z2) && (!boxes || inside(b.y1, y, b.y2))) conflict = true;
          }
        }
      }
      if (!conflict) continue;
      // Above one half drops the earlier structure; exactly one half or less drops the later one.
      if (rnd.random() > 0.5) {
        a.mark = kDropped;
      } else {
        b.mark = kDropped;
      }
    }
  }
}

TEST(StructureRules, CullingMatchesThePairByPairRuleOnCrowdedMaps) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 gen(20240611);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<ardoven_structure> list;
    // Grows from 50 to 440 structures, so the last rounds are far more crowded than the first.
    const int n = 50 + round * 10;
    for (int k = 0; k < n; ++k) {
      const int x1 = static_cast<int>(gen() % 3000) - 1500;
      const int z1 = static_cast<int>(gen() % 3000) - 1500;
      int w = 1 + static_cast<int>(gen() % 200);
      int l = 1 + static_cast<int>(gen() % 200);
      // Up to 8000 blocks wide, more than the 3000 blocks over which the first corners are spread,
      // so such a box can overlap structures far along the list.
      if (gen() % 20 == 0) w *= 40;  // a few very large ones
      // With z2 below z1 no coordinate is strictly between the two, so nothing can lie inside such
      // a box, while its own corners can still lie inside others.
      if (gen() % 25 == 0) l = -l;   // and a few inverted ones
      const int y1 = static_cast<int>(gen() % 100);
      // About one in thirty enters already dropped; the others carry 0, 1 or 2, which the culling
      // must leave alone unless it drops them.
      const auto mark = static_cast<std::int32_t>(gen() % 30 == 0 ? kDropped : static_cast<std::int32_t>(gen() % 3));
      // Kind 5 is included although no exemption covers it.
      list.push_back(box(static_cast<std::uint8_t>(gen() % 6), x1, y1, z1, x1 + w, y1 + static_cast<int>(gen() % 40),
                         z1 + l, mark));
    }
    for (bool boxes : {false, true}) {
      std::vector<ardoven_structure> expected = list, actual = list;
      // Both generators start from the same state, so they yield the same numbers as long as both
      // sides draw equally often.
      SystemRandom r_expected(static_cast<std::uint32_t>(round * 7919)), r_actual(r_expected.state());
      reference_cull(expected, r_expected, boxes);
      if (boxes) {
        cull_overlapping_boxes(actual, r_actual);
      } else {
        cull_overlapping_rectangles(actual, r_actual);
      }
      // Stricter than comparing marks: an extra or missing draw would pass unseen here and change
      // every decision that comes after it in a job.
      ASSERT_EQ(r_actual.state(), r_expected.state()) << "same number of draws, boxes " << boxes;
      for (std::size_t k = 0; k < list.size(); ++k) ASSERT_EQ(actual[k].mark, expected[k].mark) << k;
      list = actual;  // the second round sees the first round's marks
    }
  }
}

TEST(StructureRules, RemoveDroppedKeepsOrder) {
  std::vector<ardoven_structure> list = {box(0, 1, 0, 0, 1, 0, 0), box(0, 2, 0, 0, 2, 0, 0, kDropped),
                                         box(0, 3, 0, 0, 3, 0, 0, 7), box(0, 4, 0, 0, 4, 0, 0, kDropped)};
  // Only kDropped removes a structure; the mark 7 survives together with its structure.
  remove_dropped(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].x1, 1);
  EXPECT_EQ(list[1].x1, 3);
  EXPECT_EQ(list[1].mark, 7);
}

TEST_F(StructurePass, MessagesAndTheWidenedRectangle) {
  // Far apart, so neither culling pass has a reason to drop one.
  Fake::proposed = {box(0, 0, 60, 0, 5, 70, 5), box(1, 100, 60, 100, 105, 70, 105)};
  run_pass(1, 10);
  ASSERT_EQ(Fake::obl_calls.size(), 1u);
  // The bounds are chunks and inclusive: the map -10..9 grows by 10 on each side.
  EXPECT_EQ(Fake::obl_calls[0], (std::array<int, 4>{-20, -20, 19, 19}));
  // 9999 announces the library and 9000 carries the number of structures it proposed.
  EXPECT_EQ(sink_.diagnostics(), (std::vector<Posted>{{kMsgDiagnostic, 9999, 9999}, {kMsgDiagnostic, 9000, 2}}));
  EXPECT_EQ(worker_->plan().structures().size(), 2u);
}

TEST_F(StructurePass, EmptyListDrawsNothing) {
  run_pass(77);
  EXPECT_EQ(sink_.diagnostics().back(), (Posted{kMsgDiagnostic, 9000, 0}));
  EXPECT_TRUE(Fake::polozh_calls.empty());
  // The state still equals the seed, so an empty list leaves later draws of the job unchanged.
  EXPECT_EQ(ctx_->sysrand.state(), 77u);
}

TEST_F(StructurePass, KindsDecideTheFirstCullingHeightsTheSecond) {
  struct Case {
    const char* what;
    std::uint8_t kind_a, kind_b;
    int b_y1, b_y2;  // a spans y 60..70
    // The number of calc_polozh calls tells which pass culled: 1 means the first one dropped a
    // structure before heights were asked for, 2 means both got that far.
    int polozh_calls, draws, survivors;
  };
  const std::vector<Case> cases = {
      {"same kind, overlapping: first culling drops one", 1, 1, 80, 90, 1, 1, 1},
      {"kinds 1 and 2 at other heights: both kept", 1, 2, 80, 90, 2, 0, 2},
      {"kinds 1 and 2 overlapping in height: second culling drops one", 1, 2, 65, 90, 2, 1, 1},
      {"kinds 4 and 0 exempt", 4, 0, 80, 90, 2, 0, 2},
      {"kinds 0 and 4 exempt", 0, 4, 80, 90, 2, 0, 2},
      {"kinds 3 and 2 exempt", 3, 2, 80, 90, 2, 0, 2},
      {"kinds 2 and 3 exempt", 2, 3, 80, 90, 2, 0, 2},
      {"kinds 3 and 4 not exempt", 3, 4, 80, 90, 1, 1, 1},
      {"kinds 0 and 3 not exempt", 0, 3, 80, 90, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once per test, not once per case, so records from the previous case must be
    // cleared here.
    Fake::reset();
    // In x and z the corner (20, 20) of the first box lies inside 10..30 of the second. In height,
    // 70 lies inside 65..90 but neither 60 nor 70 lies inside 80..90.
    Fake::proposed = {box(c.kind_a, 0, 60, 0, 20, 70, 20), box(c.kind_b, 10, c.b_y1, 10, 30, c.b_y2, 30)};
    const StructurePlan& plan = run_pass(12345);
    EXPECT_EQ(static_cast<int>(Fake::polozh_calls.size()), c.polozh_calls);
    EXPECT_EQ(draws_between(12345, ctx_->sysrand.state()), c.draws);
    EXPECT_EQ(static_cast<int>(plan.structures().size()), c.survivors);
  }
}

TEST_F(StructurePass, TheSameSeedKeepsTheSameStructure) {
  // The marks 100 and 200 serve as name tags: they show which structure survived and that the pass
  // keeps a mark it does not drop.
  Fake::proposed = {box(1, 0, 60, 0, 20, 70, 20, 100), box(1, 10, 60, 10, 30, 70, 30, 200)};
  bool first_kept = false, second_kept = false;
  for (std::uint32_t seed = 1; seed <= 31; seed += 3) {  // first draws spread over 0..1
    std::vector<std::int32_t> kept;
    // Each run builds a new context and worker, so nothing but the seed can carry the decision
    // over.
    for (int again = 0; again < 2; ++again) {
      const StructurePlan& plan = run_pass(seed);
      ASSERT_EQ(plan.structures().size(), 1u);
      kept.push_back(plan.structures()[0].mark);
    }
    EXPECT_EQ(kept[0], kept[1]) << "seed " << seed;
    // One float decides: above 0.5 drops the first of the pair.
    SystemRandom r(seed);
    EXPECT_EQ(kept[0], r.random() > 0.5 ? 200 : 100) << "seed " << seed;
    (kept[0] == 100 ? first_kept : second_kept) = true;
  }
  // Eleven seeds are tried, and each of the two structures has to win at least once.
  EXPECT_TRUE(first_kept && second_kept) << "the seed must matter";
}

TEST_F(StructurePass, TerrainViewHoldsOnlyTheStructuresChunks) {
  // The first structure covers 3 x 3 chunks, the second a single chunk: the
  // second must not see the first one's terrain.
  Fake::proposed = {box(0, -30, 60, 35, 5, 70, 70), box(1, 100, 60, 100, 110, 70, 110)};
  std::vector<bool> others_zero;
  std::vector<std::array<std::uint8_t, 3>> first_cell;  // bedrock level, grass level, height
  // The cells are inspected inside the callback because the view's arrays are valid only while it
  // runs.
  Fake::adjust = [&](const ardoven_terrain_view& view, ardoven_structure&) {
    const ardoven_chunk_arrays& c00 = view.cells[0];
    first_cell.push_back(
        {c00.blocks[block_index(3, 0, 4)], c00.blocks[block_index(3, 64, 4)], c00.height_map[column_index(3, 4)]});
    bool zero = true;
    // The first structure covers blocks -30..5 by 35..70, which is chunks -2..0 by 2..4. The same
    // nine cells are examined for both structures, apart from the shared corner cell.
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (i == 0 && j == 0) continue;
        // Cells are stored with z running fastest: cell (i, j) is at i * cells_z + j.
        const ardoven_chunk_arrays& cell = view.cells[i * view.cells_z + j];
        zero = zero && std::all_of(cell.blocks, cell.blocks + kChunkBlocks, [](std::uint8_t b) { return b == 0; }) &&
               std::all_of(cell.height_map, cell.height_map + kHeightMapSize, [](std::uint8_t h) { return h == 0; });
      }
    }
    others_zero.push_back(zero);
  };
  run_pass(5);
  ASSERT_EQ(Fake::polozh_calls.size(), 2u);
  const ardoven_terrain_view& first = Fake::polozh_calls[0].view;
  EXPECT_EQ(first.cells_x, 36);
  EXPECT_EQ(first.cells_z, 36);
  // The view starts at the structure's own first chunk, not at a region border: x = -30 is in
  // chunk -2 and z = 35 in chunk 2.
  EXPECT_EQ(first.first_chunk_x, -2);
  EXPECT_EQ(first.first_chunk_z, 2);
  EXPECT_EQ(Fake::polozh_calls[1].view.first_chunk_x, 6);
  EXPECT_EQ(Fake::polozh_calls[1].view.first_chunk_z, 6);
  EXPECT_FALSE(others_zero[0]) << "the first structure's own 3 x 3 chunks are generated";
  // Terrain left over from the first structure's nine chunks would show up here.
  EXPECT_TRUE(others_zero[1]);
  // Cell [0][0] holds flat terrain with its height map.
  const std::array<std::uint8_t, 3> flat = {7, 2, 65};
  // Both structures see the same values, because cell [0][0] is the first chunk of whichever
  // structure is being placed.
  EXPECT_EQ(first_cell, (std::vector<std::array<std::uint8_t, 3>>{flat, flat}));
}

TEST_F(StructurePass, TerrainViewHasTheBorderApplied) {
  border_.border_kind = 2;  // Void, 10 chunks: the map is widened to -20..19
  border_.void_width = 10;
  // Chunk -15 lies in the void strip -20..-11 and chunk 0 on the map itself.
  Fake::proposed = {box(0, -15 * 16, 60, 0, -15 * 16 + 5, 70, 5), box(0, 0, 60, 0, 5, 70, 5)};
  std::vector<std::uint8_t> heights;
  Fake::adjust = [&](const ardoven_terrain_view& view, ardoven_structure&) {
    heights.push_back(view.cells[0].height_map[0]);
  };
  // The widening matches void_width, so the rectangle and the border settings describe the same
  // strip.
  run_pass(5, 10);
  EXPECT_EQ(heights, (std::vector<std::uint8_t>{0, 65})) << "void strip chunk is air, in-map chunk is flat";
}

TEST_F(StructurePass, OversizedStructuresAreRefused) {
  Fake::proposed = {
      box(0, 0, 60, 0, 36 * 16 - 1, 70, 5),              // 36 chunks: fits
      box(1, 2000, 60, 2000, 2000 + 36 * 16, 70, 2005),  // 37 chunks along x
      box(2, -3000, 60, -9000, -2990, 70, 9000),         // far too long along z
      box(3, 5000, 60, 5000, 5005, 70, 5005),            // made too wide by the library
  };
  // This box passes the first size check with its single chunk and is then stretched over chunks
  // 312 to 352. The size must therefore be checked again after calc_polozh, or the box would no
  // longer fit the 36-chunk buffer.
  Fake::adjust = [](const ardoven_terrain_view&, ardoven_structure& s) {
    if (s.kind == 3) s.x2 = s.x1 + 40 * 16;
  };
  const StructurePlan& plan = run_pass(9);
  // Kinds 1 and 2 never reach the library, since their chunks could not all be shown in the view.
  ASSERT_EQ(Fake::polozh_calls.size(), 2u) << "refused before calc_polozh";
  EXPECT_EQ(Fake::polozh_calls[0].structure.kind, 0);
  EXPECT_EQ(Fake::polozh_calls[1].structure.kind, 3);
  ASSERT_EQ(plan.structures().size(), 1u);
  EXPECT_EQ(plan.structures()[0].kind, 0);
  // The 9000 message counts all four proposals, before any refusal; each refused structure then
  // adds one message of its own.
  const std::vector<Posted> expected = {{kMsgDiagnostic, 9999, 9999},
                                        {kMsgDiagnostic, 9000, 4},
                                        {kMsgDiagnostic, kDiagStructureRefused, 1},
                                        {kMsgDiagnostic, kDiagStructureRefused, 2},
                                        {kMsgDiagnostic, kDiagStructureRefused, 3}};
  EXPECT_EQ(sink_.diagnostics(), expected);
}

TEST_F(StructurePass, LibraryMayMoveBoxesAndChunkListsFollow) {
  Fake::proposed = {box(0, 0, 0, 0, 5, 0, 5), box(1, -5, 0, 20, 20, 0, 40)};
  Fake::adjust = [](const ardoven_terrain_view&, ardoven_structure& s) {
    // Blocks 0..5 become 32..37. The lists of structures per chunk must be built from the moved
    // box, otherwise chunk 0 would still claim it.
    if (s.kind == 0) s.x1 += 32, s.x2 += 32;  // moves from chunk 0 to chunk 2
    s.y1 = 65, s.y2 = 70;
  };
  const StructurePlan& plan = run_pass(3);
  ASSERT_EQ(plan.structures().size(), 2u);
  EXPECT_EQ(plan.touching(0, 0).count, 0);
  ASSERT_EQ(plan.touching(2, 0).count, 1);
  // The list holds the adjusted structure, not the one that was proposed with y1 = 0.
  EXPECT_EQ(plan.touching(2, 0).items[0].y1, 65);
  // The second box spans chunks -1..1 by 1..2.
  for (int cx = -2; cx <= 2; ++cx) {
    for (int cz = 0; cz <= 3; ++cz) {
      const bool touches = cx >= -1 && cx <= 1 && cz >= 1 && cz <= 2;
      const ardoven_structure_list l = plan.touching(cx, cz);
      // Looks for kind 1 rather than for a non-empty list, because the moved first box is listed
      // at chunk (2, 0).
      const bool has_second =
          std::any_of(l.items, l.items + l.count, [](const ardoven_structure& s) { return s.kind == 1; });
      EXPECT_EQ(has_second, touches) << cx << ", " << cz;
    }
  }
}

TEST_F(StructurePass, GenStructGetsTheChunkAfterItsHeightMap) {
  // Width and length differ so that swapped arguments would be noticed. They reach gen_struct from
  // the settings; the rectangle of the context stays 20 x 20.
  settings_.map_width = 20;
  settings_.map_length = 30;
  Fake::proposed = {box(0, 3, 60, 3, 8, 70, 8), box(2, 4, 60, 4, 9, 70, 9)};
  // Both boxes survive although they overlap: kinds 0 and 2 are exempt in the first pass, and with
  // equal heights 60..70 no corner is strictly inside in the second.
  run_pass(4);
  RegionBuffer& buf = scratch();
  // The pre-pass used this buffer as scratch space, so its terrain has to go before chunks are
  // generated here.
  buf.clear();
  Fake::mark_data = true;
  // The buffer begins two chunks before its region, so index 2 is map chunk 0 of region 0.
  worker_->generate_chunk(*ctx_, buf, 0, 0, 2, 2, false);  // map chunk (0, 0)
  Fake::mark_data = false;
  EXPECT_EQ(buf.at(2, 2).data_at(block_index(3, 64, 4)), 11);
  // The block above keeps 0, which shows the write reached its own block alone after packing.
  EXPECT_EQ(buf.at(2, 2).data_at(block_index(3, 65, 4)), 0);
  worker_->generate_chunk(*ctx_, buf, 0, 0, 3, 2, false);  // map chunk (1, 0): no structure
  ASSERT_EQ(Fake::struct_calls.size(), 2u);
  const Fake::StructCall& call = Fake::struct_calls[0];
  EXPECT_EQ(call.cx, 0);
  EXPECT_EQ(call.cz, 0);
  EXPECT_EQ(call.map_length, 30);
  EXPECT_EQ(call.map_width, 20);
  // The OR is zero only when all three values are.
  EXPECT_EQ(call.r1 | call.r2 | call.r3, 0);
  // Blocks are handed over in place, so the library writes straight into the chunk.
  EXPECT_EQ(call.blocks, buf.at(2, 2).blocks);
  // The library works on a data byte per block; what it writes lands in the
  // chunk's packed data.
  EXPECT_NE(call.data, nullptr);
  EXPECT_EQ(call.height_map, buf.at(2, 2).height_map);
  EXPECT_EQ(call.height_at_call, 65) << "the provisional height map is ready";
  EXPECT_EQ(call.window, nullptr);
  ASSERT_EQ(call.list.size(), 2u);
  EXPECT_EQ(call.list[0].kind, 0);
  EXPECT_EQ(call.list[1].kind, 2);
  // gen_struct is called for chunks without structures too, with an empty list.
  EXPECT_EQ(Fake::struct_calls[1].cx, 1);
  EXPECT_TRUE(Fake::struct_calls[1].list.empty());
}

TEST_F(StructurePass, StopRequestEndsThePass) {
  Fake::proposed = {box(0, 0, 60, 0, 5, 70, 5)};
  // Set before the job starts, so the exception has to come from a stop check in announce or the
  // pre-pass.
  stop_ = true;
  EXPECT_THROW(run_pass(1), JobStopped);
  stop_ = false;
}

}  // namespace
}  // namespace ardoven
