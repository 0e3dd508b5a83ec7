/*
 * Feeds a progress model the numbered messages of a generation job and checks the labels, bar,
 * log, preview picture and level settings that come out. The model builds its state up from
 * message to message, so the order of the posts within a test matters. Further tests cover the
 * queue that carries such messages from worker threads to a front end: its order, its waiting, and
 * the merging of bar positions, which must leave a model in the same state as the full sequence.
 * The last one checks a sink that records what several threads post to it.
 */
#include "job/progress_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "job/message_queue.h"
#include "job/messages.h"

namespace ardoven {
namespace {

class ProgressModelTest : public ::testing::Test {
 protected:
  // The model writes the spawn point and file sizes into this object. Members are built in
  // declaration order, so it has to stand before the model.
  LevelSettings level;
  // The fixed clock makes the text logged for the current time predictable.
  ProgressModel model{level, [] { return 123456u; }};

  // Also checks that the model claims the number, so a message used in these tests cannot be
  // ignored unnoticed.
  void post(int number, std::int32_t w = 0, std::int32_t l = 0) { EXPECT_TRUE(model.handle(number, w, l)); }
};

TEST_F(ProgressModelTest, FlatMapJobFromStartToEnd) {
  post(kMsgWritingRegion, 0, 0);
  // With (0, 0) this message starts a job; with (1, 0), further down, it switches the labels to
  // counting chunks.
  post(kMsgBusy, 0, 0);
  EXPECT_TRUE(model.busy);
  EXPECT_EQ(model.label5.text, "Prepearing blocks information");
  EXPECT_EQ(model.label5.width, 180);

  // The first parameter is the slot, counted from 1, and the second its number of chunks, so slot
  // 1 is found in slots[0]. The counter gets 8 per digit: 400 has three digits, giving width 24,
  // and the text after it starts at 317 + 24 = 341.
  post(kMsgChunkCount, 1, 400);  // a 20 x 20 map
  EXPECT_EQ(model.progress_max, 400);
  EXPECT_EQ(model.slots[0].expected, 400);
  EXPECT_EQ(model.label6.left, 314);
  EXPECT_EQ(model.label6.width, 24);
  EXPECT_EQ(model.label7.left, 341);

  post(kMsgBusy, 1, 0);
  EXPECT_EQ(model.label5.text, "Generated chunk");
  EXPECT_EQ(model.label6.text, "0");
  EXPECT_EQ(model.label7.text, "out of 400");

  post(kMsgGeneratingRegion, -1, 0);
  EXPECT_EQ(model.label9.text, "Generating blocks for region -1, 0");
  post(kMsgLightingRegion, -1, 0);
  EXPECT_EQ(model.label9.text, "Calculating lights for region -1, 0");
  post(kMsgWritingRegion, -1, 0);
  EXPECT_EQ(model.label9.text, "Writing chunks for region -1, 0");
  // The second parameter is the slot's running total, not an increment; adding the values up would
  // put the bar at 80200 instead of 400.
  for (int k = 1; k <= 400; ++k) post(kMsgChunksDone, 1, k);
  EXPECT_EQ(model.progress_position, 400);
  EXPECT_EQ(model.label6.text, "400");
  post(kMsgThreadDone, 1, 0);

  // Only the chunk count and the end of the thread leave a line. The start, region and progress
  // messages above are not logged.
  const std::vector<std::string> expected_log = {"Thread number=1  Chunk count=400", "Thread 1 done"};
  EXPECT_EQ(model.log, expected_log);

  model.reset_after_job();
  EXPECT_FALSE(model.busy);
  EXPECT_EQ(model.progress_position, 0);
  for (const StatusLabel* label : {&model.label5, &model.label6, &model.label7, &model.label9})
    EXPECT_EQ(label->text, "");
}

TEST_F(ProgressModelTest, CounterWidthFollowsTheMaximum) {
  struct Case {
    std::int32_t count;
    int digits;
  };
  // The width never falls below two digits, so a count of 0 gives 16 and puts label7 at 333.
  for (Case c : {Case{0, 2}, {99, 2}, {100, 3}, {400, 3}, {999999, 6}, {9999999, 7}, {10000000, 8}, {50000000, 8}}) {
    // Starts the maximum at zero again; otherwise each case would add to the counts before it.
    post(kMsgBusy, 0, 0);
    post(kMsgChunkCount, 1, c.count);
    EXPECT_EQ(model.label6.width, 8 * c.digits) << c.count;
    EXPECT_EQ(model.label7.left, 8 * c.digits + 317) << c.count;
  }
  // The maximum adds up over the counts of one job, and 1324 (0, 0) starts it anew.
  post(kMsgBusy, 0, 0);
  post(kMsgChunkCount, 1, 60);
  // 60 alone has two digits, but the sum of 120 has three, so the width follows the total and not
  // the latest count.
  post(kMsgChunkCount, 2, 60);
  EXPECT_EQ(model.progress_max, 120);
  EXPECT_EQ(model.label6.width, 24);
}

TEST_F(ProgressModelTest, DoneCountsAddUpAcrossSlots) {
  post(kMsgBusy, 0, 0);
  post(kMsgChunkCount, 1, 100);
  post(kMsgChunkCount, 2, 50);
  post(kMsgChunksDone, 1, 30);
  post(kMsgChunksDone, 2, 7);
  // Replaces the 30 of slot 1, so the bar shows 31 + 7 = 38.
  post(kMsgChunksDone, 1, 31);
  EXPECT_EQ(model.progress_position, 38);
  EXPECT_EQ(model.label6.text, "38");

  // 1325 fills the slot's done count but leaves the bar until the next 1327.
  post(kMsgThreadDone, 2, 0);
  EXPECT_EQ(model.slots[1].done, 50);
  EXPECT_EQ(model.progress_position, 38);
  post(kMsgChunksDone, 1, 32);
  // The bar is summed anew over the slots: 32 from slot 1 and the 50 that the end of thread 2
  // filled in.
  EXPECT_EQ(model.progress_position, 82);

  // Slot numbers outside 1..4 name no slot: logged, nothing else moves.
  post(kMsgChunksDone, 5, 1000);
  post(kMsgChunksDone, 0, 1000);
  post(kMsgThreadDone, -3, 0);
  EXPECT_EQ(model.progress_position, 82);
  EXPECT_EQ(model.log.back(), "Thread -3 done");

  // These two messages set the bar directly, without going through the slots. A new maximum also
  // puts the position back to 0.
  post(kMsgProgressMax, 17);
  EXPECT_EQ(model.progress_max, 17);
  EXPECT_EQ(model.progress_position, 0);
  post(kMsgProgressPos, 9);
  EXPECT_EQ(model.progress_position, 9);
}

TEST_F(ProgressModelTest, SpawnAndFileSizesGoToTheLevelSettings) {
  // The first parameter picks the coordinate: 1 is x, 2 is y, 3 is z, and 4 changes none of them.
  // The y is stored one lower than posted, so 70 becomes 69.
  post(kMsgSpawn, 1, -120);
  post(kMsgSpawn, 2, 70);
  post(kMsgSpawn, 3, 2147483647);
  post(kMsgSpawn, 4, 5);
  EXPECT_EQ(level.spawn_x, -120);
  EXPECT_EQ(level.spawn_y, 69);
  EXPECT_EQ(level.spawn_z, 2147483647);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int. Storing one less than
  // this needs a wider type in the level settings.
  post(kMsgSpawn, 2, -2147483647 - 1);  // no wrap-around below the 32-bit range
  EXPECT_EQ(level.spawn_y, -2147483649LL);

  // Each message adds one file: 400000 + 600000 + 123456 = 1123456. The log line quotes both the
  // file and the sum so far.
  post(kMsgFileSize, 0, 400000);
  post(kMsgFileSize, 0, 600000);
  post(kMsgFileSize, 0, 123456);
  EXPECT_EQ(level.size_on_disk, 1123456);
  EXPECT_EQ(model.log.back(), "Added file size 123456. Overall files size: 1123456");
}

TEST_F(ProgressModelTest, LogTexts) {
  post(kMsgDiagnostic, 300, -2000);
  post(kMsgChunkLog, 4, -7);
  // The parameters 1 and 2 do not appear in the log; the text comes from the clock passed to the
  // model.
  post(kMsgCurrentTime, 1, 2);
  const std::vector<std::string> expected = {"Data from thread 300  Data=-2000", "Chunk 4,-7", "Current time:123456"};
  EXPECT_EQ(model.log, expected);
}

TEST_F(ProgressModelTest, WithoutTheLogEveryOtherEffectStays) {
  model.keep_log = false;
  post(kMsgDiagnostic, 300, -2000);
  post(kMsgChunkCount, 1, 400);
  post(kMsgFileSize, 0, 1000);
  post(kMsgThreadDone, 1, 0);
  EXPECT_TRUE(model.log.empty());
  EXPECT_EQ(model.progress_max, 400);
  // Filled from the slot's expected count by the thread's last message, which happens even though
  // its log line is dropped.
  EXPECT_EQ(model.slots[0].done, 400);
  EXPECT_EQ(level.size_on_disk, 1000);
}

TEST_F(ProgressModelTest, TunnelCounter) {
  post(kMsgGeneratingTunnels);
  EXPECT_EQ(model.label9.text, "Generating tunnels for map");
  post(kMsgTunnelCounterStart);
  EXPECT_EQ(model.label5.text, "Generating tunnel");
  EXPECT_EQ(model.label6.text, "0");
  EXPECT_EQ(model.label7.text, "in chain 0");
  // The tunnel counter has a layout of its own: it starts at 322, with label7 four to the right of
  // its end, so 322 + 8 + 4 = 334.
  EXPECT_EQ(model.label6.left, 322);
  EXPECT_EQ(model.label6.width, 8);
  EXPECT_EQ(model.label7.left, 334);

  // The first parameter is the tunnel number, the second the chain. A zero in either leaves the
  // text belonging to it as it was.
  post(kMsgTunnel, 7, 3);
  EXPECT_EQ(model.label6.text, "7");
  EXPECT_EQ(model.label6.width, 8);
  EXPECT_EQ(model.label7.text, "in chain 3");
  post(kMsgTunnel, 12, 0);  // two digits: wider; chain text kept
  EXPECT_EQ(model.label6.width, 16);
  EXPECT_EQ(model.label7.left, 342);
  EXPECT_EQ(model.label7.text, "in chain 3");
  post(kMsgTunnel, 9, 4);  // fewer digits: the label keeps its width
  EXPECT_EQ(model.label6.text, "9");
  EXPECT_EQ(model.label6.width, 16);
  post(kMsgTunnel, 0, 5);  // number 0: only the chain changes
  EXPECT_EQ(model.label6.text, "9");
  EXPECT_EQ(model.last_tunnel, 9);
  EXPECT_EQ(model.label7.text, "in chain 5");
  // Seven digits, but the width stops at six: 6 * 8 = 48, and label7 moves to 322 + 48 + 4 = 374.
  post(kMsgTunnel, 1234567, 0);
  EXPECT_EQ(model.label6.width, 48);
  EXPECT_EQ(model.label7.left, 374);

  // Sets the counter back although the last number was large; the end message below then empties
  // the three labels.
  post(kMsgTunnelCounterStart);
  EXPECT_EQ(model.last_tunnel, 0);
  post(kMsgTunnelCounterEnd);
  EXPECT_EQ(model.label5.text, "");
  EXPECT_EQ(model.label6.text, "");
  EXPECT_EQ(model.label7.text, "");
}

TEST_F(ProgressModelTest, PhaseTexts) {
  struct Case {
    int number;
    const char* label9;
  };
  for (Case c : {Case{kMsgGeneratingPlanets, "Generating planets for map"},
                 {kMsgGeneratingSpheres, "Generating Spheres"},
                 {kMsgGeneratingHeightmap, "Generating heightmap"}}) {
    post(c.number);
    EXPECT_EQ(model.label9.text, c.label9);
  }
  // Puts text into both counter labels, so that the oasis message can be seen to clear them.
  model.label6.text = model.label7.text = "x";
  post(kMsgHeightmapOases);
  EXPECT_EQ(model.label5.text, "Generating presice heightmap for oasises");
  EXPECT_EQ(model.label6.text, "");
  EXPECT_EQ(model.label7.text, "");
  post(kMsgHeightmapVillages);
  EXPECT_EQ(model.label5.text, "Generating presice heightmap for villages");
}

TEST_F(ProgressModelTest, PreviewPicture) {
  post(kMsgPreparingPreview);
  EXPECT_EQ(model.label9.text, "Prepearing preview");
  EXPECT_EQ(model.label5.text, "");
  // The window stays disabled from here until the picture is shown or an enabling message arrives.
  EXPECT_FALSE(model.window_enabled);

  post(kMsgPreviewSize, 3, 2);
  ASSERT_EQ(model.preview_pixels.size(), 6u);
  // The position is packed as column * 65536 + row, with rows counted upwards, while preview_pixel
  // counts them from the top. In a picture of height 2, row 0 from the bottom is therefore row 1
  // on reading.
  post(kMsgPreviewPixel, 2 * 65536 + 0, 0x0000FF);  // column 2, counted from the bottom row
  post(kMsgPreviewPixel, 0 * 65536 + 1, 0x00FF00);
  EXPECT_EQ(model.preview_pixel(2, 1), 0x0000FFu);
  EXPECT_EQ(model.preview_pixel(0, 0), 0x00FF00u);
  EXPECT_EQ(model.preview_pixel(1, 0), 0u);

  // Outside the picture nothing is drawn.
  const auto before = model.preview_pixels;
  // Column 3 is one past the width of 3, and row 2 in the next message one past the height of 2.
  post(kMsgPreviewPixel, 3 * 65536 + 0, 7);
  post(kMsgPreviewPixel, 0 * 65536 + 2, 7);
  post(kMsgPreviewPixel, -1, 7);
  EXPECT_EQ(model.preview_pixels, before);

  // Growing keeps what was drawn; an absurd size is cut, a negative one is empty.
  post(kMsgPreviewSize, 4, 3);
  // A pixel keeps its column and its row from the top when the size changes, although new rows and
  // longer rows have come in.
  EXPECT_EQ(model.preview_pixel(2, 1), 0x0000FFu);
  // Width and height are limited separately, so the width stays at its largest value while the
  // height of 0 leaves no pixels.
  post(kMsgPreviewSize, 1 << 30, -5);
  EXPECT_EQ(model.preview_width, ProgressModel::kMaxPreviewSide);
  EXPECT_EQ(model.preview_height, 0);
  EXPECT_TRUE(model.preview_pixels.empty());

  post(kMsgPreviewShow);
  EXPECT_TRUE(model.preview_visible);
  EXPECT_TRUE(model.window_enabled);
  post(kMsgDisableWindow, 5, 5);
  EXPECT_FALSE(model.window_enabled);
  post(kMsgEnableWindow, 5, 5);
  EXPECT_TRUE(model.window_enabled);

  // A job stopped while the window was disabled does not leave it so.
  post(kMsgPreparingPreview);
  model.reset_after_job();
  EXPECT_TRUE(model.window_enabled);
}

TEST_F(ProgressModelTest, OnlyItsOwnNumbersAreConsumed) {
  // The result tells whether the number belongs to the model, not whether it had an effect: the
  // first three are claimed yet change nothing checked below. 1323 and 1425 lie just outside the
  // claimed 1324 and 1424.
  EXPECT_TRUE(model.handle(1400, 1, 2));
  EXPECT_TRUE(model.handle(1353, 1, 2));
  EXPECT_TRUE(model.handle(1424, 1, 2));
  EXPECT_FALSE(model.handle(1323, 1, 2));
  EXPECT_FALSE(model.handle(1425, 1, 2));
  EXPECT_FALSE(model.handle(15, 1, 2));
  EXPECT_TRUE(model.log.empty());
  EXPECT_EQ(model.label9.text, "");
  EXPECT_EQ(level.size_on_disk, 0);
}

TEST(MessageQueue, DrainsInPostingOrderAcrossThreads) {
  MessageQueue queue;
  // Nothing was posted, so the wait runs out and reports false.
  EXPECT_FALSE(queue.wait_for(std::chrono::milliseconds(1)));
  constexpr int kPerThread = 2000;
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([&queue, t] {
      // The thread goes into w and its counter into l, so the order can be checked per thread
      // after the messages have mixed.
      for (int k = 0; k < kPerThread; ++k) queue.post(kMsgChunksDone, t, k);
    });
  std::vector<Message> got;
  // Drains while the workers are still posting and ends once all 6000 messages have arrived. A
  // wait that times out does no harm, since the drain then returns an empty list.
  while (got.size() < 3u * kPerThread) {
    queue.wait_for(std::chrono::milliseconds(50));
    for (const Message& m : queue.drain()) got.push_back(m);
  }
  for (auto& w : workers) w.join();
  EXPECT_TRUE(queue.drain().empty());
  // Each thread's messages arrive in its own order.
  int next[3] = {0, 0, 0};
  for (const Message& m : got) {
    ASSERT_EQ(m.number, kMsgChunksDone);
    EXPECT_EQ(m.l, next[m.w]++);
  }
}

TEST(MessageQueue, WaitEndsWhenSomethingIsPosted) {
  MessageQueue queue;
  std::thread poster([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.post(kMsgFileSize, 0, 5);
  });
  // Generous timeout: returns as soon as the message is there.
  EXPECT_TRUE(queue.wait_for(std::chrono::seconds(30)));
  poster.join();
  EXPECT_TRUE(queue.wait_for(std::chrono::milliseconds(0)));  // still pending until drained
  EXPECT_EQ(queue.drain(), (std::vector<Message>{{kMsgFileSize, 0, 5}}));
}

TEST(MessageQueue, ProgressPositionsInARowCollapseIntoTheLatest) {
  // Tunnel planning posts a position for every try: a front end that looks a
  // few times a second must not find millions of them waiting.
  const std::vector<Message> posted = {
      {kMsgProgressMax, 1000, 0}, {kMsgProgressPos, 1, 0},  {kMsgProgressPos, 2, 0},
      {kMsgTunnel, 1, 3},         {kMsgProgressPos, 3, 0},  {kMsgProgressPos, 4, 0},
      {kMsgChunkLog, 7, 12345},   {kMsgChunkLog, 7, 12345}, {kMsgProgressPos, 5, 0},
  };
  MessageQueue queue;
  for (const Message& m : posted) queue.post(m.number, m.w, m.l);
  const std::vector<Message> got = queue.drain();
  // Only neighbouring positions merge: 1 and 2 become 2, then 3 and 4 become 4. The tunnel and log
  // messages between them keep the runs apart, so the order towards other messages is unchanged.
  // The two equal log messages both stay, as each makes a line in the log.
  EXPECT_EQ(got, (std::vector<Message>{{kMsgProgressMax, 1000, 0},
                                       {kMsgProgressPos, 2, 0},
                                       {kMsgTunnel, 1, 3},
                                       {kMsgProgressPos, 4, 0},
                                       {kMsgChunkLog, 7, 12345},
                                       {kMsgChunkLog, 7, 12345},
                                       {kMsgProgressPos, 5, 0}}));

  // A front end sees the same state as one that handled every message.
  LevelSettings level_all, level_got;
  ProgressModel all(level_all), collapsed(level_got);
  for (const Message& m : posted) all.handle(m.number, m.w, m.l);
  for (const Message& m : got) collapsed.handle(m.number, m.w, m.l);
  EXPECT_EQ(collapsed.progress_max, all.progress_max);
  EXPECT_EQ(collapsed.progress_position, all.progress_position);
  EXPECT_EQ(collapsed.log, all.log);
  EXPECT_EQ(collapsed.label6.text, all.label6.text);
  EXPECT_EQ(collapsed.label7.text, all.label7.text);

  // After a drain the next position is queued again, not merged into a
  // message already handed out.
  queue.post(kMsgProgressPos, 6, 0);
  EXPECT_EQ(queue.drain(), (std::vector<Message>{{kMsgProgressPos, 6, 0}}));
}

TEST(MessageQueue, PauseWaitsForWakeNotForMessages) {
  MessageQueue queue;
  // Would end a wait_for at once; the pause below has to last its full 30 milliseconds in spite of
  // it.
  queue.post(kMsgFileSize, 0, 5);
  const auto start = std::chrono::steady_clock::now();
  queue.pause(std::chrono::milliseconds(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  std::thread waker([&queue] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.wake();
  });
  queue.pause(std::chrono::seconds(60));  // returns at the wake
  waker.join();
  // Neither the pauses nor the wake took the message out of the queue.
  EXPECT_EQ(queue.drain(), (std::vector<Message>{{kMsgFileSize, 0, 5}}));
}

TEST(RecordingSink, RecordsEverythingInOrder) {
  RecordingSink sink;
  std::thread a([&sink] {
    // Both threads post at the same time, so their messages may mix in the record, but the order
    // within each thread has to survive.
    for (int k = 0; k < 500; ++k) sink.post(kMsgChunksDone, 1, k);
  });
  std::thread b([&sink] {
    for (int k = 0; k < 500; ++k) sink.post(kMsgFileSize, 0, k);
  });
  a.join();
  b.join();
  EXPECT_EQ(sink.size(), 1000u);
  // Picks out the messages with this number and keeps their recorded order.
  const auto done = sink.messages(kMsgChunksDone);
  ASSERT_EQ(done.size(), 500u);
  for (int k = 0; k < 500; ++k) EXPECT_EQ(done[static_cast<std::size_t>(k)].l, k);
  sink.clear();
  EXPECT_EQ(sink.size(), 0u);
}

}  // namespace
}  // namespace ardoven
