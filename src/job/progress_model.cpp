/*
 * Applies worker messages, one at a time, to the state that shows a job: labels, a progress bar,
 * per-thread slots, a log and a preview picture. The handler switches on the message number and
 * passes the longer cases to helpers; spawn and file sizes go into the level settings instead.
 * Counts build on earlier messages, so order matters: a busy message with w 0 clears the bar and
 * slots, chunk counts then add up the maximum, and done messages move the position. After a job, a
 * reset empties the labels and enables the window again.
 */
#include "job/progress_model.h"

#include <algorithm>
#include <cmath>

#include "job/messages.h"
#include "random/ticks.h"

namespace ardoven {

namespace {

constexpr const char* kPreparing = "Prepearing blocks information";

// Digits the counter label makes room for: the smallest e of first..last
// with value < 10^e, else last + 1. Compared in floating point, as the
// window does.
int counter_digits(double value, int first, int last) {
  // The comparison is strict: with 2..7, 99 gives 2 and 100 gives 3. Small values still get the
  // first width, and 10000000 or more gives 8.
  for (int e = first; e <= last; ++e)
    if (std::pow(10.0, e) > value) return e;
  return last + 1;
}

std::string region_text(const char* prefix, std::int32_t x, std::int32_t z) {
  return prefix + std::to_string(x) + ", " + std::to_string(z);
}

}  // namespace

// An empty clock is replaced by the system tick count, so clock_ can be called without a check.
ProgressModel::ProgressModel(LevelSettings& level, Clock clock) : level_(level), clock_(std::move(clock)) {
  if (!clock_) clock_ = tick_count_ms;
}

// Returns true for every number in the handled range, even one that changes nothing, and false
// outside it so that the caller can tell a foreign message.
bool ProgressModel::handle(int number, std::int32_t w, std::int32_t l) {
  if (number < kMsgFirst || number > kMsgLastHandled) return false;
  switch (number) {
    case kMsgBusy:
      if (w == 0) {
        progress_position = 0;
        progress_max = 0;
        slots = {};
        label5.width = 180;
        label5.text = kPreparing;
        busy = true;
      } else if (w == 1) {
        // progress_max is kept here: it holds the sum of the chunk counts received so far, which
        // the label shows. Counts that come later move label7 but do not change its text.
        progress_position = 0;
        label5.text = "Generated chunk";
        label6.text = "0";
        label7.text = "out of " + std::to_string(progress_max);
      }
      break;
    case kMsgThreadDone:
      add_log("Thread " + std::to_string(w) + " done");
      // Counts the slot as full whatever it last reported. The position takes this in when the
      // next kMsgChunksDone adds up the slots.
      if (valid_slot(w)) slot(w).done = slot(w).expected;
      break;
    case kMsgChunkCount:
      set_chunk_count(w, l);
      break;
    case kMsgChunksDone:
      set_done(w, l);
      break;
    case kMsgDiagnostic:
      add_log("Data from thread " + std::to_string(w) + "  Data=" + std::to_string(l));
      break;
    case kMsgChunkLog:
      add_log("Chunk " + std::to_string(w) + "," + std::to_string(l));
      break;
    case kMsgWritingRegion:
      label9.text = region_text("Writing chunks for region ", w, l);
      break;
    case kMsgGeneratingPlanets:
      label9.text = "Generating planets for map";
      break;
    case kMsgSpawn:
      if (w == 1) level_.spawn_x = l;
      // The stored height is one below the one sent: 65 becomes 64. Widening before the
      // subtraction keeps the smallest 32-bit value from overflowing.
      if (w == 2) level_.spawn_y = static_cast<std::int64_t>(l) - 1;
      if (w == 3) level_.spawn_z = l;
      break;
    case kMsgGeneratingRegion:
      label9.text = region_text("Generating blocks for region ", w, l);
      break;
    case kMsgLightingRegion:
      label9.text = region_text("Calculating lights for region ", w, l);
      break;
    case kMsgCurrentTime:
      add_log("Current time:" + std::to_string(clock_()));
      break;
    case kMsgGeneratingTunnels:
      label9.text = "Generating tunnels for map";
      break;
    case kMsgTunnelCounterStart:
      label5.text = "Generating tunnel";
      label6.text = "0";
      label7.text = "in chain 0";
      // The layout for one digit, matching show_tunnel: width 8 * 1 and left 8 * 1 + 326 = 334.
      // With last_tunnel at 0, which also counts as one digit, the label first grows at tunnel 10.
      label6.left = 322;
      label6.width = 8;
      label7.left = 334;
      last_tunnel = 0;
      break;
    case kMsgTunnel:
      show_tunnel(w, l);
      break;
    case kMsgTunnelCounterEnd:
      label5.text.clear();
      label6.text.clear();
      label7.text.clear();
      break;
    case kMsgProgressMax:
      // Replaces the maximum, where set_chunk_count adds to it.
      progress_max = w;
      progress_position = 0;
      break;
    case kMsgProgressPos:
      progress_position = w;
      break;
    case kMsgGeneratingSpheres:
      label9.text = "Generating Spheres";
      break;
    case kMsgFileSize:
      level_.size_on_disk += l;
      add_log("Added file size " + std::to_string(l) + ". Overall files size: " + std::to_string(level_.size_on_disk));
      break;
    case kMsgPreviewSize:
      resize_preview(w, l);
      break;
    case kMsgPreviewShow:
      preview_visible = true;
      // Undoes the disabling done by kMsgPreparingPreview.
      window_enabled = true;
      break;
    case kMsgPreviewPixel:
      set_preview_pixel(w, l);
      break;
    case kMsgDisableWindow:
      window_enabled = false;
      break;
    case kMsgEnableWindow:
      window_enabled = true;
      break;
    case kMsgGeneratingHeightmap:
      label9.text = "Generating heightmap";
      break;
    case kMsgHeightmapOases:
      label6.text.clear();
      label7.text.clear();
      label5.text = "Generating presice heightmap for oasises";
      break;
    case kMsgHeightmapVillages:
      label6.text.clear();
      label7.text.clear();
      label5.text = "Generating presice heightmap for villages";
      break;
    case kMsgPreparingPreview:
      label5.text.clear();
      label6.text.clear();
      label7.text.clear();
      label9.text = "Prepearing preview";
      window_enabled = false;
      break;
    default:  // 1353..1424: consumed without effect
      break;
  }
  return true;
}

void ProgressModel::set_chunk_count(std::int32_t s, std::int32_t expected) {
  add_log("Thread number=" + std::to_string(s) + "  Chunk count=" + std::to_string(expected));
  // A slot number outside 1..4 names no slot; the count still adds to the bar.
  if (valid_slot(s)) slot(s).expected = expected;
  // Adds up over the threads. Two counts of 400 give 800, so e is 3, label6 becomes 24 wide and
  // label7 starts at 341, just right of it.
  progress_max += expected;
  const int e = counter_digits(static_cast<double>(progress_max), 2, 7);
  label6.left = 314;
  label6.width = 8 * e;
  label7.left = 8 * e + 317;
  label5.text = kPreparing;
}

// done is the slot's running total and not an increment. The position is summed afresh from all
// slots, so a repeated message does not count twice: slots at 120 and 80 give 200.
void ProgressModel::set_done(std::int32_t s, std::int32_t done) {
  if (!valid_slot(s)) return;
  slot(s).done = done;
  progress_position = 0;
  for (const Slot& each : slots) progress_position += each.done;
  label6.text = std::to_string(progress_position);
}

void ProgressModel::show_tunnel(std::int32_t number, std::int32_t chain) {
  if (number != 0) {
    const int d = counter_digits(number, 1, 5);
    const int p = counter_digits(last_tunnel, 1, 5);
    // Widens only when the number gains a digit. From 9 to 10, d is 2 and p is 1, so the width
    // becomes 16 and label7 moves to 342. A shorter number leaves the layout as it is.
    if (d > p) {
      label6.width = 8 * d;
      label7.left = 8 * d + 326;
    }
    last_tunnel = number;
    label6.text = std::to_string(number);
  }
  // A zero in either parameter means no change to that part of the text.
  if (chain != 0) label7.text = "in chain " + std::to_string(chain);
}

void ProgressModel::resize_preview(std::int32_t width, std::int32_t height) {
  // Clamped before the sizes are multiplied: a negative side becomes 0 and gives an empty picture,
  // and a huge one cannot ask for unlimited memory.
  const int new_width = std::clamp<std::int32_t>(width, 0, kMaxPreviewSide);
  const int new_height = std::clamp<std::int32_t>(height, 0, kMaxPreviewSide);
  // The picture keeps what it had where old and new sizes overlap.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height), 0);
  for (int row = 0; row < std::min(preview_height, new_height); ++row)
    for (int x = 0; x < std::min(preview_width, new_width); ++x)
      pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(new_width) + static_cast<std::size_t>(x)] =
          preview_pixel(x, row);
  // The old pixels and sizes are replaced only after the copy, which still reads the old picture.
  // Going from width 4 to 3 moves the pixel at x 2, row 1 from index 6 to 5.
  preview_pixels = std::move(pixels);
  preview_width = new_width;
  preview_height = new_height;
}

void ProgressModel::set_preview_pixel(std::int32_t w, std::int32_t colour) {
  // Unsigned, so that an x of 32768 or more does not come out negative after the shift. For w =
  // 196613, x is 3 and y is 5; in a picture 10 high that is row 4.
  const auto packed = static_cast<std::uint32_t>(w);
  const int x = static_cast<int>(packed >> 16);
  // Rows are counted from the bottom: the picture is stored top row first.
  const int row = preview_height - static_cast<int>(packed & 0xFFFF) - 1;
  if (x >= preview_width || row < 0 || row >= preview_height) return;  // outside the picture: nothing drawn
  preview_pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(preview_width) +
                 static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(colour);
}

// Leaves progress_max and the slots alone, as the next kMsgBusy with w 0 clears them. label9 has
// to be emptied here because that message does not touch it.
void ProgressModel::reset_after_job() {
  progress_position = 0;
  label5.text.clear();
  label6.text.clear();
  label7.text.clear();
  label9.text.clear();
  busy = false;
  // A job stopped between "prepare preview" and "show preview" would
  // otherwise leave the main window disabled for good.
  window_enabled = true;
}

}  // namespace ardoven
