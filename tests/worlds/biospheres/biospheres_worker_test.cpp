/*
 * Runs the whole job on a small map and checks what comes out: region files, spawn messages and
 * failure. run_job works in a temporary folder, reads the finished files into memory and removes
 * the folder, so the tests compare plain strings. To look at single blocks, a test decodes chunks
 * from those strings and plans the same layout again from the same seed to learn where the domes
 * are.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "format/nbt_test_reader.h"
#include "job/region_buffer.h"
#include "job/thread_pool.h"
#include "worlds/biospheres/biospheres.h"
#include "worlds/biospheres/biospheres_layout.h"

namespace ardoven {
namespace {

struct Posted {
  int number;
  std::int32_t w, l;
  bool operator==(const Posted&) const = default;
};

// post locks so that several threads may report at once. posted is read without the lock, so only
// look at it after the run has returned.
class RecordingSink : public MessageSink {
 public:
  void post(int number, std::int32_t w, std::int32_t l) override {
    std::lock_guard lock(mutex_);
    posted.push_back({number, w, l});
  }
  std::vector<Posted> posted;

 private:
  std::mutex mutex_;
};

using Files = std::map<std::string, std::string>;

// The mutex in the sink makes this neither copyable nor movable, which is why run_job fills one
// passed by reference instead of returning it.
struct JobRun {
  RecordingSink sink;
  Files files;
  std::vector<Posted> spawns() const {
    std::vector<Posted> out;
    for (const Posted& p : sink.posted) {
      if (p.number == kMsgSpawn) out.push_back(p);
    }
    return out;
  }
};

void run_job(JobRun& run, const BiospheresSettings& s, const BorderSettings& border, std::int64_t seed, int threads,
             const std::string& name) {
  // The test name and process id keep runs apart when several test processes share the temporary
  // directory.
  const auto folder =
      std::filesystem::temp_directory_path() / ("ardoven-biospheres-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::atomic<bool> stop{false};
  // One thread means no pool at all. The pool is declared before ctx, which gets a bare pointer to
  // it, and so is destroyed after it.
  std::unique_ptr<ThreadPool> pool = threads > 1 ? std::make_unique<ThreadPool>(threads) : nullptr;
  JobContext ctx(run.sink, stop, pool.get());
  ctx.rect = ChunkRect::centred(s.map_width, s.map_length);
  ctx.seed = seed;
  // Keeps the low 32 bits of the seed: 4294967301 (2^32 + 5) becomes 5.
  ctx.seed_low = static_cast<std::int32_t>(static_cast<std::uint32_t>(seed));
  ctx.widening = border.widening();
  JobOutput out(folder);
  // A failing job must not leave its folder behind; the exception goes on to the test.
  try {
    make_biospheres_worker(s, border)->run(ctx, out);
  } catch (...) {
    std::filesystem::remove_all(folder);
    throw;
  }
  // out still exists at this point, so the job must have written everything by the time run
  // returns. Keys are bare file names, so runs from different folders compare equal.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    run.files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(folder);
}

// 50 chunks centred on the origin run from -25 to 24 on each axis, which touches four region
// files.
BiospheresSettings small_map() {
  BiospheresSettings s;
  s.map_width = 50;
  s.map_length = 50;
  s.min_distance = 40;
  return s;
}

TEST(BiospheresWorker, SameSeedSameBytesOnAnyThreadCount) {
  BiospheresSettings s = small_map();
  s.underwater = 1;
  s.skyholes = 1;
  s.ellipsoids = 1;
  JobRun a, b, c;
  run_job(a, s, BorderSettings{}, 4242, 1, "a");
  run_job(b, s, BorderSettings{}, 4242, 3, "b");
  // Makes sure that the comparison below is not between two empty maps.
  ASSERT_EQ(a.files.size(), 4u);
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.spawns(), b.spawns());
  // A neighbouring seed must change the files, or equal bytes above would prove little.
  run_job(c, s, BorderSettings{}, 4243, 1, "c");
  EXPECT_NE(a.files, c.files);
}

// The blocks of chunk (cx, cz) from the region files of a job.
std::vector<std::uint8_t> chunk_blocks(const Files& files, int cx, int cz) {
  const std::string name = "r." + std::to_string(floor_div(cx, 32)) + "." + std::to_string(floor_div(cz, 32)) + ".mcr";
  const std::string& file = files.at(name);
  const auto byte = [&](std::size_t n) { return static_cast<std::uint8_t>(file[n]); };
  // The header holds four bytes per chunk. Chunk (-1, 0) is local (31, 0), so its entry starts at
  // byte 124.
  const std::size_t slot = 4 * static_cast<std::size_t>(floor_mod(cx, 32) + 32 * floor_mod(cz, 32));
  // Three big-endian bytes give the position in sectors of 4096 bytes; 0 0 2 means byte 8192, just
  // behind the header. The fourth byte, the sector count, is not needed.
  const std::size_t at = 4096 * ((byte(slot) << 16) | (byte(slot + 1) << 8) | byte(slot + 2));
  // The length includes the byte for the compression type, so the zlib data starts 5 bytes in and
  // is length - 1 long.
  const std::size_t length = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
  // uncompress does not grow its target: a chunk above 1 MiB would fail the check below. On
  // success size holds the real length.
  std::vector<std::uint8_t> nbt(1 << 20);
  uLongf size = static_cast<uLongf>(nbt.size());
  EXPECT_EQ(uncompress(nbt.data(), &size, reinterpret_cast<const Bytef*>(file.data() + at + 5),
                       static_cast<uLong>(length - 1)),
            Z_OK);
  nbt.resize(size);
  return testing::decode_nbt(nbt)["Level"]["Blocks"].bytes;
}

TEST(BiospheresWorker, UnderwaterDomesStayDryAboveTheirGround) {
  // The shells, the bridge tubes and the lakes together keep the water that
  // fills everything outside out of every dome.
  BiospheresSettings s = small_map();
  s.underwater = 1;
  s.forest = s.rainforest = s.nether = s.taiga = 1;
  s.desert = s.plains = s.ice_desert = s.tundra = 0;
  s.outer_block = 49;
  const std::int64_t seed = 8080;
  JobRun run;
  run_job(run, s, BorderSettings{}, seed, 1, "dry");
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  // The plan must repeat the job's own draws, so the generator gets the same seed and nothing
  // draws before planning. Otherwise the domes checked here would not be those in the files.
  ctx.sysrand.seed(static_cast<std::uint32_t>(seed));
  const TerrainNoise terrain(seed, true);
  const BiospheresPlan plan = plan_biospheres(ctx, s, BorderSettings{}, ChunkRect::centred(50, 50), terrain);
  ASSERT_GE(plan.spheres.size(), 3u);
  // Decoded chunks are kept, since neighbouring blocks mostly fall in the same chunk and each
  // decode inflates all of it.
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> chunks;
  auto block = [&](int x, int y, int z) {
    const int cx = floor_div(x, 16), cz = floor_div(z, 16);
    auto it = chunks.find({cx, cz});
    if (it == chunks.end()) it = chunks.emplace(std::pair{cx, cz}, chunk_blocks(run.files, cx, cz)).first;
    return it->second[static_cast<std::size_t>(block_index(x - cx * 16, y, z - cz * 16))];
  };
  HeightField heights;
  int checked = 0;
  // No air inside a dome, above its ground, touches water.
  for (const SphereShape& e : plan.spheres) {
    const SphereShape* lake = nullptr;
    for (const SphereShape& l : plan.lakes) {
      // A lake shares x and z with the sphere it lies in.
      if (l.x == e.x && l.z == e.z) lake = &l;
    }
    for (int x = e.x - e.radius_x; x <= e.x + e.radius_x; ++x) {
      for (int z = e.z - e.radius_z; z <= e.z + e.radius_z; ++z) {
        const int cx = floor_div(x, 16), cz = floor_div(z, 16);
        terrain.chunk_height_field(cx, cz, heights);
        const auto h =
            static_cast<int>(nearest_int(heights[static_cast<std::size_t>((x - cx * 16) * 16 + z - cz * 16)]));
        // With a lake the check starts above its surface, as water at or below that level belongs
        // there.
        const int floor = lake != nullptr ? std::max(h, lake->y) : h;
        // Stopping at 125 keeps the neighbour above, y + 1, inside the 128 blocks of a column.
        for (int y = floor + 1; y < 126; ++y) {
          const double dx = double(x - e.x) / e.radius_x, dy = double(y - e.y) / e.radius_y,
                       dz = double(z - e.z) / e.radius_z;
          // Offsets are scaled by the radii, so the inside is a sum below 1: with radii of 20, an
          // offset of 10 on each axis gives 0.75.
          if (dx * dx + dy * dy + dz * dz >= 1.0 || block(x, y, z) != 0) continue;
          ++checked;
          // The block below is left out, because air directly over a water lake is allowed.
          for (const auto& [nx, ny, nz] : {std::tuple{x + 1, y, z}, std::tuple{x - 1, y, z}, std::tuple{x, y + 1, z},
                                           std::tuple{x, y, z + 1}, std::tuple{x, y, z - 1}}) {
            const std::uint8_t id = block(nx, ny, nz);
            ASSERT_TRUE(id != 8 && id != 9) << "water beside the air of a dome at " << nx << " " << ny << " " << nz;
          }
        }
      }
    }
  }
  // Guards against passing because hardly any air was found.
  EXPECT_GT(checked, 10000);
}

// With these settings and this seed the layout plan has no spheres. The job must still write all
// four region files and post three spawn messages, with w 1 in the first and 3 in the last.
TEST(BiospheresWorker, NoSurvivingSphereStillFinishesWithASpawn) {
  BiospheresSettings s = small_map();
  s.min_distance = 300;
  BorderSettings wall;
  wall.border_kind = 1;
  JobRun run;
  run_job(run, s, wall, 39, 1, "empty");
  EXPECT_EQ(run.files.size(), 4u);
  const auto spawns = run.spawns();
  ASSERT_EQ(spawns.size(), 3u);
  EXPECT_EQ(spawns[0].w, 1);
  EXPECT_EQ(spawns[2].w, 3);
}

// Biomes can't be assigned with all of them off, so the job throws and run_job passes the
// exception on.
TEST(BiospheresWorker, WithoutAnyBiomeTheJobFailsAtOnce) {
  BiospheresSettings s = small_map();
  s.forest = s.rainforest = s.desert = s.plains = s.taiga = s.ice_desert = s.tundra = s.nether = 0;
  JobRun run;
  EXPECT_THROW(run_job(run, s, BorderSettings{}, 1, 1, "nobiome"), JobFailed);
  EXPECT_TRUE(run.files.empty());
}

}  // namespace
}  // namespace ardoven
