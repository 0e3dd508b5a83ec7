// A cave slice through a generated Planetoids map shows the hollow planets:
// pockets of air that the slice finds enclosed by a planet's glass shell.
#include <gtest/gtest.h>

#include <queue>

#include "job/message_queue.h"
#include "render/block_colours.h"
#include "render/map_render.h"
#include "support/run_command.h"
#include "worlds/generate.h"

namespace ardoven {
namespace {

std::uint32_t opaque(Rgb c) { return (std::uint32_t{c.r} << 24) | (std::uint32_t{c.g} << 16) | (c.b << 8) | 255u; }

// Pockets of air that cannot be reached from the picture's edge through air,
// and whose every bordering pixel is glass: the inside of a glass planet
// (air between touching planets is bordered by other blocks too).
int glass_pockets(const MapPicture& p) {
  const std::uint32_t air = opaque({24, 24, 32});
  const std::uint32_t glass = opaque(block_colour(20));
  const auto index = [&](int x, int z) { return static_cast<std::size_t>(z * p.width + x); };
  std::vector<int> label(static_cast<std::size_t>(p.width * p.height), 0);
  // Flood one component of air from (x, z); false when it reaches the edge
  // or a border pixel other than glass.
  auto flood = [&](int x0, int z0, int id) {
    bool enclosed_by_glass = true;
    std::queue<std::pair<int, int>> todo;
    label[index(x0, z0)] = id;
    todo.push({x0, z0});
    while (!todo.empty()) {
      const auto [x, z] = todo.front();
      todo.pop();
      for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, nz = z + dz;
        if (nx < 0 || nz < 0 || nx >= p.width || nz >= p.height) {
          enclosed_by_glass = false;
          continue;
        }
        const std::uint32_t c = p.pixel(nx, nz);
        if (c != air) {
          enclosed_by_glass &= c == glass;
          continue;
        }
        if (label[index(nx, nz)] != 0) continue;
        label[index(nx, nz)] = id;
        todo.push({nx, nz});
      }
    }
    return enclosed_by_glass;
  };
  int pockets = 0, id = 0;
  for (int z = 0; z < p.height; ++z)
    for (int x = 0; x < p.width; ++x)
      if (p.pixel(x, z) == air && label[index(x, z)] == 0 && flood(x, z, ++id)) ++pockets;
  return pockets;
}

TEST(PlanetoidsCaveSlice, ShowsTheHollowPlanets) {
  const auto dir = testing::fresh_temp_folder("planet-cave");
  AllSettings s;
  s.world_type = 5;
  s.general.map_width = s.general.map_length = 16;
  s.general.seed = 7;
  s.general.map_name = "Planets";
  std::string error;
  auto request = prepare_job(s, dir, 2, nullptr, error);
  ASSERT_TRUE(request) << error;
  RecordingSink sink;
  auto job = Job::start(std::move(*request), sink, error);
  ASSERT_TRUE(job) << error;
  ASSERT_EQ(job->wait().status, JobStatus::Complete);

  // Slices through the planets' band: glass shells around air.
  int pockets = 0;
  for (int y = 8; y < 128; y += 8) {
    const MapPicture cave = render_map(dir / "Planets", {RenderView::Cave, 1, y, 2});
    ASSERT_TRUE(cave.damage.empty());
    ASSERT_EQ(cave.width, 256);
    pockets += glass_pockets(cave);
  }
  EXPECT_GE(pockets, 4);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven
