/*
 * Computes lengths, slopes, angles and chunk boxes from the integer end points of segments. Angles
 * exist in two forms: floating-point degrees, and yes-or-no tests that share one exact comparison
 * of squared cosines.
 */
#include "worlds/tunnels/tunnel_geometry.h"

#include <cmath>
#include <numbers>

#include "job/region_buffer.h"
#include "worlds/tunnels/wide_int.h"

namespace ardoven {

namespace {

using Wide = WideInt;

Wide dot(const TunnelSegment& a, const TunnelSegment& b) {
  return Wide{a.dx()} * b.dx() + Wide{a.dy()} * b.dy() + Wide{a.dz()} * b.dz();
}

// cos(angle) compared with sqrt(3)/2 in magnitude: 4 dot^2 against 3 |a|^2 |b|^2.
int compare_cos_squared_with_three_quarters(const TunnelSegment& a, const TunnelSegment& b) {
  // Long segments outgrow 64 bits: two parallel ones of 60000 blocks have dot 3.6e9, and 4 * d * d
  // is about 5.2e19. Squaring also drops the sign, so callers must test the sign of dot
  // themselves.
  const Wide d = dot(a, b);
  const Wide lhs = 4 * d * d;
  const Wide rhs = 3 * Wide{a.length_squared()} * b.length_squared();
  return lhs < rhs ? -1 : (lhs > rhs ? 1 : 0);
}

long double degrees(long double radians) { return radians * 180.0L / std::numbers::pi_v<long double>; }

}  // namespace

// nearbyint follows the current rounding mode; halves go to even (2.5 to 2, 3.5 to 4) only under
// the default one.
std::int64_t nearest_even(long double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// Only the end moves, so a start shared with another segment stays on its point.
void nudge(TunnelSegment& s) {
  if (s.end_x == s.start_x) s.end_x += 1;
  if (s.end_y == s.start_y) s.end_y += 1;
  if (s.end_z == s.start_z) s.end_z += 1;
}

ChunkBox segment_chunk_box(const TunnelSegment& s) {
  ChunkBox b;
  // Floor division matters left of zero: x from -20 to 50 with radius 7 gives chunks -2 to 3,
  // where plain division would start at -1.
  b.x_min = floor_div(std::min(s.start_x, s.end_x) - s.radius_h, 16);
  b.x_max = floor_div(std::max(s.start_x, s.end_x) + s.radius_h, 16);
  b.z_min = floor_div(std::min(s.start_z, s.end_z) - s.radius_h, 16);
  b.z_max = floor_div(std::max(s.start_z, s.end_z) + s.radius_h, 16);
  return b;
}

ChunkBox sphere_chunk_box(const Ellipsoid& e) {
  return {floor_div(e.x - e.radius_x, 16), floor_div(e.z - e.radius_z, 16), floor_div(e.x + e.radius_x, 16),
          floor_div(e.z + e.radius_z, 16)};
}

long double segment_length(const TunnelSegment& s) { return std::sqrt(static_cast<long double>(s.length_squared())); }

long double segment_slope(const TunnelSegment& s) {
  const long double h2 = static_cast<long double>(s.horizontal_squared());
  // h^2 / (L * h) is h / L, the cosine of the slope. Rounding may lift it just above 1, where acos
  // has no result. h must not be 0, which nudge guarantees.
  long double c = h2 / (segment_length(s) * std::sqrt(h2));
  if (c > 1) c = 1;
  return degrees(std::acos(c));
}

long double segment_angle(const TunnelSegment& a, const TunnelSegment& b) {
  long double c = static_cast<long double>(dot(a, b)) / (segment_length(a) * segment_length(b));
  if (c >= 1) c -= 1e-10L;
  if (c <= -1) c += 1e-10L;
  return degrees(std::acos(c));
}

bool slope_at_most_60(const TunnelSegment& s) { return 4 * s.horizontal_squared() >= s.length_squared(); }
bool slope_below_60(const TunnelSegment& s) { return 4 * s.horizontal_squared() > s.length_squared(); }

// Example: (10, 1, 1) and (-10, 1, 1) have dot -98 and squared lengths 102, so 38416 is compared
// with 31212 and the answer is true (about 164 degrees).
bool angle_above_150(const TunnelSegment& a, const TunnelSegment& b) {
  return dot(a, b) < 0 && compare_cos_squared_with_three_quarters(a, b) > 0;
}
bool angle_above_30(const TunnelSegment& a, const TunnelSegment& b) {
  // A dot of 0 or less already means 90 degrees or more; only sharper angles need the squares.
  return dot(a, b) <= 0 || compare_cos_squared_with_three_quarters(a, b) < 0;
}
bool angle_below_150(const TunnelSegment& a, const TunnelSegment& b) {
  return dot(a, b) >= 0 || compare_cos_squared_with_three_quarters(a, b) < 0;
}

}  // namespace ardoven
