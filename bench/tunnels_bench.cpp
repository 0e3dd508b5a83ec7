// Golden tunnels scaling: planning the network should cost about the same
// per chunk on small and large maps (the clearance tests ask a grid of the
// placed segments for their neighbours instead of walking the whole list).
//
//   ardoven_bench --benchmark_filter=TunnelsPlan
//
// Compare the "per_chunk" counters of the 64 x 64 and 256 x 256 runs; the
// second argument is the seed, the third "separate systems" (1: no
// connections between the chains).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <random>

#include "job/job_context.h"
#include "worlds/tunnels/tunnel_clearance.h"
#include "worlds/tunnels/tunnel_network.h"

namespace ardoven {
namespace {

// Counts the failed chains (1329) and the passes of later segments' searches (1341).
class CountingSink final : public MessageSink {
 public:
  void post(int number, std::int32_t, std::int32_t) override {
    if (number == kMsgChunkLog) ++failed_chains;
    if (number == kMsgProgressPos) ++passes;
  }
  std::int64_t failed_chains = 0;
  std::int64_t passes = 0;
};

void BM_TunnelsPlan(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TunnelsSettings s;
  s.map_width = s.map_length = size;
  s.separate_systems = static_cast<std::uint8_t>(state.range(2));
  CountingSink sink;
  std::atomic<bool> stop{false};
  std::size_t segments = 0;
  std::size_t empty_chains = 0;
  for (auto _ : state) {
    JobContext ctx(sink, stop, nullptr);
    ctx.sysrand.seed(static_cast<std::uint32_t>(state.range(1)));
    const TunnelPlan plan = plan_tunnel_network(ctx, s, {size * 8, size * 8, std::int64_t{size} * size});
    segments = plan.segments.size();
    empty_chains = 0;
    for (const TunnelChain& c : plan.chains) empty_chains += c.segment_count == 0;
    benchmark::DoNotOptimize(plan.segments.data());
  }
  const double chunks = static_cast<double>(size) * size;
  state.counters["segments"] = static_cast<double>(segments);
  state.counters["failed_chains"] = static_cast<double>(sink.failed_chains);
  state.counters["passes"] = static_cast<double>(sink.passes);
  state.counters["empty_chains"] = static_cast<double>(empty_chains);
  state.counters["per_chunk"] = benchmark::Counter(chunks * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TunnelsPlan)->ArgsProduct({{64, 256}, {1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(1);
// How the chains alone scale beyond (about 20 s).
BENCHMARK(BM_TunnelsPlan)->Args({512, 1, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// The clearance test alone, against the whole network of a planned map: the
// cost of one test should not grow with the map (the grid hands it only the
// segments near it). Candidates are made alike on every map size, as a
// chain's next segment is: from the end of a chain, 70 to 600 blocks in a
// random direction, every segment that ends there left out. The planning
// benchmark's counters show how many tests and passes each size needs.
void BM_TunnelsClearance(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  TunnelsSettings s;
  s.map_width = s.map_length = size;
  NullSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  ctx.sysrand.seed(1);
  const PlanExtent extent{size * 8, size * 8, std::int64_t{size} * size};
  const TunnelPlan plan = plan_tunnel_network(ctx, s, extent);
  const int placed = static_cast<int>(plan.segments.size());
  SegmentGrid grid(extent.k, extent.f);
  for (int id = 0; id < placed; ++id) grid.add(plan.segments, id);

  // The chain ends, each with the segments that start or end there.
  struct End {
    std::int32_t x, y, z;
    std::vector<int> touching;
  };
  std::vector<End> ends;
  for (const TunnelChain& c : plan.chains) {
    if (c.segment_count == 0) continue;
    const TunnelSegment& last = plan.segments[static_cast<std::size_t>(c.first_segment + c.segment_count - 1)];
    End e{last.end_x, last.end_y, last.end_z, {}};
    for (int id = 0; id < placed; ++id) {
      const TunnelSegment& o = plan.segments[static_cast<std::size_t>(id)];
      const bool at_start = o.start_x == e.x && o.start_y == e.y && o.start_z == e.z;
      const bool at_end = o.end_x == e.x && o.end_y == e.y && o.end_z == e.z;
      if (at_start || at_end) e.touching.push_back(id);
    }
    ends.push_back(std::move(e));
  }
  std::vector<TunnelSegment> list = plan.segments;
  list.emplace_back();

  std::mt19937 pick(12345);
  std::int64_t tests = 0, blocked = 0;
  for (auto _ : state) {
    const End& from = ends[std::uniform_int_distribution<std::size_t>(0, ends.size() - 1)(pick)];
    TunnelSegment& t = list.back();
    t = TunnelSegment{};
    t.radius_h = t.radius_v = std::uniform_int_distribution<int>(10, 14)(pick);
    const double angle = std::uniform_real_distribution<double>(0, 6.283185307179586)(pick);
    const double length = std::uniform_real_distribution<double>(70, 600)(pick);
    t.start_x = from.x;
    t.start_y = from.y;
    t.start_z = from.z;
    t.end_x = std::clamp(from.x + static_cast<std::int32_t>(length * std::cos(angle)), -extent.k + 20, extent.k - 20);
    t.end_z = std::clamp(from.z + static_cast<std::int32_t>(length * std::sin(angle)), -extent.f + 20, extent.f - 20);
    t.end_y = std::uniform_int_distribution<int>(20, 100)(pick);
    const bool hit = segment_collides(list, placed, from.touching, &grid);
    blocked += hit;
    ++tests;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["segments"] = placed;
  state.counters["blocked_percent"] = 100.0 * static_cast<double>(blocked) / static_cast<double>(tests);
}
BENCHMARK(BM_TunnelsClearance)->Arg(64)->Arg(256)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace ardoven
