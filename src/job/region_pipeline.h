#pragma once
// The region pipeline every world type runs: walk the regions, generate each
// into the region buffer with its two-chunk margin, add per-region objects,
// light it, serialise and compress its in-map chunks and write the region
// file, posting progress on the way.
//
// With a thread pool, chunks that may be made independently are made on
// every thread, and compression is spread over the pool. For world types
// that make their chunks one after another, lighting (unless the world type
// has an after-lighting step), serialisation, compression and writing of
// region k run on a finisher thread while region k + 1 is generated into a
// second buffer. Output is byte-identical either way.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "format/folder.h"
#include "job/job_context.h"
#include "job/region_buffer.h"

namespace ardoven {

struct RegionRange {
  int first = 0;
  int count = 0;
  int last() const { return first + count - 1; }
};

// Regions along one axis covering chunks min..max.
RegionRange region_range(int min, int max);

// The in-map chunk columns of a region, region-local 0..31.
struct InMapWindow {
  int x_first = 0, x_last = 31, z_first = 0, z_last = 31;
};
InMapWindow in_map_window(int rx, int rz, const RegionRange& xr, const RegionRange& zr, const ChunkRect& rect);

// True when the chunk (cx, cz) was already covered by a buffer of a region
// visited earlier in the loop (x outer, z inner): a "repeated" chunk yields
// the same blocks but adds no objects.
bool chunk_repeated(int cx, int cz, int rx, int rz, const RegionRange& xr, const RegionRange& zr);

// The steps a world type plugs into the loop.
class RegionSteps {
 public:
  virtual ~RegionSteps() = default;
  // Before any chunk of the region is generated (buffer already cleared).
  virtual void begin_region(JobContext&, RegionBuffer&, int /*rx*/, int /*rz*/, const InMapWindow&) {}
  // Generates buffer chunk (i, j) = map chunk (rx*32+i-2, rz*32+j-2): fill,
  // border, provisional height map and any per-chunk extra, in the world
  // type's order. Must call ctx.check_stop() where the worker checks.
  virtual void generate_chunk(JobContext&, RegionBuffer&, int rx, int rz, int i, int j, bool repeated) = 0;
  // Whether generate_chunk may run for many chunks at once: it then depends
  // only on the chunk position and read-only job state, and draws nothing
  // from the system random generator.
  virtual bool chunks_independent() const { return false; }
  // Whether buffer chunk (i, j) needs generating at all for this region (a
  // world type may skip margin chunks that nothing reads).
  virtual bool needs_chunk(int /*i*/, int /*j*/, const InMapWindow&) const { return true; }
  // Whether generate_chunk sets every block id (every data value) of a chunk
  // whatever the buffer held before: the loop then does not clear them.
  virtual bool fills_blocks() const { return false; }
  virtual bool fills_data() const { return false; }
  // Per-region objects (trees, villages, ...), before lighting.
  virtual void before_lighting(JobContext&, RegionBuffer&, int /*rx*/, int /*rz*/, const InMapWindow&) {}
  // Per-region step after lighting, before serialisation.
  virtual bool has_after_lighting() const { return false; }
  virtual void after_lighting(JobContext&, RegionBuffer&, int /*rx*/, int /*rz*/, const InMapWindow&) {}
};

// Where region files go and what the job has written (for removal after a
// stop or a failure).
class JobOutput {
 public:
  explicit JobOutput(std::filesystem::path region_folder) : region_folder_(std::move(region_folder)) {}
  ~JobOutput() { abandon(); }
  JobOutput(const JobOutput&) = delete;
  JobOutput& operator=(const JobOutput&) = delete;
  const std::filesystem::path& region_folder() const { return region_folder_; }
  // From now on region files are written into this folder, held open (a job
  // opens the one it made; without it they go to region_folder()).
  void use_folder(Folder folder) { folder_ = std::move(folder); }
  // Writes region file `name` as Folder::write_file does, but in two
  // halves: the disk takes its bytes while the job makes the next region,
  // and the file is flushed and named at the next write or at flush(). One
  // writer at a time. "" or what failed ("Cannot write region file ...").
  std::string write(const std::string& name, std::span<const std::span<const std::uint8_t>> parts);
  // Flushes and names the last file written; "" or what failed.
  std::string flush();
  // Removes a file not yet flushed (the job stopped or failed).
  void abandon();
  void record(const std::filesystem::path& p);
  std::vector<std::filesystem::path> written() const;

 private:
  std::string failed(const std::string& name, const std::string& reason) const;

  std::filesystem::path region_folder_;
  Folder folder_;
  Folder::PendingFile pending_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> written_;
};

// Runs the region loop over ctx.rect, which the caller has already widened.
// `buffer` is the job's region buffer (a second one is made when a pool lets
// the finisher overlap with generation). Posts 1333, 1334, 1330, 1327 per
// chunk and 1343 per region file. Throws JobStopped or JobFailed.
void run_region_loop(JobContext& ctx, RegionSteps& steps, JobOutput& out, RegionBuffer& buffer);

}  // namespace ardoven
