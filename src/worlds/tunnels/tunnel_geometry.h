#pragma once
// Measures of tunnel segments and the chunk boxes of shapes. The lengths,
// slopes and angles that are posted are computed in extended precision; the
// tests that decide the plan compare exact integer quantities (squares of
// lengths, cosines squared), so ties fall the same way on every machine.
#include <cstdint>

#include "worlds/tunnels/tunnel_shapes.h"

namespace ardoven {

// Rounds to the nearest integer, halves to even.
std::int64_t nearest_even(long double v);

// After the end points are set: an end coordinate equal to the start one
// moves by +1, so dx, dy and dz are never 0.
void nudge(TunnelSegment& s);

// Chunks of the box widened by radius_h around both end points (x and z).
ChunkBox segment_chunk_box(const TunnelSegment& s);
// Chunks of the box of an ellipsoid's horizontal radii.
ChunkBox sphere_chunk_box(const Ellipsoid& e);

long double segment_length(const TunnelSegment& s);
// Angle with the horizontal plane, degrees 0..90.
long double segment_slope(const TunnelSegment& s);
// Angle between the two segments' directions, degrees 0..180 (cosines of
// exactly +-1 are pulled in by 1e-10 first).
long double segment_angle(const TunnelSegment& a, const TunnelSegment& b);

// slope <= 60 degrees (cos >= 1/2, that is 4 h^2 >= L^2) and slope < 60.
bool slope_at_most_60(const TunnelSegment& s);
bool slope_below_60(const TunnelSegment& s);
// segment_angle(a, b) > 150 degrees, and segment_angle(a, b) > 30 degrees.
bool angle_above_150(const TunnelSegment& a, const TunnelSegment& b);
bool angle_above_30(const TunnelSegment& a, const TunnelSegment& b);
// segment_angle(a, b) < 150 degrees, i.e. 180 - angle > 30.
bool angle_below_150(const TunnelSegment& a, const TunnelSegment& b);

}  // namespace ardoven
