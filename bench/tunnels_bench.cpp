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

#include <atomic>

#include "core/job_context.h"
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

}  // namespace
}  // namespace ardoven
