/*
 * Ranks the block ids of a picture by how many columns show them and paints the leading ones as
 * framed swatches with names into an RGBA buffer. The slot and line constants fix a grid, and the
 * same column count serves both the strip's height and the placing of entries, so the two agree as
 * long as both get the same width. All painting goes through one canvas, which is filled with
 * paper first and gives up its pixels at the end.
 */
#include "render/legend.h"

#include <algorithm>
#include <string>

#include "render/block_colours.h"
#include "render/legend_font.h"
#include "settings/block_names.h"

namespace ardoven {

namespace {

constexpr int kPad = 4;                                 // around the strip and between entries
constexpr int kSwatch = 12;                             // a swatch's side
constexpr int kNameChars = 20;                          // longer names are cut
constexpr int kLine = legend_font::kHeight + 2 * kPad;  // one line of entries
constexpr int kSlot = kSwatch + kPad + kNameChars * legend_font::kWidth + 2 * kPad;  // one entry
constexpr Rgb kPaper{32, 32, 32};
constexpr Rgb kInk{235, 235, 235};

// At least one, since callers divide by the result; in a strip narrower than a slot the canvas
// clips the entry.
int per_line(int width) { return std::max(1, (width - kPad) / kSlot); }

// The colour the view draws a block in (air as the view shows it).
Rgb shown_colour(std::uint8_t id, RenderView view) {
  // These two colours repeat kAirOnly and kCaveAir in map_render.cpp and must change along with
  // them, or the swatch no longer matches the picture.
  if (id == 0) return view == RenderView::Cave ? Rgb{24, 24, 32} : Rgb{16, 16, 16};
  return block_colour(id);
}

std::string name_of(std::uint8_t id) {
  const std::string_view named = block_name_of_id(id);
  // An id without a name is shown by number, so 200 would read "Block 200".
  std::string name = id < kNamedBlockCount && !named.empty() ? std::string(named) : "Block " + std::to_string(id);
  if (name.size() > kNameChars) name.resize(kNameChars);
  return name;
}

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), rgba_(std::size_t(width) * height * 4) {
    fill(0, 0, width, height, kPaper);
  }
  void fill(int x0, int y0, int w, int h, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(height_, y0 + h); ++y)
      for (int x = std::max(0, x0); x < std::min(width_, x0 + w); ++x) set(x, y, c, 255);
  }
  // Text in ink over the paper, each glyph's grey level as coverage.
  void text(int x0, int y0, const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const int ch = static_cast<unsigned char>(s[i]);
      // A skipped character still takes up its cell, because gx comes from the index in the
      // string.
      if (ch < legend_font::kFirst || ch > legend_font::kLast) continue;
      const std::uint8_t* glyph = legend_font::kGlyphs[ch - legend_font::kFirst];
      const int gx = x0 + static_cast<int>(i) * legend_font::kWidth;
      for (int y = 0; y < legend_font::kHeight; ++y) {
        for (int x = 0; x < legend_font::kWidth; ++x) {
          const int a = glyph[y * legend_font::kWidth + x];
          if (a == 0 || gx + x >= width_ || y0 + y >= height_) continue;
          // Blends against kPaper rather than the pixel already there, so text belongs on bare
          // paper. Adding 127 rounds to nearest: for red, coverage 128 gives (32 * 127 + 235 * 128
          // + 127) / 255 = 134.
          auto mix = [a](int paper, int ink) { return (paper * (255 - a) + ink * a + 127) / 255; };
          set(gx + x, y0 + y,
              {std::uint8_t(mix(kPaper.r, kInk.r)), std::uint8_t(mix(kPaper.g, kInk.g)),
               std::uint8_t(mix(kPaper.b, kInk.b))},
              255);
        }
      }
    }
  }
  std::vector<std::uint8_t> take() { return std::move(rgba_); }

 private:
  // Does no bounds check; fill and text clip before calling.
  void set(int x, int y, Rgb c, std::uint8_t a) {
    std::uint8_t* p = rgba_.data() + (std::size_t(y) * width_ + x) * 4;
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = a;
  }
  int width_, height_;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace

int legend_width(int picture_width) { return std::max(picture_width, kSlot + kPad); }

int legend_height(int width) {
  // Rounds up, so 8 entries at 3 per line need (8 + 3 - 1) / 3 = 3 lines. Lines left without
  // entries stay paper.
  const int lines = (kLegendEntries + per_line(width) - 1) / per_line(width);
  return lines * kLine + kPad;
}

bool legend_fits(RenderView view) { return view != RenderView::Height; }

std::vector<std::uint8_t> draw_legend(const BlockCounts& counts, RenderView view, int width) {
  std::vector<int> ids;
  for (int id = 0; id < 256; ++id)
    if (counts[static_cast<std::size_t>(id)] > 0) ids.push_back(id);
  // The ids go in ascending, and the stable sort keeps that order among equal counts.
  std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
    return counts[static_cast<std::size_t>(a)] > counts[static_cast<std::size_t>(b)];
  });
  if (ids.size() > static_cast<std::size_t>(kLegendEntries)) ids.resize(kLegendEntries);
  Canvas canvas(width, legend_height(width));
  const int columns = per_line(width);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto id = static_cast<std::uint8_t>(ids[i]);
    const int x = kPad + static_cast<int>(i % columns) * kSlot;
    const int y = kPad + static_cast<int>(i / columns) * kLine;
    // A light frame, so that dark swatches stand out from the paper.
    canvas.fill(x, y + (kLine - kPad - kSwatch) / 2 - 1, kSwatch, kSwatch, kInk);
    // Inset by one pixel on each side, which leaves the ink fill beneath visible as the frame.
    canvas.fill(x + 1, y + (kLine - kPad - kSwatch) / 2, kSwatch - 2, kSwatch - 2, shown_colour(id, view));
    canvas.text(x + kSwatch + kPad, y + (kLine - kPad - legend_font::kHeight) / 2, name_of(id));
  }
  return canvas.take();
}

}  // namespace ardoven
