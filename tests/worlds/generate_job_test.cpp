// Generate map after validation: the records and level settings it fills and
// the exact message sequence of a whole job.
#include <gtest/gtest.h>

#include "job/message_queue.h"
#include "support/run_command.h"
#include "worlds/generate.h"

namespace ardoven {
namespace {

TEST(GenerateJobTest, FlatTwentyByTwentyPostsTheProtocolInOrder) {
  const auto dir = testing::fresh_temp_folder("flat-messages");
  AllSettings s;
  s.general.seed = 1;
  s.general.map_name = "Messages";
  std::string error;
  // Works on the settings in place as well as returning the request: the second test reads the
  // filled records from s afterwards.
  auto request = prepare_job(s, dir, 1, nullptr, error);
  ASSERT_TRUE(request) << error;
  RecordingSink sink;
  auto job = Job::start(std::move(*request), sink, error);
  ASSERT_TRUE(job) << error;
  // Waiting for the end comes before reading the sink, so the sequence is complete when it is
  // compared.
  const JobResult result = job->wait();
  ASSERT_EQ(result.status, JobStatus::Complete) << result.error;

  std::vector<Message> expected = {{1330, 0, 0}, {1324, 0, 0}, {1326, 1, 400}, {1324, 1, 0}};
  // Counts chunks across all regions without restarting. The 20 x 20 map covers chunks -10 to 9,
  // so each of the four regions holds 10 x 10 = 100, and the count ends at the 400 announced at
  // the start.
  int done = 0;
  for (int rx : {-1, 0}) {
    for (int rz : {-1, 0}) {
      expected.push_back({1333, rx, rz});
      expected.push_back({1334, rx, rz});
      expected.push_back({1330, rx, rz});
      for (int k = 0; k < 100; ++k) expected.push_back({1327, 1, ++done});
      expected.push_back({1343, 0, 0});  // size checked below
    }
  }
  expected.push_back({1325, 1, 0});
  std::vector<Message> got = sink.messages();
  // Has to stop the test on a mismatch, because the loop indexes expected by positions in got. The
  // full list has 4 + 4 * 104 + 1 = 421 messages.
  ASSERT_EQ(got.size(), expected.size());
  std::int64_t total = 0;
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (expected[k].number == 1343) {
      EXPECT_EQ(got[k].number, 1343);
      EXPECT_GT(got[k].l, 0);
      // The sizes cannot be known in advance, so each must only be positive, and their sum must
      // match the size recorded for the level.
      total += got[k].l;
      continue;
    }
    EXPECT_EQ(got[k], expected[k]) << "message " << k;
  }
  EXPECT_EQ(result.level.size_on_disk, total);
  EXPECT_EQ(result.level.spawn_y, 64);  // the top of the default layers
  std::filesystem::remove_all(dir);
}

TEST(GenerateJobTest, FillsTheRecordsAsGenerateDoes) {
  AllSettings s;
  s.world_type = 5;
  s.general = {30, 40, -7, 1, 2, 1, 1, 61, 1, 11, 18, 30, "Planets"};
  s.planetoids.ground_level = 20;
  std::string error;
  auto request = prepare_job(s, "/tmp/x", 2, nullptr, error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(s.planetoids.map_width, 30);
  EXPECT_EQ(s.planetoids.map_length, 40);
  EXPECT_EQ(s.planetoids.seed, -7);
  EXPECT_EQ(s.planetoids.populate, 1);
  // The spawn is one above the ground level of 20 set before the call.
  EXPECT_EQ(s.level.spawn_y, 21);
  EXPECT_EQ(s.level.day_time, 12500);
  EXPECT_EQ(s.level.folder, "/tmp/x/");
  EXPECT_EQ(s.level.game_type, 2);
  // A width of 30 is centred as chunks -15 to 14, and a length of 40 as -20 to 19.
  EXPECT_EQ(request->rect.x_min, -15);
  EXPECT_EQ(request->rect.z_max, 19);
  EXPECT_TRUE(request->post_writing_region_first);
  EXPECT_EQ(request->map_folder, std::filesystem::path("/tmp/x/Planets"));
  EXPECT_EQ(request->settings_report.substr(0, 21), "Ardoven settings file");

  s.world_type = 8;  // past the end of the list
  // A refused job gives an empty request and leaves the reason in error.
  EXPECT_FALSE(prepare_job(s, "/tmp/x", 1, nullptr, error));
  EXPECT_EQ(error, "Not ready yet");
}

}  // namespace
}  // namespace ardoven
