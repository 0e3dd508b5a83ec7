/*
 * Checks the message stream that draws the desert preview, and the picture it produces. Small maps
 * with known colours go through the sender into a recording sink, and the recorded messages are
 * replayed into a progress model. The tests can then compare both the raw sequence and the final
 * pixels with the source maps.
 */
#include "worlds/desert/desert_preview.h"

#include <gtest/gtest.h>

#include <atomic>

#include "job/message_queue.h"
#include "job/progress_model.h"

namespace ardoven {
namespace {

// Cells of one map differ while entries stay below 100. Bases 0x10000 apart also keep the maps
// distinct, as the largest offset used with them is 49 * 100 + 6 = 4906.
ColourMap filled(int rows, int entries, Colour base) {
  ColourMap m(rows, entries);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < entries; ++j) m.at(i, j) = base + static_cast<Colour>(i * 100 + j);
  return m;
}

// Members are initialised in declaration order, so level must stay ahead of model, which is built
// from it.
struct Preview {
  std::vector<Message> messages;
  LevelSettings level;
  ProgressModel model{level};
};

void send(Preview& p, const ColourMap& coarse, const ColourMap& oases, const ColourMap& villages,
          const DesertSettings& s) {
  RecordingSink sink;
  std::atomic<bool> stop{false};
  JobContext ctx(sink, stop, nullptr);
  send_desert_preview(ctx, coarse, oases, villages, s);
  p.messages = sink.messages();
  for (const Message& m : p.messages) p.model.handle(m.number, m.w, m.l);
}

TEST(DesertPreview, StripsFollowTheCoarseMapUnmirrored) {
  const ColourMap coarse = filled(6, 8, 0x010000);
  const ColourMap oases = filled(40, 5, 0x020000);
  const ColourMap villages = filled(50, 7, 0x030000);
  DesertSettings s;
  Preview both;
  send(both, coarse, oases, villages, s);
  ASSERT_GE(both.messages.size(), 3u);
  EXPECT_EQ(both.messages[0], (Message{kMsgPreparingPreview, 0, 0}));
  EXPECT_EQ(both.messages[1], (Message{kMsgPreviewSize, 50, 8 + 5 + 7}));
  EXPECT_EQ(both.messages.back(), (Message{kMsgPreviewShow, 0, 0}));
  // One message per cell plus the three framing ones: 3 + 48 + 200 + 350 = 601. The area beside a
  // narrower map gets none.
  EXPECT_EQ(both.messages.size(), 3u + 6 * 8 + 40 * 5 + 50 * 7);
  // The window turns the rows over: the coarse map is at the bottom, the
  // oasis strip above it, the village strip on top, each read left to right
  // as the strips are stored.
  const ProgressModel& m = both.model;
  EXPECT_TRUE(m.preview_visible);
  EXPECT_EQ(m.preview_pixel(2, 20 - 1 - 3), coarse.at(2, 3));
  EXPECT_EQ(m.preview_pixel(7, 20 - 1 - (8 + 4 - 1)), oases.at(7, 1));
  EXPECT_EQ(m.preview_pixel(33, 20 - 1 - (8 + 5 + 6 - 0)), villages.at(33, 0));
  EXPECT_EQ(m.preview_pixel(49, 0), villages.at(49, 0));

  // Village strip alone: it follows the coarse map directly.
  s.oases_preview = 0;
  Preview only_villages;
  send(only_villages, coarse, oases, villages, s);
  EXPECT_EQ(only_villages.messages[1], (Message{kMsgPreviewSize, 50, 8 + 7}));
  EXPECT_EQ(only_villages.model.preview_pixel(10, 15 - 1 - (8 + 6)), villages.at(10, 0));

  // An empty oasis strip adds no height and no offset.
  s.oases_preview = 1;
  Preview empty_oases;
  send(empty_oases, coarse, ColourMap(), villages, s);
  EXPECT_EQ(empty_oases.messages[1], (Message{kMsgPreviewSize, 50, 8 + 7}));
  EXPECT_EQ(empty_oases.model.preview_pixel(10, 15 - 1 - (8 + 6)), villages.at(10, 0));
}

TEST(DesertPreview, SizeFollowsTheSettings) {
  const ColourMap coarse = filled(20, 20, 0);
  const ColourMap oases = filled(64, 32, 0);
  const ColourMap villages = filled(96, 96, 0);
  DesertSettings s;
  s.oases_preview = 0;
  s.villages_preview = 0;
  PreviewSize p = desert_preview_size(coarse, oases, villages, s);
  EXPECT_EQ(p.width, 20);
  EXPECT_EQ(p.height, 20);
  s.oases_preview = 1;
  p = desert_preview_size(coarse, oases, villages, s);
  // Width is the largest row count shown, max(20, 64), and height the sum of entries, 20 + 32. The
  // village map is wider but switched off, so it counts for neither.
  EXPECT_EQ(p.width, 64);
  EXPECT_EQ(p.height, 52);
}

}  // namespace
}  // namespace ardoven
