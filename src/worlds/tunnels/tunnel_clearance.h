#pragma once
// The clearance tests of tunnel planning: whether a segment comes too close
// to any other segment of the list. Each segment is sampled at the integer
// values of one axis (the other coordinates interpolated), and two segments
// collide when a pair of their sample points lies closer than a threshold.
//
// Distances are compared exactly, by their squares on integers. The answer
// is found without comparing every pair of sample points: a grid of the
// segments already placed yields the few segments near the tested one, and
// for each sample point of the tested segment only the nearest sample points
// of another segment (where the distance, a convex function along that
// segment, is smallest) need comparing. The answer is the same as that of
// the plain comparison of all pairs, which is kept for tests.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "worlds/tunnels/tunnel_shapes.h"

namespace ardoven {

enum class SampleAxis { X, Z };

// The axis a segment is sampled along in the general test: z when |dx| < |dz|.
SampleAxis main_axis(const TunnelSegment& s);

// Whether some sample of `t` (along `t_axis`) and some sample of `s` (along
// its main axis) are closer than `threshold`.
bool samples_closer_than(const TunnelSegment& t, SampleAxis t_axis, const TunnelSegment& s, int threshold);
// The same by comparing every pair of sample points.
bool samples_closer_than_all_pairs(const TunnelSegment& t, SampleAxis t_axis, const TunnelSegment& s, int threshold);

// The segments placed so far, by the grid cells their sample points fall in.
class SegmentGrid {
 public:
  // Holds segments whose samples lie within |x| <= half_x, |z| <= half_z
  // (others go to the outermost cells, which stays correct, only slower).
  SegmentGrid(int half_x, int half_z);
  // Adds segment `id` of the list (call once per accepted segment).
  void add(const std::vector<TunnelSegment>& list, int id);
  // Calls visit(id) once for each held segment that may have a sample
  // closer than `reach` (on x and z) to a sample of `t` along `t_axis`,
  // until visit returns true; returns whether it did.
  bool visit_near(const TunnelSegment& t, SampleAxis t_axis, int reach, std::size_t list_size,
                  const std::function<bool(int)>& visit);
  // The segments that most recently blocked a tested one, latest first.
  const std::vector<int>& recent_witnesses() const { return recent_; }
  void note_witness(int id);
  int largest_radius_h() const { return largest_h_; }
  int largest_max_radius() const { return largest_max_; }

 private:
  int cell_x(std::int64_t x) const;
  int cell_z(std::int64_t z) const;
  std::vector<int>& cell(int i, int j) { return cells_[static_cast<std::size_t>(i * cells_z_ + j)]; }
  // A rectangle of cells holding the samples of one cell along the sample
  // axis (i along x, j along z).
  struct CellRun {
    int i_lo, i_hi, j_lo, j_hi;
  };
  std::vector<CellRun> runs_;

  static constexpr int kCell = 64;
  static constexpr std::size_t kRecent = 6;
  std::vector<int> recent_;
  int origin_x_, origin_z_, cells_x_, cells_z_;
  std::vector<std::vector<int>> cells_;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t generation_ = 0;
  int largest_h_ = 0;
  int largest_max_ = 0;
};

// Segments to ask first (ids of the list, or -1), and the segment that
// blocked the test (set when it answers true). Any order of asking gives
// the same answer.
struct ClearanceHints {
  std::span<const int> ask_first;
  int witness = -1;
};

// Clearance of a chain's first segment: `t` sampled along x, threshold
// radius_h(t) + radius_h(s) + 5. False for a list of two segments or fewer.
// `grid` may be null: every segment of the list is compared.
bool first_segment_collides(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded,
                            SegmentGrid* grid);
// Clearance of a later segment or a connection: both along their main axes,
// threshold max radius(t) + max radius(s) + 15.
bool segment_collides(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded,
                      SegmentGrid* grid, ClearanceHints* hints = nullptr);

// The same two tests done literally: every sample point of the tested
// segment against every sample point of every other segment of the list.
// Slow; kept to check the fast answers.
bool first_segment_collides_plain(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded);
bool segment_collides_plain(const std::vector<TunnelSegment>& list, int index, std::span<const int> excluded);

}  // namespace ardoven
