#pragma once
// The window side of the progress messages (numbers 1324..1424): what the
// status line, the progress bar, the hidden log list, the preview picture and
// the level settings hold after each message, kept apart from any widget
// toolkit so that any front end can draw it. Handled on one thread, in
// posting order (see MessageQueue).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "format/level_settings.h"

namespace ardoven {

// A status-bar label: its text and where it sits (pixels from the left).
// A width of 0 means "as wide as its text".
struct StatusLabel {
  std::string text;
  int left = 0;
  int width = 0;
};

class ProgressModel {
 public:
  using Clock = std::function<std::uint32_t()>;

  // `level` receives the spawn point (1332) and the region file sizes
  // (1343). `clock` gives the tick count logged by 1335.
  explicit ProgressModel(LevelSettings& level, Clock clock = {});

  // Applies one message; true for every number from 1324 to 1424 (those are
  // consumed, known or not), false for any other number.
  bool handle(int number, std::int32_t w, std::int32_t l);

  // What the level waiter resets once the worker has ended: progress
  // position 0, the four labels emptied, the window out of its busy state
  // and enabled again.
  void reset_after_job();

  struct Slot {
    std::int64_t expected = 0;
    std::int64_t done = 0;
  };
  static constexpr int kSlots = 4;  // numbered 1..4 by the workers

  std::array<Slot, kSlots> slots{};
  std::int64_t progress_max = 0;
  std::int64_t progress_position = 0;

  StatusLabel label5{"", 215, 120};  // phase
  StatusLabel label6{"", 620, 0};    // counter
  StatusLabel label7{"", 600, 0};    // "out of " / "in chain "
  StatusLabel label9{"", 580, 220};  // region-level phase

  // Busy state of 1324 (0, 0): settings controls disabled, Stop enabled.
  bool busy = false;
  // The main window itself (1347, 1348, 1352, 1345).
  bool window_enabled = true;

  // The hidden log list, one entry per line. A front end with nowhere to
  // show it turns keep_log off: planning a tunnel network logs lines for
  // every segment it tries, megabytes of them on a large map.
  std::vector<std::string> log;
  bool keep_log = true;

  // The preview picture (1344..1346): colours row by row, top row first.
  int preview_width = 0;
  int preview_height = 0;
  std::vector<std::uint32_t> preview_pixels;
  bool preview_visible = false;
  std::uint32_t preview_pixel(int x, int row) const {
    return preview_pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(preview_width) +
                          static_cast<std::size_t>(x)];
  }

  // The last tunnel number shown (1337, 1338).
  std::int32_t last_tunnel = 0;

  // A preview side longer than this is cut to it: the largest picture a
  // desert map asks for is far smaller, and a stray size must not exhaust
  // memory.
  static constexpr int kMaxPreviewSide = 16384;

 private:
  void add_log(std::string line) {
    if (keep_log) log.push_back(std::move(line));
  }
  void set_chunk_count(std::int32_t slot, std::int32_t expected);
  void set_done(std::int32_t slot, std::int32_t done);
  void show_tunnel(std::int32_t number, std::int32_t chain);
  void resize_preview(std::int32_t width, std::int32_t height);
  void set_preview_pixel(std::int32_t w, std::int32_t colour);
  static bool valid_slot(std::int32_t slot) { return slot >= 1 && slot <= kSlots; }
  Slot& slot(std::int32_t s) { return slots[static_cast<std::size_t>(s - 1)]; }

  LevelSettings& level_;
  Clock clock_;
};

}  // namespace ardoven
