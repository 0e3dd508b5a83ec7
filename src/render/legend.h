#pragma once
// The legend strip under a map picture: the blocks the picture shows most,
// most common first, each as a swatch of its colour and its name. The strip's
// size depends only on the picture's width, so that a picture written row
// by row knows its full size before the counts are in.
#include <cstdint>
#include <vector>

#include "render/map_render.h"

namespace ardoven {

// Blocks the legend names at most.
inline constexpr int kLegendEntries = 8;

// The width of a picture with a legend: the map's, or the narrowest that
// shows at least one name whole.
int legend_width(int picture_width);
// The strip's height in pixels for a picture `width` pixels wide.
int legend_height(int width);

// Whether the view's colours are block colours that a legend can name (the
// height view's greys are not).
bool legend_fits(RenderView view);

// The strip, `width` x legend_height(width) RGBA pixels: the kLegendEntries
// blocks with the most columns in `counts` (ties by id), in the colours the
// view draws them with.
std::vector<std::uint8_t> draw_legend(const BlockCounts& counts, RenderView view, int width);

}  // namespace ardoven
