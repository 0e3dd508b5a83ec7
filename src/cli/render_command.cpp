/*
 * Draws a map folder into a PNG file and reports the outcome as an exit code. render_map_folder
 * checks the request, then starts a task in which render_rows passes finished bands of rows to
 * PictureFile, which streams them to the writer. Meanwhile the calling thread polls for signals
 * and redraws the progress line; the two sides share only the progress counters and the stop flag
 * while drawing runs. Once the task has ended, its Drawn result decides which message and code
 * follow.
 */
#include "cli/render_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "mapinfo/map_info.h"
#include "cli/progress_display.h"
#include "cli/stop_signals.h"
#include "format/level_settings.h"
#include "job/progress_model.h"
#include "picture/png_image.h"
#include "render/legend.h"

namespace ardoven::cli {

namespace {

// The progress line shows what generate's does: phase, counter, bar, time left.
void show(ProgressModel& model, const RenderProgress& p) {
  // Runs on the waiting thread while the drawing advances the counters. As long as chunks_total is
  // 0, the display shows neither bar nor percentage.
  model.label9.text = "Rendering " + std::to_string(p.regions_total.load()) + " region files";
  model.label5.text = "Chunk";
  model.label6.text = std::to_string(p.chunks_done.load());
  model.label7.text = "out of " + std::to_string(p.chunks_total.load());
  model.progress_max = p.chunks_total.load();
  model.progress_position = p.chunks_done.load();
}

int default_threads() {
  // The standard library returns 0 when the number of cores is unknown.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

namespace {

// The picture file could not be written; ends the drawing.
struct WriteFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Hands the finished rows to the PNG file as they come. The file is begun
// with the first rows that hold a drawn chunk (the transparent rows above
// them are written then), so that a map of nothing but damage leaves no file.
class PictureFile {
 public:
  PictureFile(std::filesystem::path path, bool legend, RenderView view)
      : path_(std::move(path)), legend_(legend), view_(view) {}

  void rows(const MapSource& map, int scale, int first_row, int count, const std::uint8_t* rgba, bool drawn) {
    if (!drawn) return;
    // Has to come before the width test, because begin() sets both widths. It also fills the rows
    // above first_row, so that value matters only on this first call.
    if (!started_) begin(map, scale, first_row);
    if (file_width_ == map_width_) {
      check(writer_.write_rows(rgba, count));
      return;
    }
    // The legend is wider than the map: each row padded with transparency.
    const std::size_t map_bytes = static_cast<std::size_t>(map_width_) * 4;
    for (int r = 0; r < count; ++r) {
      // Overwrites just the map's part of padded_; the zeros from begin() remain to its right.
      // With a map 64 and a file 200 pixels wide, 256 of the 800 bytes are copied.
      std::copy_n(rgba + static_cast<std::size_t>(r) * map_bytes, map_bytes, padded_.begin());
      check(writer_.write_rows(padded_.data(), 1));
    }
  }

  // Adds the legend and renames the file into place.
  void commit(const BlockCounts& counts) {
    // The legend goes last because its rows lie below the map and its block counts are complete
    // only after drawing. begin() must have run, as it sets file_width_ and legend_rows_.
    if (legend_) check(writer_.write_rows(draw_legend(counts, view_, file_width_).data(), legend_rows_));
    check(writer_.commit());
  }

 private:
  void begin(const MapSource& map, int scale, int first_row) {
    // Each unit of the extent becomes 16 / scale pixels: a width of 10 at scale 4 gives 40.
    map_width_ = map.extent().width * (16 / scale);
    const int map_height = map.extent().length * (16 / scale);
    file_width_ = legend_ ? legend_width(map_width_) : map_width_;
    legend_rows_ = legend_ ? legend_height(file_width_) : 0;
    // The height is declared up front, so the blank rows, the map rows and the legend rows must
    // add up to it.
    check(writer_.start(path_, file_width_, map_height + legend_rows_));
    started_ = true;
    padded_.assign(static_cast<std::size_t>(file_width_) * 4, 0);
    for (int r = 0; r < first_row; ++r) check(writer_.write_rows(padded_.data(), 1));
  }
  // The writer reports errors as text, empty on success. Throwing instead carries a failure out
  // through render_rows and ends the drawing.
  static void check(const std::string& error) {
    if (!error.empty()) throw WriteFailure(error);
  }

  std::filesystem::path path_;
  bool legend_;
  RenderView view_;
  PngFileWriter writer_;
  bool started_ = false;
  int map_width_ = 0, file_width_ = 0, legend_rows_ = 0;
  std::vector<std::uint8_t> padded_;  // a row of the file's width, transparent beyond the map
};

struct Drawn {
  RenderSummary summary;
  std::string write_error;  // the picture file could not be written
};

}  // namespace

// Returns 2 for a request that cannot be carried out as given, 1 for a failure or damage, 128 + N
// after a signal, and 0 for a whole picture. With null signals it watches for them itself.
int render_map_folder(const RenderRequest& request, const StopSignals* signals) {
  if (const std::string e = check_render_options(request.options); !e.empty()) {
    std::cerr << "Error: " << e << "\n";
    return 2;
  }
  if (request.legend && !legend_fits(request.options.view)) {
    std::cerr << "Error: The legend names block colours: it goes with the top and cave views\n";
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(request.map_folder, ec)) {
    std::cerr << "Error: No map folder at " << request.map_folder.string() << "\n";
    return 2;
  }
  // Comes before MapSource opens the folder, so that reading starts only after recovery has been
  // reported as successful.
  if (!report_recovery(recover_map_folder(request.map_folder))) return 1;
  if (!png_supported()) {
    std::cerr << "Error: This build cannot write PNG files (libpng was not found)\n";
    return 1;
  }
  const auto png = request.png.empty() ? request.map_folder / "map.png" : request.png;

  // Needed only to construct the model, whose labels and position show() fills in.
  LevelSettings unused;
  ProgressModel model(unused);
  ProgressDisplay display(model, !request.quiet && isatty(STDERR_FILENO) != 0);
  RenderProgress progress;
  // Ctrl-C, SIGTERM and SIGHUP stop the drawing at the next chunk.
  std::optional<StopSignals> own_signals;
  if (signals == nullptr) signals = &own_signals.emplace();
  std::atomic<bool> stop{false};
  // The rows are encoded into the file while the next ones are drawn; the
  // file is renamed into place only when the picture is whole.
  auto drawing = std::async(std::launch::async, [&] {
    const MapSource map(request.map_folder);
    PictureFile file(png, request.legend, request.options.view);
    Drawn out;
    try {
      out.summary = render_rows(
          map, request.options,
          [&](int first, int count, const std::uint8_t* rgba, bool drawn) {
            file.rows(map, request.options.scale, first, count, rgba, drawn);
          },
          &progress, &stop);
      // Without this commit the file is not renamed into place, so a stopped or empty drawing
      // leaves no picture under the final name.
      if (out.summary.chunks > 0 && !out.summary.stopped) file.commit(out.summary.blocks);
    } catch (const WriteFailure& e) {
      out.write_error = e.what();
      // The exception left render_rows before it could return a summary, so the damage found so
      // far is taken from the map.
      out.summary.damage = map.damage();
    }
    return out;
  });
  // Passes a signal on to the drawing within about 100 ms, and shows progress at least once even
  // for a tiny map.
  do {
    if (signals->received() != 0) stop.store(true);
    show(model, progress);
    display.update();
  } while (drawing.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  display.finish();
  Drawn drawn;
  try {
    // Rethrows whatever the task threw other than WriteFailure, such as an error from opening the
    // map.
    drawn = drawing.get();
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
  // Tested before the chunk count, since a drawing stopped early may have no chunks and would
  // otherwise be reported as an empty map.
  if (signals->received() != 0) {
    std::cout << "Rendering aborted\n";
    return StopSignals::exit_code_for(signals->received());
  }
  if (!drawn.write_error.empty()) {
    std::cerr << "Error: Cannot write " << png.string() << ": " << drawn.write_error << "\n";
    return 1;
  }
  const RenderSummary& picture = drawn.summary;
  for (const auto& line : picture.damage.lines(request.verbose)) std::cerr << "Error: " << line << "\n";
  if (picture.chunks == 0) {
    if (picture.damage.empty()) {
      std::cerr << "Error: No chunks to draw in " << (request.map_folder / "region").string() << "\n";
    } else {
      std::cerr << "Error: Nothing to draw: no chunk of " << (request.map_folder / "region").string()
                << " could be read (damaged: " << picture.damage.counts_text() << "); no picture written\n";
    }
    return 1;
  }
  // Uses the same legend functions as begin(), so the printed size matches the file.
  const int width = request.legend ? legend_width(picture.width) : picture.width;
  const int height = picture.height + (request.legend ? legend_height(width) : 0);
  std::cout << "Map picture written to " << png.string() << " (" << width << " x " << height << " pixels, "
            << picture.chunks << " chunks";
  if (!picture.damage.empty()) std::cout << "; left out as damaged: " << picture.damage.counts_text();
  std::cout << ")\n";
  // Damage gives 1 even though the picture was written.
  return picture.damage.empty() ? 0 : 1;
}

void add_render_command(CLI::App& app) {
  auto r = std::make_shared<RenderRequest>();
  auto view = std::make_shared<std::string>("top");
  auto folder = std::make_shared<std::string>();
  auto png = std::make_shared<std::string>();
  // Set before parsing, so it stands unless --threads replaces it.
  r->options.threads = default_threads();
  auto* cmd = app.add_subcommand("render", "Draw a map folder from above into a PNG picture");
  cmd->add_option("MAP_FOLDER", *folder, "The map folder (holding level.dat and region/)")->required();
  cmd->add_option("--png", *png, "The picture file (default MAP_FOLDER/map.png)");
  cmd->add_option("--scale", r->options.scale, "Blocks per pixel along each side: 1, 2 or 4 (default 1)")
      ->check(CLI::IsMember({1, 2, 4}));
  cmd->add_option("--view", *view,
                  "top: blocks shaded by height, water translucent; height: grey height map; cave: a slice at --y")
      ->check(CLI::IsMember({"top", "height", "cave"}));
  cmd->add_option("--y", r->options.y, "The level of the cave slice, 0..127 (default 64)")->check(CLI::Range(0, 127));
  cmd->add_option("--threads", r->options.threads, "Threads to read and draw chunks with (default: all cores)")
      ->check(CLI::Range(1, 256));
  cmd->add_flag("--legend", r->legend,
                "Add a strip under the picture naming the colours of the blocks it shows most (top and cave views)");
  cmd->add_flag("-q,--quiet", r->quiet, "No progress line");
  cmd->add_flag("--verbose", r->verbose, "Name every damaged chunk (default: one line per region file)");
  // The captured pointers keep the option targets alive until parsing is done. The text values are
  // converted here because only now are they filled in.
  cmd->callback([r, view, folder, png] {
    r->map_folder = *folder;
    r->png = *png;
    // IsMember has already limited the text to three values, so the last branch means top.
    r->options.view = *view == "height" ? RenderView::Height : *view == "cave" ? RenderView::Cave : RenderView::Top;
    throw CLI::RuntimeError(render_map_folder(*r));
  });
}

}  // namespace ardoven::cli
