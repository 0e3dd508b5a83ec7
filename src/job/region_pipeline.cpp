#include "job/region_pipeline.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "format/chunk_nbt.h"
#include "format/compression.h"
#include "format/file_io.h"
#include "format/region_file.h"
#include "job/lighting.h"
#include "job/thread_pool.h"

namespace ardoven {

RegionRange region_range(int min, int max) {
  const int w = max - min + 1;
  RegionRange r;
  if (min + max + 1 == 0) {
    const int h = w / 2;
    const int n = h / 32 + (h % 32 != 0 ? 1 : 0);
    r.first = -n;
    r.count = 2 * n;
  } else {
    const int n = w / 32 + (w % 32 != 0 ? 1 : 0);
    r.first = min < 0 ? -n : 0;
    r.count = n;
  }
  return r;
}

namespace {

// First and last in-map column of region r along one axis.
void window_axis(int r, const RegionRange& range, int min, int max, int& first, int& last) {
  first = 0;
  last = 31;
  if (r >= 0) {
    if (r == range.last()) last = max % 32;  // remainder keeps the dividend's sign
  } else if (r == range.first && min % 32 != 0) {
    first = min % 32 + 32;
  }
}

}  // namespace

InMapWindow in_map_window(int rx, int rz, const RegionRange& xr, const RegionRange& zr, const ChunkRect& rect) {
  InMapWindow w;
  window_axis(rx, xr, rect.x_min, rect.x_max, w.x_first, w.x_last);
  window_axis(rz, zr, rect.z_min, rect.z_max, w.z_first, w.z_last);
  return w;
}

bool chunk_repeated(int cx, int cz, int rx, int rz, const RegionRange& xr, const RegionRange& zr) {
  // Region r's buffer holds chunks r*32-2 .. r*32+33, so the first region
  // along an axis that covers chunk c is ceil((c-33)/32) = floor((c-2)/32).
  const int first_x = std::max(xr.first, floor_div(cx - 2, 32));
  if (first_x < rx) return true;
  const int first_z = std::max(zr.first, floor_div(cz - 2, 32));
  return first_z < rz;
}

std::string JobOutput::failed(const std::string& name, const std::string& reason) const {
  return reason.empty() ? "" : "Cannot write region file " + (region_folder_ / name).string() + ": " + reason;
}

std::string JobOutput::write(const std::string& name, std::span<const std::span<const std::uint8_t>> parts) {
  if (!folder_.is_open()) return failed(name, write_file_atomically(region_folder_ / name, parts));
  // The previous file's bytes have had a region's time to reach the disk:
  // flushing it now mostly finds them there.
  if (std::string e = flush(); !e.empty()) return e;
  return failed(name, folder_.write_unsynced(name, parts, pending_));
}

std::string JobOutput::flush() {
  const std::string name = pending_.name;
  return failed(name, folder_.finish(pending_));
}

void JobOutput::abandon() { folder_.abandon(pending_); }

void JobOutput::record(const std::filesystem::path& p) {
  std::lock_guard lock(mutex_);
  written_.push_back(p);
}

std::vector<std::filesystem::path> JobOutput::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}

namespace {

struct RegionTask {
  RegionBuffer* buffer = nullptr;
  int rx = 0, rz = 0;
  InMapWindow window;
  bool lit = false;  // lighting already done on the generator thread
};

// Per-thread serialisation state: the chunk record and one zlib stream,
// set up once and reused for every chunk.
struct SerialiserState {
  std::vector<std::uint8_t> record;
  ChunkCompressor compressor;
};

SerialiserState& serialiser_state() {
  thread_local SerialiserState state;
  return state;
}

// Lights, serialises, compresses and writes one generated region. Keeps its
// per-chunk output vectors from region to region.
class RegionFinisher {
 public:
  RegionFinisher(JobContext& ctx, JobOutput& out) : ctx_(ctx), out_(out) {}

  // The last region file reaches the disk before the loop ends.
  void flush() {
    if (const std::string error = out_.flush(); !error.empty()) fail(error);
  }
  [[noreturn]] void fail(const std::string& error) {
    ctx_.post(kMsgDiagnostic, kDiagRegionFileFailed, kDiagRegionFileFailedValue);
    throw JobFailed(error);
  }

  // Lights the region in the job's one set of light arrays, which hold the
  // region until it is written: the caller lights a region only after the
  // previous one is finished.
  void light(RegionTask& t) {
    ctx_.post(kMsgLightingRegion, t.rx, t.rz);
    const InMapWindow& w = t.window;
    t.buffer->lend_light(light_);
    const bool lent = !t.buffer->owns_light();
    // The sky-light pass writes only sky light and height maps, the
    // block-light pass only block light; both read blocks. So they may run
    // side by side and give the same bytes as one after the other. Sky
    // light is written whole; block light starts from zero (a buffer with
    // its own arrays was cleared with the region). The sky pass's columns
    // come first, half the buffer's lines on each thread.
    SkyLightPass sky(*t.buffer, w.x_first, w.z_first, w.z_last, w.x_last, sky_scratch_);
    constexpr int kHalf = kBufferChunks / 2;
    auto columns = [&](std::size_t k) { k == 0 ? sky.columns(0, kHalf - 1) : sky.columns(kHalf, kBufferChunks - 1); };
    auto spread_and_block_light = [&](std::size_t k) {
      if (k == 0) {
        sky.spread();
      } else if (lent) {
        light_.clear_block_light(block_light_written_);
        calc_block_light(*t.buffer, w.x_first, w.z_first, w.z_last, w.x_last, &block_light_written_);
      } else {
        calc_block_light(*t.buffer, w.x_first, w.z_first, w.z_last, w.x_last);
      }
    };
    auto run_both = [&](const std::function<void(std::size_t)>& step) {
      if (ctx_.pool != nullptr) {
        ctx_.pool->parallel_for(2, step);
      } else {
        step(0);
        step(1);
      }
    };
    run_both(columns);
    run_both(spread_and_block_light);
    t.lit = true;
  }

  // After a step that may have set block light anywhere: the next region
  // clears all of it.
  void block_light_set_anywhere() { block_light_written_.set(); }

  void finish(RegionTask& t) {
    if (!t.lit) light(t);
    block_light_known_ = !t.buffer->owns_light();
    ctx_.post(kMsgWritingRegion, t.rx, t.rz);
    compress_chunks(t);
    assemble_and_write(t);
  }

 private:
  void compress_chunks(const RegionTask& t) {
    const InMapWindow& w = t.window;
    const int nz = w.z_last - w.z_first + 1;
    const std::size_t n = static_cast<std::size_t>((w.x_last - w.x_first + 1) * nz);
    if (compressed_.size() < n) compressed_.resize(n);
    auto one = [&](std::size_t k) {
      ctx_.check_stop();
      const int i = w.x_first + static_cast<int>(k) / nz;
      const int j = w.z_first + static_cast<int>(k) % nz;
      SerialiserState& s = serialiser_state();
      // Light arrays of chunks no flood reached are all zero: not read.
      const bool dark =
          block_light_known_ && !block_light_written_.test(static_cast<std::size_t>((i + 2) * kBufferChunks + j + 2));
      write_chunk_nbt(t.rx * 32 + i, t.rz * 32 + j, t.buffer->at(i + 2, j + 2), !ctx_.populate, s.record, dark);
      s.compressor.compress(s.record.data(), s.record.size(), compressed_[k]);
    };
    if (ctx_.pool != nullptr) {
      ctx_.pool->parallel_for(n, one);
    } else {
      for (std::size_t k = 0; k < n; ++k) one(k);
    }
  }

  void assemble_and_write(const RegionTask& t) {
    const InMapWindow& w = t.window;
    builder_.reset();
    std::size_t k = 0;
    for (int i = w.x_first; i <= w.x_last; ++i) {
      for (int j = w.z_first; j <= w.z_last; ++j, ++k) {
        ctx_.check_stop();
        builder_.add_chunk_kept(i, j, compressed_[k]);
        ++chunks_written_;
        ctx_.post(kMsgChunksDone, JobContext::kThreadNumber, chunks_written_);
      }
    }
    const std::string name = region_file_name(t.rx, t.rz);
    const auto path = out_.region_folder() / name;
    if (const std::string error = out_.write(name, builder_.parts()); !error.empty()) fail(error);
    out_.record(path);
    ctx_.post(kMsgFileSize, 0, static_cast<std::int32_t>(builder_.body_size()));
    ctx_.check_stop();
  }

  JobContext& ctx_;
  JobOutput& out_;
  LightArrays light_;
  SkyScratch sky_scratch_;
  ChunkMask block_light_written_;   // chunks of light_ that may hold block light
  bool block_light_known_ = false;  // the region being finished is lit in light_
  RegionFileBuilder builder_;
  std::vector<std::vector<std::uint8_t>> compressed_;
  std::int32_t chunks_written_ = 0;
};

// Runs finisher tasks on a thread of its own, one at a time, so that a
// region is finished while the next one is generated.
class FinisherThread {
 public:
  explicit FinisherThread(RegionFinisher& f) : finisher_(f) {}
  ~FinisherThread() { join(); }

  void start(RegionTask t) {
    task_ = t;
    thread_ = std::thread([this] {
      try {
        finisher_.finish(task_);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }
  // Waits for the running task; rethrows what it threw.
  void wait() {
    join();
    if (error_) {
      auto e = error_;
      error_ = nullptr;
      std::rethrow_exception(e);
    }
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  RegionFinisher& finisher_;
  RegionTask task_;
  std::thread thread_;
  std::exception_ptr error_;
};

void generate_region(JobContext& ctx, RegionSteps& steps, RegionBuffer& buf, int rx, int rz, const InMapWindow& w,
                     const RegionRange& xr, const RegionRange& zr) {
  auto chunk = [&](int i, int j) {
    const int cx = rx * 32 + i - 2;
    const int cz = rz * 32 + j - 2;
    steps.generate_chunk(ctx, buf, rx, rz, i, j, chunk_repeated(cx, cz, rx, rz, xr, zr));
  };
  if (steps.chunks_independent() && ctx.pool != nullptr && ctx.pool->size() > 1) {
    std::vector<int> cells;
    cells.reserve(kBufferChunks * kBufferChunks);
    for (int i = 0; i < kBufferChunks; ++i)
      for (int j = 0; j < kBufferChunks; ++j)
        if (steps.needs_chunk(i, j, w)) cells.push_back(i * kBufferChunks + j);
    // Each task is a run of chunks one after another along z, half a buffer
    // line: a generator's caches (the Original Map's biomes and cave
    // origins) serve neighbouring chunks, and handed out one at a time the
    // chunks alternated between the threads, so that each thread saw only
    // every other one (a two-thread Original Map job spent 4% more CPU).
    constexpr std::size_t kChunksPerTask = kBufferChunks / 2;
    const std::size_t tasks = (cells.size() + kChunksPerTask - 1) / kChunksPerTask;
    ctx.pool->parallel_for(tasks, [&](std::size_t task) {
      const std::size_t end = std::min(cells.size(), (task + 1) * kChunksPerTask);
      for (std::size_t k = task * kChunksPerTask; k < end; ++k) {
        ctx.check_stop();
        chunk(cells[k] / kBufferChunks, cells[k] % kBufferChunks);
      }
    });
  } else {
    for (int i = 0; i < kBufferChunks; ++i)
      for (int j = 0; j < kBufferChunks; ++j)
        if (steps.needs_chunk(i, j, w)) chunk(i, j);
  }
}

// Clears what the region's generation will not overwrite anyway.
void clear_buffer(JobContext& ctx, const RegionSteps& steps, RegionBuffer& buf, const InMapWindow& w) {
  auto line = [&](std::size_t i) {
    const int bi = static_cast<int>(i);
    for (int j = 0; j < kBufferChunks; ++j) {
      const bool made = steps.needs_chunk(bi, j, w);
      buf.clear_chunk(bi, j, !(made && steps.fills_blocks()), !(made && steps.fills_data()));
    }
  };
  if (ctx.pool != nullptr && ctx.pool->size() > 1) {
    ctx.pool->parallel_for(kBufferChunks, line);
  } else {
    for (std::size_t i = 0; i < kBufferChunks; ++i) line(i);
  }
}

}  // namespace

void run_region_loop(JobContext& ctx, RegionSteps& steps, JobOutput& out, RegionBuffer& buffer) {
  const RegionRange xr = region_range(ctx.rect.x_min, ctx.rect.x_max);
  const RegionRange zr = region_range(ctx.rect.z_min, ctx.rect.z_max);
  // A region file not yet flushed when the loop stops or fails goes.
  struct AbandonOnExit {
    JobOutput& out;
    ~AbandonOnExit() { out.abandon(); }
  } abandon_on_exit{out};
  RegionFinisher finisher(ctx, out);

  // A world type whose chunks are made on every thread at once keeps the
  // cores busy without help; finishing a region while the next is made pays
  // only for world types that make their chunks one after another, and it
  // costs a second buffer.
  const bool overlap = ctx.pool != nullptr && ctx.pool->size() > 1 && !steps.chunks_independent();
  std::unique_ptr<RegionBuffer> second;
  if (overlap) second = std::make_unique<RegionBuffer>(LightStorage::Lent);
  RegionBuffer* buffers[2] = {&buffer, second ? second.get() : &buffer};
  FinisherThread finisher_thread(finisher);
  bool finisher_busy = false;

  int k = 0;
  for (int rx = xr.first; rx <= xr.last(); ++rx) {
    for (int rz = zr.first; rz <= zr.last(); ++rz, ++k) {
      ctx.check_stop();
      RegionTask task;
      task.buffer = buffers[k % 2];
      task.rx = rx;
      task.rz = rz;
      task.window = in_map_window(rx, rz, xr, zr, ctx.rect);
      clear_buffer(ctx, steps, *task.buffer, task.window);
      ctx.post(kMsgGeneratingRegion, rx, rz);
      steps.begin_region(ctx, *task.buffer, rx, rz, task.window);
      generate_region(ctx, steps, *task.buffer, rx, rz, task.window, xr, zr);
      steps.before_lighting(ctx, *task.buffer, rx, rz, task.window);
      if (steps.has_after_lighting()) {
        // The after-lighting step belongs to the generator's sequence, so
        // lighting runs here and only the writing overlaps. The light arrays
        // are free once the previous region is written.
        if (finisher_busy) {
          finisher_thread.wait();
          finisher_busy = false;
        }
        finisher.light(task);
        steps.after_lighting(ctx, *task.buffer, rx, rz, task.window);
        finisher.block_light_set_anywhere();
      }
      if (overlap) {
        if (finisher_busy) finisher_thread.wait();
        finisher_thread.start(task);
        finisher_busy = true;
      } else {
        finisher.finish(task);
      }
    }
  }
  if (finisher_busy) finisher_thread.wait();
  finisher.flush();
}

}  // namespace ardoven
