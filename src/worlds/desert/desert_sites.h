#pragma once
// Where oases and villages go: a coarse colour map with one cell per chunk,
// candidate sites grown over its plateau (high) and valley (low) cells and
// thinned out, a seeded choice of sites spread far apart, and per chosen
// site a per-block strip in which the largest flat rectangle is searched.
// The colour arrays are also the pictures of the preview.
#include <cstdint>
#include <string>
#include <vector>

#include "job/messages.h"
#include "random/rnd.h"
#include "worlds/desert/desert_terrain.h"

namespace ardoven {

class ThreadPool;
struct JobContext;

// The window system's colour value: red in the low byte, blue in the third.
using Colour = std::uint32_t;
constexpr Colour rgb(int r, int g, int b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}
inline constexpr Colour kHigh = rgb(255, 24, 24);
inline constexpr Colour kLow = rgb(24, 24, 255);
inline constexpr Colour kOasisChosen = rgb(0, 0, 255);
inline constexpr Colour kOasisOther = rgb(24, 255, 24);
inline constexpr Colour kVillageChosen = rgb(255, 128, 64);
inline constexpr Colour kVillageOther = rgb(255, 255, 24);
inline constexpr Colour kOasisMark = rgb(0, 0, 0);
inline constexpr Colour kVillageMark = rgb(255, 255, 255);
constexpr Colour grey(int height) {
  const int g = (2 * height) & 0xFF;
  return rgb(g, g, g);
}

// Rows of colours, all of one length (cells that were never written are 0).
class ColourMap {
 public:
  ColourMap() = default;
  ColourMap(int rows, int entries) { resize(rows, entries); }
  void resize(int rows, int entries) {
    rows_ = rows;
    entries_ = entries;
    cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(entries), 0);
  }
  int rows() const { return rows_; }
  int entries() const { return entries_; }
  bool empty() const { return rows_ == 0 || entries_ == 0; }
  Colour& at(int row, int entry) { return cells_[index(row, entry)]; }
  Colour at(int row, int entry) const { return cells_[index(row, entry)]; }

 private:
  std::size_t index(int row, int entry) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(entries_) + static_cast<std::size_t>(entry);
  }
  int rows_ = 0;
  int entries_ = 0;
  std::vector<Colour> cells_;
};

enum SiteKind : std::uint8_t { kOasisSite = 0, kVillageSite = 1 };

// A site: while grown, a square of coarse cells (x, z) +- half_x; after
// refinement, a rectangle in world blocks centred on (x, z).
struct SiteArea {
  std::int32_t x = 0;
  std::int32_t z = 0;
  std::int32_t half_x = 0;
  std::int32_t half_z = 0;
  std::uint8_t kind = kOasisSite;
  bool operator==(const SiteArea&) const = default;
};

// The colour of a coarse cell from the mean height of its chunk, and of a
// strip entry from a rounded column height.
Colour coarse_colour(long double mean);
Colour strip_colour(int height);

// The coarse map of a width x length map: row i is chunk x i - width div 2,
// entry j chunk z j - length div 2. Posts 1340, 1324, 1349 and 1327 every 20
// cells.
ColourMap desert_coarse_map(JobContext& ctx, const DesertNoise& noise, int width, int length);

// One growth step of a site over the cells of its colour; true when it moved
// or grew.
bool grow_site_area(SiteArea& site, const ColourMap& coarse);

struct DesertSites {
  std::vector<SiteArea> sites;
  std::vector<int> oases;     // indexes into sites, in the order chosen
  std::vector<int> villages;  // likewise
};

// Grows, thins out, shuffles and picks the sites (an Rnd seeded with s) and
// draws their outlines into the coarse map.
DesertSites select_desert_sites(ColourMap& coarse, int oasis_count, int village_count, std::int64_t s);

// The spread-out choice of up to `count` sites of one kind, drawing from r:
// a random first site, then each time the site farthest on average from
// those taken, or the first whose mean distance exceeds 200 cells.
std::vector<int> pick_spread_sites(const std::vector<SiteArea>& sites, std::uint8_t kind, int count, Rnd& r);

// The rectangle search of one site's part of a strip: the largest rectangle
// of half-sizes at least `least` around a centre of the target colour whose
// outline, centre lines and diagonals hold only the target colour. `first`
// is the site's first strip row, `side` = 32r its side in blocks.
struct FlatRectangle {
  int a = 0, b = 0, n = 0, m = 0;
  bool found() const { return a * b > 0; }
};
FlatRectangle find_flat_rectangle(const ColourMap& strip, int first, int side, Colour target, int least);

// Fills the strip for the chosen sites (oases: village = false), turns each
// into its rectangle in world blocks, draws the rectangles (or a cross where
// there is none) and removes the chosen entries without a rectangle.
void refine_desert_sites(JobContext& ctx, const DesertNoise& noise, ColourMap& strip, std::vector<SiteArea>& sites,
                         std::vector<int>& chosen, bool village, int width, int length);

// What the user is told when fewer oases or villages found a place than
// were asked for (the map simply has no plateau or valley floor that fits):
// one notice per kind, none when every one was placed.
std::vector<std::string> desert_site_notices(int oases_asked, int oases_placed, int villages_asked,
                                             int villages_placed);

}  // namespace ardoven
