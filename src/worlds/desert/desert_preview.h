#pragma once
// The desert preview: the coarse map with the site outlines, then the oasis
// and village strips beside it, sent to the window pixel by pixel (1344 size,
// 1346 pixels, 1345 show).
#include "job/job_context.h"
#include "settings/records.h"
#include "worlds/desert/desert_sites.h"

namespace ardoven {

struct PreviewSize {
  int width = 0;
  int height = 0;
};

// The picture's size for these maps and settings.
PreviewSize desert_preview_size(const ColourMap& coarse, const ColourMap& oasis_strip, const ColourMap& village_strip,
                                const DesertSettings& settings);

// What the colours of the preview mean, for the window's legend.
struct PreviewLegendEntry {
  Colour colour;
  const char* text;
};
inline constexpr const char* kPreviewLayout =
    "At the bottom the map, one pixel per chunk; above it the oasis strip, then the village strip, one pixel per "
    "block, the chosen sites side by side.";
inline constexpr PreviewLegendEntry kPreviewLegend[] = {
    {kHigh, "Plateau at the highest dune height: oases go there"},
    {kLow, "Valley floor at the lowest dune height: villages go there"},
    {grey(40), "Any other height: the brighter, the higher"},
    {kOasisChosen, "Outline of an oasis site that was chosen"},
    {kOasisOther, "Outline of an oasis site that was not chosen"},
    {kVillageChosen, "Outline of a village site that was chosen"},
    {kVillageOther, "Outline of a village site that was not chosen"},
    {kOasisMark, "Oasis strip: the oasis's flat rectangle, or a cross where none fits (no oasis there)"},
    {kVillageMark, "Village strip: the village's flat rectangle, or a cross where none fits (no village there)"},
};

// Posts 1352, 1344, every pixel (1346) and 1345.
void send_desert_preview(JobContext& ctx, const ColourMap& coarse, const ColourMap& oasis_strip,
                         const ColourMap& village_strip, const DesertSettings& settings);

}  // namespace ardoven
