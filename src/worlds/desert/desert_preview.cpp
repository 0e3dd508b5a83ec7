#include "worlds/desert/desert_preview.h"

#include <algorithm>

namespace ardoven {

namespace {

bool oasis_strip_shown(const ColourMap& strip, const DesertSettings& s) {
  return s.oases_preview == 1 && !strip.empty();
}
bool village_strip_shown(const ColourMap& strip, const DesertSettings& s) {
  return s.villages_preview == 1 && !strip.empty();
}

// A strip's rows become picture columns; its entries run the other way from
// `offset` on, so that the window, which turns the rows over, shows them
// unmirrored.
void post_strip(JobContext& ctx, const ColourMap& strip, int offset) {
  const int n = strip.entries();
  for (int i = 0; i < strip.rows(); ++i)
    for (int j = 0; j < n; ++j)
      ctx.post(kMsgPreviewPixel, i * 65536 + offset + (n - 1 - j), static_cast<std::int32_t>(strip.at(i, j)));
}

}  // namespace

PreviewSize desert_preview_size(const ColourMap& coarse, const ColourMap& oasis_strip, const ColourMap& village_strip,
                                const DesertSettings& settings) {
  PreviewSize p;
  p.width = coarse.rows();
  if (settings.oases_preview == 1) p.width = std::max(p.width, oasis_strip.rows());
  if (settings.villages_preview == 1) p.width = std::max(p.width, village_strip.rows());
  p.height = coarse.entries();
  if (oasis_strip_shown(oasis_strip, settings)) p.height += oasis_strip.entries();
  if (village_strip_shown(village_strip, settings)) p.height += village_strip.entries();
  return p;
}

void send_desert_preview(JobContext& ctx, const ColourMap& coarse, const ColourMap& oasis_strip,
                         const ColourMap& village_strip, const DesertSettings& settings) {
  ctx.post(kMsgPreparingPreview, 0, 0);
  const PreviewSize size = desert_preview_size(coarse, oasis_strip, village_strip, settings);
  ctx.post(kMsgPreviewSize, size.width, size.height);
  // The window's message queue here is unbounded, so the pixels are posted
  // without pauses.
  for (int i = 0; i < coarse.rows(); ++i)
    for (int j = 0; j < coarse.entries(); ++j)
      ctx.post(kMsgPreviewPixel, i * 65536 + j, static_cast<std::int32_t>(coarse.at(i, j)));
  const int length = coarse.entries();
  if (settings.oases_preview == 1) post_strip(ctx, oasis_strip, length);
  const int p = oasis_strip_shown(oasis_strip, settings) ? oasis_strip.entries() : 0;
  if (settings.villages_preview == 1) post_strip(ctx, village_strip, length + p);
  ctx.post(kMsgPreviewShow, 0, 0);
}

}  // namespace ardoven
