#pragma once
// The game's carvers: branching cave tunnels with rooms, and rare ravines.
// Every chunk within `range` chunks of the chunk being made starts its own
// tunnels from a state that depends only on the map seed and its position;
// each tunnel is walked step by step and only steps that overlap the chunk
// being made carve it. So tunnels continue seamlessly across chunks although
// every chunk is made on its own.
//
// A tunnel's walk (its draws, positions and radii) does not depend on the
// chunk being made; only where it stops and what it carves does. So each
// origin chunk's tunnels are walked once, recorded, and replayed against
// every chunk they may reach. The recent origins' walks are kept, shared by
// the carvers of every thread of a job; the result is the same as walking
// them afresh for every chunk.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "random/rnd.h"

namespace ardoven {

class WorldChunkManager;

// sin over a table of 65536 steps per turn, as the game reads it.
long double TableSin(long double a);
long double TableCos(long double a);

// The walkers' parameters: one tunnel from (x, y, z).
struct TunnelStart {
  long double x, y, z;
  long double width, yaw, pitch;
  std::int32_t start, length;
  long double vertical_scale;
};

// One tunnel's recorded walk: for each step from its start step on, the
// position after the step's move and the step's radii; up to its last step
// or the step where it splits into two branches.
struct TunnelPath {
  struct Step {
    long double x, y, z;
    long double hr, vr;
    bool skipped;  // a tunnel (not a room) leaves out one step in four
  };
  std::int32_t start = 0;
  std::int32_t length = 0;
  long double width = 0;
  bool single = false;    // a room: ends after the one step that carves
  bool ravine = false;    // ravine inside test with `widths`
  bool branches = false;  // the last step is where `children` start
  std::vector<Step> steps;
  std::vector<TunnelPath> children;  // the two branches
  std::vector<long double> widths;   // ravines: the 128-entry width profile
  // Chunk centres that any step of this tunnel or its branches may carve
  // around lie within these bounds (with a block to spare); chunks whose
  // centre lies outside are skipped without replaying the steps.
  long double reach_x0 = 0, reach_x1 = 0, reach_z0 = 0, reach_z1 = 0;
};

// The recorded walks of recent origins, by origin key, for one map seed.
// Threads that make neighbouring chunks need mostly the same origins, so the
// carvers of a job share one of these and each origin is walked once. Two
// generations: when the recent one is full the older one is dropped; a walk
// still being replayed stays alive through its pointer.
class OriginWalks {
 public:
  using Walks = std::shared_ptr<const std::vector<TunnelPath>>;

  // Holds up to `capacity` origins (two generations of half as many).
  explicit OriginWalks(std::size_t capacity) : generation_size_(capacity / 2) {}

  // The walks kept for `key` under `map_seed`, or null.
  Walks find(std::int64_t map_seed, std::int64_t key);
  // Keeps `walks` for `key` and returns what is kept: a walk another thread
  // stored meanwhile is the same, and wins.
  Walks keep(std::int64_t map_seed, std::int64_t key, std::vector<TunnelPath> walks);

 private:
  using Map = std::unordered_map<std::int64_t, Walks>;
  void use_seed(std::int64_t map_seed);

  std::size_t generation_size_;
  std::mutex mutex_;
  std::int64_t seed_ = 0;
  bool seed_known_ = false;
  Map recent_;
  Map older_;
};

class MapGenBase {
 public:
  // `walks` may be shared with the carvers of other threads (of the same
  // kind); without one the carver keeps its own.
  explicit MapGenBase(WorldChunkManager& manager, std::shared_ptr<OriginWalks> walks = nullptr)
      : manager_(&manager), walks_(walks ? std::move(walks) : std::make_shared<OriginWalks>(kCachedOrigins)) {}
  // A carver for a world of one surface: where a cut opens grass from above,
  // the dirt below becomes `top_block` wherever it is.
  explicit MapGenBase(std::uint8_t top_block, std::shared_ptr<OriginWalks> walks = nullptr)
      : fixed_top_block_(top_block), walks_(walks ? std::move(walks) : std::make_shared<OriginWalks>(kCachedOrigins)) {}
  virtual ~MapGenBase() = default;
  MapGenBase(const MapGenBase&) = delete;
  MapGenBase& operator=(const MapGenBase&) = delete;

  // Replays the starts of the chunks around (cx, cz) and carves `blocks`,
  // the chunk's 32768-byte array (index x * 2048 + z * 128 + y).
  void Generate(int cx, int cz, std::uint8_t* blocks, std::int64_t map_seed);

  // Walks one tunnel and carves what of it reaches chunk (cx, cz).
  void CarveTunnel(std::int64_t seed, int cx, int cz, std::uint8_t* blocks, const TunnelStart& t);

  static constexpr int kRange = 8;
  // Origins whose walks are kept (two generations of half this size).
  static constexpr std::size_t kCachedOrigins = 2048;

 protected:
  // Draws an origin chunk's tunnels from rnd_ (already seeded for it).
  virtual void RecordOrigin(int ox, int oz, std::vector<TunnelPath>& out) = 0;
  // Walks one tunnel from its own seed.
  virtual TunnelPath RecordTunnel(std::int64_t seed, TunnelStart t) = 0;

  // The biomes that give the top block under a cut, or null with a fixed
  // top block.
  WorldChunkManager* manager_ = nullptr;
  std::uint8_t fixed_top_block_ = 0;
  Rnd rnd_{0};

 private:
  // The walks of an origin, valid until the next call.
  const std::vector<TunnelPath>& origin_paths(int ox, int oz, std::int64_t map_seed);
  void replay(const TunnelPath& path, int cx, int cz, std::uint8_t* blocks);

  // This carver's own hold on the origins it used last, by origin position
  // modulo kNearSide. A chunk replays the 17 x 17 origins around it and the
  // next chunk a thread makes needs nearly the same ones: looked up here
  // first, most of them need neither the shared store's lock nor a new
  // reference on a walk that the other threads' carvers hold too: with 578
  // lookups a chunk (caves and ravines), those were a tenth of the job.
  struct NearOrigin {
    std::int64_t key = 0;
    OriginWalks::Walks walks;  // null: empty slot
  };
  static constexpr int kNearSide = 32;
  static_assert((kNearSide & (kNearSide - 1)) == 0 && kNearSide > 2 * kRange + 1);
  std::vector<NearOrigin> near_;

  std::shared_ptr<OriginWalks> walks_;
  std::int64_t cached_seed_ = 0;  // the seed seed_a_ and seed_b_ were drawn for
  bool seed_known_ = false;
  std::uint64_t seed_a_ = 0;
  std::uint64_t seed_b_ = 0;
};

class MapGenCaves : public MapGenBase {
 public:
  using MapGenBase::MapGenBase;

 protected:
  void RecordOrigin(int ox, int oz, std::vector<TunnelPath>& out) override;
  TunnelPath RecordTunnel(std::int64_t seed, TunnelStart t) override;
};

class MapGenRavine : public MapGenBase {
 public:
  using MapGenBase::MapGenBase;

 protected:
  void RecordOrigin(int ox, int oz, std::vector<TunnelPath>& out) override;
  TunnelPath RecordTunnel(std::int64_t seed, TunnelStart t) override;
};

}  // namespace ardoven
