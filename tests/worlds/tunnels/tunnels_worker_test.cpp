#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "job/message_queue.h"
#include "job/thread_pool.h"
#include "worlds/tunnels/tunnel_flood.h"
#include "worlds/tunnels/tunnel_geometry.h"
#include "worlds/tunnels/tunnels.h"

namespace ardoven {
namespace {

TEST(TunnelsBorder, EveryBorderBecomesABedrockWallWithAVoidOfAtLeast15) {
  struct Case {
    BorderSettings in;
    std::uint8_t wall_block, void_width;
  };
  auto border = [](std::uint8_t kind, std::uint8_t void_width, std::uint8_t wall_void, std::uint8_t wall_void_width) {
    BorderSettings b;
    b.border_kind = kind;
    b.void_width = void_width;
    b.wall_void = wall_void;
    b.wall_void_width = wall_void_width;
    b.wall_block = 4;
    return b;
  };
  const Case cases[] = {
      {border(2, 20, 0, 10), 7, 20},  // Void 20: the same width
      {border(2, 10, 0, 10), 7, 15},  // Void 10: 15
      {border(0, 10, 0, 10), 7, 15},  // Normal transition
      {border(3, 10, 0, 10), 7, 15},  // Castle Wall
      {border(1, 10, 0, 30), 4, 15},  // Wall without void: void 15, its block stays
      {border(1, 10, 1, 5), 4, 15},   // Wall with a narrow void
      {border(1, 10, 1, 40), 4, 40},  // Wall with a wide void
  };
  for (const Case& c : cases) {
    BorderSettings b = c.in;
    rewrite_tunnels_border(b);
    EXPECT_EQ(b.border_kind, 1);
    EXPECT_EQ(b.wall_block, c.wall_block);
    EXPECT_EQ(b.wall_void, 1);
    EXPECT_EQ(b.wall_void_width, c.void_width);
    EXPECT_EQ(b.widening(), c.void_width);
    if (c.in.border_kind != 1) {
      EXPECT_EQ(b.wall_thickness, 1);
    }
  }
}

TEST(TunnelsSpawn, SpawnPatchIsSizedEvenWhenTheJointReachesTheFloor) {
  Ellipsoid j;
  j.x = 10, j.y = 40, j.z = -3, j.radius_x = j.radius_y = j.radius_z = 9;
  const Ellipsoid p = spawn_patch_of(j);
  EXPECT_EQ(p.y, 31);
  EXPECT_EQ(p.radius_x, 14);
  EXPECT_EQ(p.radius_y, 14);
  j.y = 20;  // bottom at 11: the height is cut to 11 - 2
  EXPECT_EQ(spawn_patch_of(j).radius_y, 9);
  j.y = 11;  // bottom at 2: no height left, one layer is kept
  EXPECT_EQ(spawn_patch_of(j).radius_y, 1);
  j.y = 5;  // bottom below 2
  EXPECT_EQ(spawn_patch_of(j).radius_y, 1);
  EXPECT_EQ(spawn_patch_of(j).radius_x, 14);
}

TunnelSegment segment(int sx, int sy, int sz, int ex, int ey, int ez, int r) {
  TunnelSegment s;
  s.start_x = sx, s.start_y = sy, s.start_z = sz;
  s.end_x = ex, s.end_y = ey, s.end_z = ez;
  s.radius_h = s.radius_v = r;
  s.chunks = segment_chunk_box(s);
  return s;
}

RegionBuffer& scratch() {
  static RegionBuffer b;
  return b;
}

TEST(TunnelsFlood, AFloodRoundALoopEndsAndWetsTheJoints) {
  // Three segments in a loop: 0 rises from P0 to P1, 1 falls to P2, 2 runs
  // back level to P0.
  TunnelPlan plan;
  plan.segments = {segment(0, 20, 0, 100, 80, 1, 8), segment(100, 80, 1, 200, 20, 3, 8),
                   segment(200, 20, 3, 0, 21, 4, 8)};
  plan.segments[2].end_x = 0, plan.segments[2].end_y = 20, plan.segments[2].end_z = 0;  // closes the loop
  plan.segments[0].end_links = {1};
  plan.segments[1].start_links = {0};
  plan.segments[1].end_links = {2};
  plan.segments[2].start_links = {1};
  plan.segments[2].end_links = {0};
  plan.segments[0].start_links = {2};
  make_joints(plan.segments, plan.joints);
  for (Ellipsoid& j : plan.joints) j.chunks = sphere_chunk_box(j);
  // Find a seed whose level for segment 0 (28 + Random(44)) is at most 60.
  std::uint32_t seed = 0;
  for (;; ++seed) {
    SystemRandom probe(seed);
    if (28 + probe.random(44) <= 60) break;
  }
  SystemRandom rng(seed);
  flood_network(plan, scratch(), rng);
  int flooded = 0;
  for (const TunnelSegment& s : plan.segments) flooded += s.flooded;
  EXPECT_GE(flooded, 2);  // 0 and, through its low end, 2
  EXPECT_EQ(plan.segments[0].flooded, 1);
  EXPECT_EQ(plan.segments[2].flooded, 1);
  const int level = plan.segments[0].flood_level;
  EXPECT_GE(level, 28);
  EXPECT_LE(level, 60);
  const Ellipsoid& p0 = plan.joints[static_cast<std::size_t>(plan.segments[0].start_joint)];
  EXPECT_EQ(p0.water_filled, 1);
  EXPECT_EQ(p0.water_level, level);
}

TEST(TunnelsFlood, ALevelAbove60TriesTheNextSegmentWithANewDraw) {
  TunnelPlan plan;
  plan.segments = {segment(0, 20, 0, 100, 100, 1, 5), segment(500, 20, 0, 600, 80, 1, 10)};
  make_joints(plan.segments, plan.joints);
  // Segment 0: level 25 + Random(70); segment 1: 30 + Random(40).
  std::uint32_t seed = 0;
  for (;; ++seed) {
    SystemRandom probe(seed);
    if (25 + probe.random(70) > 60 && 30 + probe.random(40) <= 60) break;
  }
  SystemRandom rng(seed);
  flood_network(plan, scratch(), rng);
  EXPECT_EQ(plan.segments[0].flooded, 0);
  EXPECT_EQ(plan.segments[1].flooded, 1);
}

using Files = std::map<std::string, std::string>;

struct JobRun {
  RecordingSink sink;
  Files files;
};

void run_job(JobRun& run, const TunnelsSettings& s, BorderSettings border, std::int64_t seed, int threads,
             const std::string& name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("ardoven-tunnels-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::atomic<bool> stop{false};
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>(threads) : nullptr;
  JobContext ctx(run.sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  ctx.seed = seed;
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed));
  ctx.widening = border.widening();  // the worker takes its own after the rewrite
  JobOutput out(folder);
  auto worker = make_tunnels_worker(s, border);
  worker->run(ctx, out);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    run.files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
}

TEST(TunnelsJob, SameSeedSameBytesWhateverTheThreads) {
  TunnelsSettings s;
  s.map_width = s.map_length = 10;
  s.skyholes = 1;
  s.flooded_tunnels = 1;
  JobRun one, threaded;
  run_job(one, s, BorderSettings{}, 4242, 1, "one");
  run_job(threaded, s, BorderSettings{}, 4242, 3, "threaded");
  ASSERT_EQ(one.files.size(), 4u);  // 10 + 2 * 15 chunks across: regions -1 and 0
  EXPECT_TRUE(one.files == threaded.files);
  // The planning messages (before the chunk count) come from the worker
  // alone; the region loop's may interleave with the finisher's.
  auto planning = [](const RecordingSink& sink) {
    std::vector<Message> out;
    for (const Message& m : sink.messages()) {
      if (m.number == kMsgChunkCount) break;
      out.push_back(m);
    }
    return out;
  };
  EXPECT_EQ(planning(one.sink), planning(threaded.sink));
  const auto chunk_count = one.sink.messages(kMsgChunkCount);
  ASSERT_EQ(chunk_count.size(), 1u);
  EXPECT_EQ(chunk_count[0].l, 40 * 40);
}

// The region files of maps four regions across and along, frozen: the chunk
// lists of segments and joints are made a band of columns at a time, and a
// chunk missed or listed twice at a band's edge would change them; what the
// loop has passed leaves its list (per-chunk lists as each region begins,
// patches and skyhole spots as a column begins), and an entry dropped a
// chunk too early, across or along, would change them too.
TEST(TunnelsJob, RegionFilesAcrossRegionColumnsAreFrozen) {
  struct Case {
    std::int64_t seed;
    int skyhole_density;
    uLong crc;
  };
  for (const Case& c : {Case{4242, 50, 718183749u}, Case{77, 200, 992446004u}}) {
    TunnelsSettings s;
    s.map_width = s.map_length = 40;
    s.skyholes = 1;
    s.skyhole_density = static_cast<std::uint8_t>(c.skyhole_density);
    s.flooded_tunnels = 1;
    JobRun run;
    run_job(run, s, BorderSettings{}, c.seed, 2, "frozen");
    ASSERT_EQ(run.files.size(), 16u);  // 40 + 2 * 15 chunks across: regions -2 .. 1
    uLong crc = crc32(0, nullptr, 0);
    for (const auto& [name, bytes] : run.files) {
      crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    }
    EXPECT_EQ(crc, c.crc) << "seed " << c.seed;
  }
}

TEST(TunnelsJob, AMapWithoutTunnelsKeepsTheDefaultSpawnAndCompletes) {
  TunnelsSettings s;
  s.map_width = s.map_length = 6;
  s.tunnel_density = 5;  // 0.18 tunnels: none
  JobRun run;
  run_job(run, s, BorderSettings{}, 7, 1, "empty");
  EXPECT_TRUE(run.sink.messages(kMsgSpawn).empty());
  const auto m = run.sink.messages();
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[0], (Message{kMsgGeneratingTunnels, 0, 0}));
  EXPECT_EQ(m[1], (Message{kMsgDiagnostic, 10001, 0}));
  EXPECT_EQ(m[2], (Message{kMsgTunnelCounterStart, 0, 0}));
  EXPECT_EQ(run.sink.messages(kMsgTunnelCounterEnd).size(), 1u);
  EXPECT_EQ(run.files.size(), 4u);
}

}  // namespace
}  // namespace ardoven
