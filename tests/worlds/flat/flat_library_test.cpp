// Loading the structures library, and the example library's huts on a
// generated flat region.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <vector>

#include "job/job_context.h"
#include "job/region_buffer.h"
#include "worlds/flat/flat.h"
#include "worlds/flat/structures_library.h"

namespace ardoven {
namespace {

namespace fs = std::filesystem;

fs::path example_folder() { return fs::path(ARDOVEN_BINARY_DIR) / "examples/structures"; }
fs::path example_library() { return example_folder() / StructuresLibrary::kFileName; }
fs::path incomplete_library() { return example_folder() / "libgen_structures_incomplete.so"; }

// Changes the current folder for one scope.
class InFolder {
 public:
  // The old folder is stored before the change because initialisers run ahead of the body. The
  // current folder belongs to the whole process, so no other thread may rely on relative paths
  // while an InFolder exists.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  // Also runs when a failed ASSERT or a skip leaves the test early, so later tests find the folder
  // as it was.
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST(StructuresLibraryLoading, TheExampleLoadsWithAllThreeExports) {
  std::string why;
  auto lib = StructuresLibrary::load_from(example_library(), &why);
  ASSERT_NE(lib, nullptr) << why;
  EXPECT_EQ(lib->file(), example_library());
  EXPECT_NE(lib->functions().gen_obl, nullptr);
  EXPECT_NE(lib->functions().calc_polozh, nullptr);
  EXPECT_NE(lib->functions().gen_struct, nullptr);
}

TEST(StructuresLibraryLoading, RefusesWhatItCannotUseFully) {
  struct Case {
    const char* what;
    fs::path file;
    const char* reason_part;
  };
  const std::vector<Case> cases = {
      {"a library without gen_struct", incomplete_library(), "gen_struct"},
      {"a missing file", example_folder() / "libnot_there.so", "no such file"},
      {"a file that is no library", fs::path(ARDOVEN_SOURCE_DIR) / "CMakeLists.txt", ""},
      {"a relative name", fs::path("examples/structures") / StructuresLibrary::kFileName, "absolute"},
  };
  InFolder in_build(ARDOVEN_BINARY_DIR);  // the relative name would resolve here
  for (const Case& c : cases) {
    // A fresh string per case, so a reason left from the case before cannot satisfy the check.
    std::string why;
    EXPECT_EQ(StructuresLibrary::load_from(c.file, &why), nullptr) << c.what;
    EXPECT_NE(why.find(c.reason_part), std::string::npos) << c.what << ": " << why;
  }
  // Function tables given directly obey the same rule as files: without the functions there is no
  // library object.
  EXPECT_EQ(StructuresLibrary::in_process({nullptr, nullptr, nullptr}), nullptr);
}

TEST(StructuresLibraryLoading, NeverLoadsFromTheCurrentFolder) {
  std::error_code ec;
  if (fs::exists(fs::path("/proc/self/exe").parent_path() / StructuresLibrary::kFileName, ec) ||
      fs::exists(fs::read_symlink("/proc/self/exe").parent_path() / StructuresLibrary::kFileName, ec)) {
    // A library that really lies there may load, and then a null result could not be expected.
    GTEST_SKIP() << "a structures library sits beside the test program";
  }
  InFolder in_examples(example_folder());  // holds libgen_structures.so
  // Shows the bait is in place: a lookup by relative name would find it, so the null result below
  // means the current folder was not used.
  ASSERT_TRUE(fs::exists(StructuresLibrary::kFileName));
  std::string why;
  EXPECT_EQ(StructuresLibrary::load_beside_program(&why), nullptr);
  // The reason must name the program's real folder, which shows where the search took place.
  EXPECT_NE(why.find(fs::read_symlink("/proc/self/exe").parent_path().string()), std::string::npos) << why;
}

// A 20 x 20 map with the example library: structures pass, then the whole
// buffer of region (0, 0) as the region loop generates it.
class ExampleHuts : public ::testing::Test {
 protected:
  // Loaded once for the suite, with one large buffer shared by its tests. A failed load leaves
  // library_ null, which is why each test asserts on it first.
  static void SetUpTestSuite() {
    // release() hands ownership to the static pointer; TearDownTestSuite deletes it.
    library_ = StructuresLibrary::load_from(example_library()).release();
    buffer_ = new RegionBuffer;
  }
  static void TearDownTestSuite() {
    delete buffer_;
    delete library_;
  }

  void generate_region(FlatWorker& worker, JobContext& ctx, int rx, int rz) {
    // The buffer also serves as scratch space for prepass and may still hold terrain from there or
    // from an earlier test.
    buffer_->clear();
    for (int i = 0; i < kBufferChunks; ++i) {
      for (int j = 0; j < kBufferChunks; ++j) worker.generate_chunk(ctx, *buffer_, rx, rz, i, j, false);
    }
  }

  static inline StructuresLibrary* library_ = nullptr;
  static inline RegionBuffer* buffer_ = nullptr;
  // The members from here on are new for each test, since the framework builds a fresh fixture
  // object every time; only the two static pointers carry over.
  NullSink sink_;
  std::atomic<bool> stop_{false};
  FlatmapSettings settings_;
  BorderSettings border_;
};

TEST_F(ExampleHuts, HutsStandOnTheGroundOfAGeneratedRegion) {
  ASSERT_NE(library_, nullptr);
  settings_.map_width = 64;
  settings_.map_length = 64;
  JobContext ctx(sink_, stop_, nullptr);
  ctx.rect = ChunkRect::centred(64, 64);
  // Seed before prepass: the culling of overlapping structures draws from this generator.
  ctx.sysrand.seed(42);
  FlatWorker worker(settings_, border_, library_);
  // Fills the plan that generate_chunk reads, so it has to come before generate_region.
  worker.prepass(ctx, *buffer_);
  const std::vector<ardoven_structure>& huts = worker.plan().structures();
  // 64 x 64 chunks at one hut per 8 x 8 would give 64; the low bound leaves room for huts that are
  // culled.
  ASSERT_GT(huts.size(), 20u) << "roughly one hut per 8 x 8 chunks";

  generate_region(worker, ctx, 0, 0);
  int checked = 0;
  long roof_blocks = 0;
  for (const ardoven_structure& s : huts) {
    EXPECT_EQ(s.mark, 1);
    EXPECT_LE(s.x2 - s.x1, 8);
    // A side of at most 9 blocks can cross one chunk border, for example x 12 to 20 in chunks 0
    // and 1.
    EXPECT_LE(floor_div(s.x2, 16) - floor_div(s.x1, 16), 1) << "within two chunks";
    EXPECT_EQ(s.y1, 65) << "on the grass";
    EXPECT_EQ(s.y2, 68);
    EXPECT_LE(s.kind, 4);
    // Huts whose box lies within the buffer (map chunks -2..33).
    if (s.x1 < -32 || s.z1 < -32 || s.x2 >= 34 * 16 || s.z2 >= 34 * 16) continue;
    ++checked;
    // Rounds down when the width is even: x1 = 0 and x2 = 5 put the door at x = 2.
    const int door_x = s.x1 + (s.x2 - s.x1) / 2;
    for (int x = s.x1; x <= s.x2; ++x) {
      for (int z = s.z1; z <= s.z2; ++z) {
        ASSERT_EQ(get_block(*buffer_, 0, 0, x, s.y2, z), 5) << "plank roof";
        ASSERT_EQ(get_block(*buffer_, 0, 0, x, s.y1 - 1, z), 4) << "cobblestone floor";
        ++roof_blocks;
        const bool wall = x == s.x1 || x == s.x2 || z == s.z1 || z == s.z2;
        const bool door = z == s.z1 && x == door_x;
        for (int y = s.y1; y < s.y2; ++y) {
          // Air inside the hut and in the two lowest door blocks, cobblestone elsewhere in the
          // walls. With y1 = 65 the door is open at 65 and 66, solid at 67, and the roof lies at
          // 68.
          const std::uint8_t expected = (!wall || (door && y < s.y1 + 2)) ? 0 : 4;
          ASSERT_EQ(get_block(*buffer_, 0, 0, x, y, z), expected) << x << " " << y << " " << z;
        }
      }
    }
  }
  // Without this the loop could pass by skipping every hut.
  EXPECT_GT(checked, 5);
  // Nothing but the huts' roofs is made of planks.
  long planks = 0;
  for (int i = 0; i < kBufferChunks; ++i) {
    for (int j = 0; j < kBufferChunks; ++j) {
      const Chunk& c = buffer_->at(i, j);
      planks += std::count(c.blocks, c.blocks + kChunkBlocks, std::uint8_t{5});
    }
  }
  // Also relies on no hut being cut by the buffer's edge: its planks would be counted here but not
  // in roof_blocks. A different seed or map size can bring that about.
  EXPECT_EQ(planks, roof_blocks);
}

TEST_F(ExampleHuts, SameHutsForTheSameMapAndPartsOfIt) {
  ASSERT_NE(library_, nullptr);
  const std::vector<ardoven_structure> whole = library_->gen_obl(-32, -32, 31, 31);
  const std::vector<ardoven_structure> part = library_->gen_obl(0, 0, 31, 31);
  ASSERT_FALSE(part.empty());
  for (const ardoven_structure& p : part) {
    // Position and kind identify a hut here; mark and heights are not compared.
    const bool found = std::any_of(whole.begin(), whole.end(), [&](const ardoven_structure& w) {
      return w.x1 == p.x1 && w.z1 == p.z1 && w.x2 == p.x2 && w.z2 == p.z2 && w.kind == p.kind;
    });
    EXPECT_TRUE(found) << p.x1 << ", " << p.z1;
    // Only the first corner has to lie in the requested chunks; a hut may reach past the last one.
    EXPECT_GE(floor_div(p.x1, 16), 0);
    EXPECT_LE(floor_div(p.x1, 16), 31);
  }
  std::map<int, int> kinds;
  for (const ardoven_structure& w : whole) ++kinds[w.kind];
  EXPECT_EQ(kinds.size(), 5u) << "all five kinds occur";
}

TEST_F(ExampleHuts, NoHutsInTheVoidStrip) {
  ASSERT_NE(library_, nullptr);
  border_.border_kind = 2;
  border_.void_width = 10;
  JobContext ctx(sink_, stop_, nullptr);
  // Widening must equal the void width: map chunks -10..9 become -20..19.
  ctx.rect = ChunkRect::centred(20, 20).widened(10);
  ctx.sysrand.seed(1);
  FlatWorker worker(settings_, border_, library_);
  worker.prepass(ctx, *buffer_);
  int in_void = 0, on_map = 0;
  for (const ardoven_structure& s : worker.plan().structures()) {
    // Both corners must be on the unwidened map, so a hut that straddles its edge does not count
    // as on it.
    const bool on_the_map = ChunkRect::centred(20, 20).contains(floor_div(s.x1, 16), floor_div(s.z1, 16)) &&
                            ChunkRect::centred(20, 20).contains(floor_div(s.x2, 16), floor_div(s.z2, 16));
    if (s.mark == 1) {
      ++on_map;
      EXPECT_TRUE(on_the_map) << s.x1 << ", " << s.z1;
    } else {
      ++in_void;
    }
  }
  // Both counts must be positive, or the loop would have had nothing to tell apart.
  EXPECT_GT(in_void, 0);
  EXPECT_GT(on_map, 0);
}

}  // namespace
}  // namespace ardoven
