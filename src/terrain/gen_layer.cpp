/*
 * Computes biome, river, temperature and rainfall grids by pulling a rectangle through a graph of
 * layers. A GetArea call first asks its input layers for the area it needs, then takes an array
 * from the shared pool and fills it cell by cell. Random choices come from InitCellSeed followed
 * by NextInt, so the number and order of draws are part of the result. InitWorldSeed has to run
 * before the first GetArea, and returned pointers last only until the pool's release. Each layer
 * keeps its current cell seed as a member, so a stack serves one thread at a time.
 */
#include "terrain/gen_layer.h"

#include <cstring>

#include "terrain/biome.h"

namespace ardoven {

GenLayer::GenLayer(std::int64_t layer_constant, IntArrayPool& pool, GenLayer* parent)
    : pool_(pool), parent_(parent), base_seed_(layer_constant) {
  // Layers built with equal constants get equal base seeds, and so the same draws for the same
  // cell and map seed.
  for (int n = 0; n < 3; ++n) base_seed_ = SeedStep(base_seed_, layer_constant);
}

void GenLayer::InitWorldSeed(std::int64_t seed) {
  // Starts from the given seed, not the stored one, so a layer reached by several paths can be
  // seeded repeatedly with the same outcome.
  if (parent_ != nullptr) parent_->InitWorldSeed(seed);
  std::int64_t s = seed;
  for (int n = 0; n < 3; ++n) s = SeedStep(s, base_seed_);
  world_seed_ = s;
}

int GenLayer::PickOfFour(int a, int b, int c, int d) {
  switch (NextInt(4)) {
    case 0:
      return a;
    case 1:
      return b;
    case 2:
      return c;
    default:
      return d;
  }
}

// Triples are settled first, then a lone pair. Two pairs such as (1, 1, 2, 2) and four different
// values both reach the draw.
int GenLayer::ModeOrRandom(int a, int b, int c, int d) {
  if (b == c && c == d) return b;
  if ((a == b && a == c) || (a == b && a == d) || (a == c && a == d)) return a;
  if ((a == b && c != d) || (a == c && b != d) || (a == d && b != c)) return a;
  if ((b == c && a != d) || (b == d && a != c)) return b;
  if (c == d && a != b) return c;
  return PickOfFour(a, b, c, d);
}

const int* LayerIsland::GetArea(int x, int z, int w, int d) {
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    for (int i = 0; i < w; ++i) {
      InitCellSeed(x + i, z + k);
      out[i + k * w] = NextInt(10) == 0 ? 1 : 0;
    }
  }
  // Index of cell (0, 0) when the rectangle covers it: x = -1, z = -2, w = 3 gives 1 + 2 * 3 = 7.
  // It overrides the draw above.
  if (x > -w && x <= 0 && z > -d && z <= 0) out[-x + -z * w] = 1;
  return out;
}

// Builds the doubled grid in a scratch array aligned to even coordinates, then copies out the
// requested window. The shift rounds down, so x = -3 starts at parent cell -2.
const int* ZoomLayer::GetArea(int x, int z, int w, int d) {
  const int px = x >> 1;
  const int pz = z >> 1;
  // The last parent row and column serve only as neighbours. The other pw - 1 columns yield at
  // least w + 4 cells for even w and w + 3 for odd, enough for the window plus its offset.
  const int pw = (w >> 1) + 3;
  const int pd = (d >> 1) + 3;
  const int* p = parent_->GetArea(px, pz, pw, pd);
  const int row = pw * 2;
  int* scratch = pool_.TakeIntArray(row * pd * 2);
  for (int r = 0; r < pd - 1; ++r) {
    int* top = scratch + (2 * r) * row;
    int* bottom = top + row;
    for (int c = 0; c < pw - 1; ++c) {
      const int here = p[c + r * pw];
      const int right = p[c + 1 + r * pw];
      const int below = p[c + (r + 1) * pw];
      const int diag = p[c + 1 + (r + 1) * pw];
      // Seeding by the absolute even coordinate makes overlapping requests agree. The three new
      // cells share this seed, so the order of the assignments below must stay.
      InitCellSeed(static_cast<std::int64_t>(c + px) * 2, static_cast<std::int64_t>(r + pz) * 2);
      top[2 * c] = here;
      switch (kind_) {
        case Kind::kMode:
          bottom[2 * c] = PickOfTwo(here, below);
          top[2 * c + 1] = PickOfTwo(here, right);
          bottom[2 * c + 1] = ModeOrRandom(here, right, below, diag);
          break;
        case Kind::kFuzzy:
          bottom[2 * c] = PickOfTwo(here, below);
          top[2 * c + 1] = PickOfTwo(here, right);
          bottom[2 * c + 1] = PickOfFour(here, right, below, diag);
          break;
        case Kind::kSmooth: {
          bottom[2 * c] = smooth(here, below);
          top[2 * c + 1] = smooth(here, right);
          // Blends the top and bottom edges with fresh draws, then blends between them; k1
          // generally differs from the top cell just stored.
          const int k1 = smooth(here, right);
          const int l1 = smooth(below, diag);
          bottom[2 * c + 1] = smooth(k1, l1);
          break;
        }
      }
    }
  }
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    // Skips the extra leading row or column of an odd origin: x = -3 has scratch starting at -4,
    // so the offset is 1.
    std::memcpy(out + k * w, scratch + (k + (z & 1)) * row + (x & 1), static_cast<std::size_t>(w) * sizeof(int));
  }
  return out;
}

// Requests a margin of one cell on every side, so r1[i + 1] is the parent of output cell i.
const int* WindowLayer::GetArea(int x, int z, int w, int d) {
  const int pw = w + 2;
  const int* p = parent_->GetArea(x - 1, z - 1, pw, d + 2);
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    const int* r0 = p + k * pw;
    const int* r1 = r0 + pw;
    const int* r2 = r1 + pw;
    for (int i = 0; i < w; ++i) {
      // Positional order is c, nw, ne, sw, se, w, e, n, s. All are ints, so a swap would compile
      // unnoticed.
      const Window3 win{r1[i + 1], r0[i], r0[i + 2], r2[i], r2[i + 2], r1[i], r1[i + 2], r0[i + 1], r2[i + 1]};
      out[i + k * w] = cell(win, x + i, z + k);
    }
  }
  return out;
}

int GenLayerIsland::cell(const Window3& win, int x, int z) {
  InitCellSeed(x, z);
  const bool some_corner = win.nw != 0 || win.ne != 0 || win.sw != 0 || win.se != 0;
  if (win.c == 0 && some_corner) {
    // Only the non-zero corners advance the bound: the first one draws
    // NextInt(1), the second NextInt(2), and so on.
    int bound = 1;
    int v = 1;
    for (const int corner : {win.nw, win.ne, win.sw, win.se}) {
      // Each non-zero corner ends up equally likely: the second replaces the first with chance
      // 1/2, the third with 1/3. NextInt(1) is always 0 but still advances the seed.
      if (corner != 0 && NextInt(bound++) == 0) v = corner;
    }
    // Sea beside a land corner becomes land one time in three; otherwise it stays sea, frozen if
    // the chosen corner is Ice Plains.
    if (NextInt(3) == 0) return v;
    return v == kIcePlains ? kFrozenOcean : kOcean;
  }
  const bool some_sea_corner = win.nw == 0 || win.ne == 0 || win.sw == 0 || win.se == 0;
  if (win.c > 0 && some_sea_corner) {
    if (NextInt(5) == 0) return win.c == kIcePlains ? kFrozenOcean : kOcean;
    return win.c;
  }
  return win.c;
}

int GenLayerSnow::cell(const Window3& win, int x, int z) {
  InitCellSeed(x, z);
  // Any non-zero input value is dropped here; the 1 is a placeholder that GenLayerVillageLandscape
  // later turns into a real biome.
  if (win.c == 0) return 0;
  return NextInt(5) == 0 ? kIcePlains : 1;
}

int GenLayerMushroomIsland::cell(const Window3& win, int x, int z) {
  InitCellSeed(x, z);
  // Needs open sea at the centre and all four diagonals; the straight neighbours are not checked.
  if (win.c == 0 && win.nw == 0 && win.ne == 0 && win.sw == 0 && win.se == 0 && NextInt(100) == 0) {
    return kMushroomIsland;
  }
  return win.c;
}

int GenLayerShore::cell(const Window3& win, int x, int z) {
  InitCellSeed(x, z);
  if (win.c == kMushroomIsland && (win.n == kOcean || win.e == kOcean || win.w == kOcean || win.s == kOcean)) {
    return kMushroomIslandShore;
  }
  return win.c;
}

int GenLayerRiver::cell(const Window3& win, int, int) {
  if (win.c == 0 || win.w == 0 || win.e == 0 || win.n == 0 || win.s == 0) return kRiver;
  // Uniform interiors become -1, meaning no river, so rivers follow the borders between patches: a
  // 2 with a 3 to its east is river.
  if (win.c == win.w && win.c == win.e && win.c == win.n && win.c == win.s) return -1;
  return kRiver;
}

int GenLayerSmooth::cell(const Window3& win, int x, int z) {
  // When both opposite pairs agree, a draw picks between them; when one agrees, it overrides the
  // centre, which removes single-cell notches.
  if (win.w == win.e && win.n == win.s) {
    InitCellSeed(x, z);
    return NextInt(2) == 0 ? win.w : win.n;
  }
  if (win.n == win.s) return win.n;
  if (win.w == win.e) return win.w;
  return win.c;
}

const int* GenLayerRiverInit::GetArea(int x, int z, int w, int d) {
  const int* in = parent_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    for (int i = 0; i < w; ++i) {
      InitCellSeed(x + i, z + k);
      // Land is split into values 2 and 3, whose borders GenLayerRiver turns into rivers once
      // zoomed.
      out[i + k * w] = in[i + k * w] > 0 ? NextInt(2) + 2 : 0;
    }
  }
  return out;
}

const int* GenLayerVillageLandscape::GetArea(int x, int z, int w, int d) {
  const int* in = parent_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    for (int i = 0; i < w; ++i) {
      InitCellSeed(x + i, z + k);
      const int v = in[i + k * w];
      int r;
      if (v == 0) {
        r = 0;
      } else if (v == kMushroomIsland) {
        r = kMushroomIsland;
      } else if (v == 1) {
        // Plain land draws one of the six biomes with equal chance.
        r = kBiomes[static_cast<std::size_t>(NextInt(static_cast<int>(kBiomes.size())))];
      } else {
        r = kIcePlains;
      }
      out[i + k * w] = r;
    }
  }
  return out;
}

const int* GenLayerTemperature::GetArea(int x, int z, int w, int d) {
  const int* in = parent_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  for (int n = 0; n < w * d; ++n) out[n] = biome_of(in[n]).int_temperature();
  return out;
}

const int* GenLayerDownfall::GetArea(int x, int z, int w, int d) {
  const int* in = parent_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  for (int n = 0; n < w * d; ++n) out[n] = biome_of(in[n]).int_rainfall();
  return out;
}

const int* GenLayerTemperatureMix::GetArea(int x, int z, int w, int d) {
  const int* b = parent_->GetArea(x, z, w, d);
  const int* t = climate_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  // At index 0 the divisor is 1, so the biome's own value replaces t. At index 1, biome 100 and t
  // 30 give 70 / 3 + 30 = 53.
  for (int n = 0; n < w * d; ++n) out[n] = mix(biome_of(b[n]).int_temperature(), t[n], index_);
  return out;
}

const int* GenLayerDownfallMix::GetArea(int x, int z, int w, int d) {
  const int* b = parent_->GetArea(x, z, w, d);
  const int* r = climate_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  // The divisor here is index + 1, a stronger pull: biome 100 and r 30 at index 1 give 65.
  for (int n = 0; n < w * d; ++n) out[n] = mix(biome_of(b[n]).int_rainfall(), r[n], index_);
  return out;
}

// Neither input is stored as the parent, so the base method alone would leave both branches
// unseeded.
void GenLayerRiverMix::InitWorldSeed(std::int64_t seed) {
  biomes_->InitWorldSeed(seed);
  rivers_->InitWorldSeed(seed);
  GenLayer::InitWorldSeed(seed);
}

const int* GenLayerRiverMix::GetArea(int x, int z, int w, int d) {
  const int* b = biomes_->GetArea(x, z, w, d);
  const int* r = rivers_->GetArea(x, z, w, d);
  int* out = pool_.TakeIntArray(w * d);
  for (int n = 0; n < w * d; ++n) {
    const int biome = b[n];
    int v;
    // Ocean is tested first, so rivers end at the coast; the later cases apply only where the
    // river grid is not negative.
    if (biome == kOcean) {
      v = kOcean;
    } else if (r[n] < 0) {
      v = biome;
    } else if (biome == kIcePlains) {
      v = kFrozenRiver;
    } else if (biome == kMushroomIsland || biome == kMushroomIslandShore) {
      v = kMushroomIslandShore;
    } else {
      v = r[n];
    }
    out[n] = v;
  }
  return out;
}

namespace {

// One jittered offset within a cell of 4: (NextInt(1024) / 1024 - 0.5) * 3.6.
inline double voronoi_jitter(GenLayer& layer) {
  constexpr double kSpread = 4 * 0.9;
  // The result lies in [-1.8, 1.8): a draw of 0 gives -1.8 and 512 gives 0.
  return (static_cast<double>(layer.NextInt(1024)) / 1024.0 - 0.5) * kSpread;
}

inline double sq(double v) { return v * v; }

}  // namespace

const int* GenLayerZoomVoronoi::GetArea(int x, int z, int w, int d) {
  // Points sit near multiples of 4, so shifting by half a cell centres parent cell p on block 4p +
  // 2.
  x -= 2;
  z -= 2;
  const int px = x >> 2;
  const int pz = z >> 2;
  const int pw = (w >> 2) + 3;
  const int pd = (d >> 2) + 3;
  const int* p = parent_->GetArea(px, pz, pw, pd);
  const int row = pw * 4;
  int* scratch = pool_.TakeIntArray(row * pd * 4);
  for (int r = 0; r < pd - 1; ++r) {
    for (int c = 0; c < pw - 1; ++c) {
      const std::int64_t cx = static_cast<std::int64_t>(c + px) * 4;
      const std::int64_t cz = static_cast<std::int64_t>(r + pz) * 4;
      double col[4], rw[4];
      // Each corner is seeded by its own position, so neighbouring cells rebuild the same point.
      // The x offset is drawn before the z offset.
      InitCellSeed(cx, cz);
      col[0] = voronoi_jitter(*this);
      rw[0] = voronoi_jitter(*this);
      InitCellSeed(cx + 4, cz);
      col[1] = voronoi_jitter(*this) + 4;
      rw[1] = voronoi_jitter(*this);
      InitCellSeed(cx, cz + 4);
      col[2] = voronoi_jitter(*this);
      rw[2] = voronoi_jitter(*this) + 4;
      InitCellSeed(cx + 4, cz + 4);
      col[3] = voronoi_jitter(*this) + 4;
      rw[3] = voronoi_jitter(*this) + 4;
      const int value[4] = {p[c + r * pw], p[c + 1 + r * pw], p[c + (r + 1) * pw], p[c + 1 + (r + 1) * pw]};
      for (int a = 0; a < 4; ++a) {
        int* out_row = scratch + (4 * r + a) * row + 4 * c;
        for (int b = 0; b < 4; ++b) {
          double dist[4];
          for (int n = 0; n < 4; ++n) dist[n] = sq(a - rw[n]) + sq(b - col[n]);
          int v;
          // Comparisons are strict, so a tie for the smallest distance falls through to the last
          // corner.
          if (dist[0] < dist[1] && dist[0] < dist[2] && dist[0] < dist[3]) {
            v = value[0];
          } else if (dist[1] < dist[0] && dist[1] < dist[2] && dist[1] < dist[3]) {
            v = value[1];
          } else if (dist[2] < dist[0] && dist[2] < dist[1] && dist[2] < dist[3]) {
            v = value[2];
          } else {
            v = value[3];
          }
          out_row[b] = v;
        }
      }
    }
  }
  int* out = pool_.TakeIntArray(w * d);
  for (int k = 0; k < d; ++k) {
    std::memcpy(out + k * w, scratch + (k + (z & 3)) * row + (x & 3), static_cast<std::size_t>(w) * sizeof(int));
  }
  return out;
}

// Chains count doublings with constants c, c + 1 and so on; a count of 0 returns the parent
// itself.
GenLayer* LayerStack::zoom_times(GenLayer* parent, int count, std::int64_t c, bool smooth) {
  GenLayer* layer = parent;
  for (int n = 0; n < count; ++n) {
    if (smooth) {
      layer = make<GenLayerSmoothZoom>(c + n, pool_, layer);
    } else {
      layer = make<GenLayerZoom>(c + n, pool_, layer);
    }
  }
  return layer;
}

LayerStack::LayerStack(std::int64_t seed) {
  // The trunk: land and sea at 1:256 after its zooms.
  GenLayer* t = make<LayerIsland>(1, pool_);
  t = make<GenLayerZoomFuzzy>(2000, pool_, t);
  t = make<GenLayerIsland>(1, pool_, t);
  t = make<GenLayerZoom>(2001, pool_, t);
  t = make<GenLayerIsland>(2, pool_, t);
  t = make<GenLayerSnow>(2, pool_, t);
  t = make<GenLayerZoom>(2002, pool_, t);
  t = make<GenLayerIsland>(3, pool_, t);
  t = make<GenLayerZoom>(2003, pool_, t);
  t = make<GenLayerIsland>(4, pool_, t);
  t = make<GenLayerMushroomIsland>(5, pool_, t);

  GenLayer* rivers = make<GenLayerRiverInit>(100, pool_, t);
  // Six doublings match the biome branch's two plus four, so GenLayerRiverMix combines grids of
  // equal scale.
  rivers = zoom_times(rivers, 6, 1000, false);
  rivers = make<GenLayerRiver>(1, pool_, rivers);
  rivers = make<GenLayerSmooth>(1000, pool_, rivers);

  GenLayer* b = make<GenLayerVillageLandscape>(200, pool_, t);
  b = zoom_times(b, 2, 1000, false);
  GenLayer* temp = make<GenLayerTemperature>(pool_, b);
  GenLayer* rain = make<GenLayerDownfall>(pool_, b);
  for (int i = 0; i < 4; ++i) {
    b = make<GenLayerZoom>(1000 + i, pool_, b);
    // Coasts are reworked and mushroom shores added once, at 1:32, so the remaining zooms enlarge
    // them.
    if (i == 0) {
      b = make<GenLayerIsland>(3, pool_, b);
      b = make<GenLayerShore>(1000, pool_, b);
    }
    // Uses b after this round's zoom, so both inputs of the mix have the same resolution.
    temp = make<GenLayerTemperatureMix>(make<GenLayerSmoothZoom>(1000 + i, pool_, temp), b, i, pool_);
    rain = make<GenLayerDownfallMix>(make<GenLayerSmoothZoom>(1000 + i, pool_, rain), b, i, pool_);
  }
  b = make<GenLayerSmooth>(1000, pool_, b);
  GenLayer* mixed = make<GenLayerRiverMix>(100, pool_, b, rivers);
  // Two smooth doublings take climate from 1:4 to block scale; it derives from b before smoothing
  // and rivers.
  temp = zoom_times(temp, 2, 1000, true);
  rain = zoom_times(rain, 2, 1000, true);
  GenLayer* voronoi = make<GenLayerZoomVoronoi>(10, pool_, mixed);

  mixed->InitWorldSeed(seed);
  // The climate chains are not reachable from mixed or voronoi, so their outer zooms need these
  // calls.
  temp->InitWorldSeed(seed);
  rain->InitWorldSeed(seed);
  voronoi->InitWorldSeed(seed);

  biomes_1to4_ = mixed;
  biomes_block_ = voronoi;
  temperature_ = temp;
  rainfall_ = rain;
}

}  // namespace ardoven
