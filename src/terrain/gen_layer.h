#pragma once
// The game's biome layers: integer grids that each answer a rectangle by
// asking their input layer(s) for a rectangle and transforming it cell by
// cell, with a small random number that depends only on the map seed, the
// layer's constant and the cell. Any rectangle can be computed on its own.
//
// Results are row-major with x fastest (value of (x + i, z + k) at i + k * w)
// and live in arrays of the layers' IntArrayPool until its next release.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "terrain/int_array_pool.h"

namespace ardoven {

class GenLayer {
 public:
  GenLayer(std::int64_t layer_constant, IntArrayPool& pool, GenLayer* parent = nullptr);
  virtual ~GenLayer() = default;
  GenLayer(const GenLayer&) = delete;
  GenLayer& operator=(const GenLayer&) = delete;

  // One step of the layers' seed sequence: s * (s * 6364136223846793005 +
  // 1442695040888963407) + t, wrapping on 64 bits.
  static std::int64_t SeedStep(std::int64_t s, std::int64_t t) {
    const std::uint64_t u = static_cast<std::uint64_t>(s);
    return static_cast<std::int64_t>(u * (u * 6364136223846793005ULL + 1442695040888963407ULL) +
                                     static_cast<std::uint64_t>(t));
  }

  virtual void InitWorldSeed(std::int64_t seed);
  virtual const int* GetArea(int x, int z, int w, int d) = 0;

  void InitCellSeed(std::int64_t x, std::int64_t z) {
    std::int64_t s = world_seed_;
    s = SeedStep(s, x);
    s = SeedStep(s, z);
    s = SeedStep(s, x);
    cell_seed_ = SeedStep(s, z);
  }
  // The layer's own draw in [0, n).
  int NextInt(int n) {
    int r = static_cast<int>((cell_seed_ >> 24) % n);
    if (r < 0) r += n;
    cell_seed_ = SeedStep(cell_seed_, world_seed_);
    return r;
  }

  std::int64_t base_seed() const { return base_seed_; }
  std::int64_t world_seed() const { return world_seed_; }
  std::int64_t cell_seed() const { return cell_seed_; }
  GenLayer* parent() const { return parent_; }

  // Zoom choices, exposed for tests. PickOfTwo returns b when NextInt(2) is
  // not 0; ModeOrRandom returns the most frequent value, drawing only on a
  // four-way tie.
  int PickOfTwo(int a, int b) { return NextInt(2) != 0 ? b : a; }
  int PickOfFour(int a, int b, int c, int d);
  int ModeOrRandom(int a, int b, int c, int d);

 protected:
  IntArrayPool& pool_;
  GenLayer* parent_;

 private:
  std::int64_t world_seed_ = 0;
  std::int64_t cell_seed_ = 0;
  std::int64_t base_seed_;
};

// The source of land: 1 in 10 cells, and always the cell (0, 0).
class LayerIsland : public GenLayer {
 public:
  LayerIsland(std::int64_t c, IntArrayPool& pool) : GenLayer(c, pool) {}
  const int* GetArea(int x, int z, int w, int d) override;
};

// Zoom by 2. The kind decides how the three new cells of each parent cell
// are chosen.
class ZoomLayer : public GenLayer {
 public:
  enum class Kind { kMode, kFuzzy, kSmooth };
  ZoomLayer(Kind kind, std::int64_t c, IntArrayPool& pool, GenLayer* parent) : GenLayer(c, pool, parent), kind_(kind) {}
  const int* GetArea(int x, int z, int w, int d) override;

 private:
  int smooth(int a, int b) { return a + ((b - a) * NextInt(256)) / 256; }
  Kind kind_;
};

class GenLayerZoom : public ZoomLayer {
 public:
  GenLayerZoom(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : ZoomLayer(Kind::kMode, c, pool, parent) {}
};
class GenLayerZoomFuzzy : public ZoomLayer {
 public:
  GenLayerZoomFuzzy(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : ZoomLayer(Kind::kFuzzy, c, pool, parent) {}
};
class GenLayerSmoothZoom : public ZoomLayer {
 public:
  GenLayerSmoothZoom(std::int64_t c, IntArrayPool& pool, GenLayer* parent)
      : ZoomLayer(Kind::kSmooth, c, pool, parent) {}
};

// 3x3-window layers: each output cell sees its parent cell and the eight
// around it.
struct Window3 {
  int c, nw, ne, sw, se, w, e, n, s;
};

class WindowLayer : public GenLayer {
 public:
  using GenLayer::GenLayer;
  const int* GetArea(int x, int z, int w, int d) final;

 protected:
  virtual int cell(const Window3& win, int x, int z) = 0;
};

// Grows and erodes coasts.
class GenLayerIsland : public WindowLayer {
 public:
  GenLayerIsland(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

// Land turns to Ice Plains in 1 of 5 cells, plain land otherwise.
class GenLayerSnow : public WindowLayer {
 public:
  GenLayerSnow(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

class GenLayerMushroomIsland : public WindowLayer {
 public:
  GenLayerMushroomIsland(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

class GenLayerShore : public WindowLayer {
 public:
  GenLayerShore(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

class GenLayerRiver : public WindowLayer {
 public:
  GenLayerRiver(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

class GenLayerSmooth : public WindowLayer {
 public:
  GenLayerSmooth(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : WindowLayer(c, pool, parent) {}

 protected:
  int cell(const Window3& win, int x, int z) override;
};

// Same-area layers: output cell (i, k) from input cell (i, k).
class GenLayerRiverInit : public GenLayer {
 public:
  GenLayerRiverInit(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : GenLayer(c, pool, parent) {}
  const int* GetArea(int x, int z, int w, int d) override;
};

class GenLayerVillageLandscape : public GenLayer {
 public:
  GenLayerVillageLandscape(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : GenLayer(c, pool, parent) {}
  const int* GetArea(int x, int z, int w, int d) override;
  // Desert, Forest, Extreme Hills, Swampland, Plains, Taiga.
  static constexpr std::array<int, 6> kBiomes = {2, 4, 3, 6, 1, 5};
};

class GenLayerTemperature : public GenLayer {
 public:
  GenLayerTemperature(IntArrayPool& pool, GenLayer* parent) : GenLayer(0, pool, parent) {}
  const int* GetArea(int x, int z, int w, int d) override;
};

class GenLayerDownfall : public GenLayer {
 public:
  GenLayerDownfall(IntArrayPool& pool, GenLayer* parent) : GenLayer(0, pool, parent) {}
  const int* GetArea(int x, int z, int w, int d) override;
};

// Pulls a climate grid toward the climate of the biome layer of the same
// resolution; `parent` is the biome layer, the climate input is not a parent
// (so the map seed does not reach it).
class GenLayerTemperatureMix : public GenLayer {
 public:
  GenLayerTemperatureMix(GenLayer* climate, GenLayer* biomes, int index, IntArrayPool& pool)
      : GenLayer(0, pool, biomes), climate_(climate), index_(index) {}
  const int* GetArea(int x, int z, int w, int d) override;
  // (biome temperature - t) div (2 * index + 1) + t, the quotient truncating.
  static int mix(int biome_value, int t, int index) { return (biome_value - t) / (2 * index + 1) + t; }

 private:
  GenLayer* climate_;
  int index_;
};

class GenLayerDownfallMix : public GenLayer {
 public:
  GenLayerDownfallMix(GenLayer* climate, GenLayer* biomes, int index, IntArrayPool& pool)
      : GenLayer(0, pool, biomes), climate_(climate), index_(index) {}
  const int* GetArea(int x, int z, int w, int d) override;
  static int mix(int biome_value, int r, int index) { return (biome_value - r) / (index + 1) + r; }

 private:
  GenLayer* climate_;
  int index_;
};

class GenLayerRiverMix : public GenLayer {
 public:
  GenLayerRiverMix(std::int64_t c, IntArrayPool& pool, GenLayer* biomes, GenLayer* rivers)
      : GenLayer(c, pool), biomes_(biomes), rivers_(rivers) {}
  void InitWorldSeed(std::int64_t seed) override;
  const int* GetArea(int x, int z, int w, int d) override;

 private:
  GenLayer* biomes_;
  GenLayer* rivers_;
};

// Zoom by 4 with jittered nearest-point cells.
class GenLayerZoomVoronoi : public GenLayer {
 public:
  GenLayerZoomVoronoi(std::int64_t c, IntArrayPool& pool, GenLayer* parent) : GenLayer(c, pool, parent) {}
  const int* GetArea(int x, int z, int w, int d) override;
};

// The whole graph, owned as one. Outputs: the 1:4 biome layer, the
// block-scale biome layer, and the block-scale temperature and rainfall.
class LayerStack {
 public:
  explicit LayerStack(std::int64_t seed);

  IntArrayPool& pool() { return pool_; }
  GenLayer& biomes_1to4() { return *biomes_1to4_; }
  GenLayer& biomes_block() { return *biomes_block_; }
  GenLayer& temperature() { return *temperature_; }
  GenLayer& rainfall() { return *rainfall_; }

 private:
  template <class L, class... Args>
  L* make(Args&&... args) {
    layers_.push_back(std::make_unique<L>(std::forward<Args>(args)...));
    return static_cast<L*>(layers_.back().get());
  }
  GenLayer* zoom_times(GenLayer* parent, int count, std::int64_t c, bool smooth);

  IntArrayPool pool_;
  std::vector<std::unique_ptr<GenLayer>> layers_;
  GenLayer* biomes_1to4_ = nullptr;
  GenLayer* biomes_block_ = nullptr;
  GenLayer* temperature_ = nullptr;
  GenLayer* rainfall_ = nullptr;
};

}  // namespace ardoven
