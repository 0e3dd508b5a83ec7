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

// Posts 1352, 1344, every pixel (1346) and 1345.
void send_desert_preview(JobContext& ctx, const ColourMap& coarse, const ColourMap& oasis_strip,
                         const ColourMap& village_strip, const DesertSettings& settings);

}  // namespace ardoven
