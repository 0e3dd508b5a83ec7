#include "cli/render_command.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "cli/map_info.h"
#include "cli/progress_display.h"
#include "cli/stop_signals.h"
#include "format/level_settings.h"
#include "job/progress_model.h"
#include "picture/png_image.h"

namespace ardoven::cli {

namespace {

// The progress line shows what generate's does: phase, counter, bar, time left.
void show(ProgressModel& model, const RenderProgress& p) {
  model.label9.text = "Rendering " + std::to_string(p.regions_total.load()) + " region files";
  model.label5.text = "Chunk";
  model.label6.text = std::to_string(p.chunks_done.load());
  model.label7.text = "out of " + std::to_string(p.chunks_total.load());
  model.progress_max = p.chunks_total.load();
  model.progress_position = p.chunks_done.load();
}

int default_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

int render_map_folder(const RenderRequest& request, const StopSignals* signals) {
  if (const std::string e = check_render_options(request.options); !e.empty()) {
    std::cerr << "Error: " << e << "\n";
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(request.map_folder, ec)) {
    std::cerr << "Error: No map folder at " << request.map_folder.string() << "\n";
    return 2;
  }
  if (!report_recovery(recover_map_folder(request.map_folder))) return 1;
  if (!png_supported()) {
    std::cerr << "Error: This build cannot write PNG files (libpng was not found)\n";
    return 1;
  }
  const auto png = request.png.empty() ? request.map_folder / "map.png" : request.png;

  LevelSettings unused;
  ProgressModel model(unused);
  ProgressDisplay display(model, !request.quiet && isatty(STDERR_FILENO) != 0);
  RenderProgress progress;
  // Ctrl-C, SIGTERM and SIGHUP stop the drawing at the next chunk.
  std::optional<StopSignals> own_signals;
  if (signals == nullptr) signals = &own_signals.emplace();
  std::atomic<bool> stop{false};
  auto drawing =
      std::async(std::launch::async, [&] { return render_map(request.map_folder, request.options, &progress, &stop); });
  do {
    if (signals->received() != 0) stop.store(true);
    show(model, progress);
    display.update();
  } while (drawing.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  display.finish();
  MapPicture picture;
  try {
    picture = drawing.get();
  } catch (const std::exception& e) {
    std::cerr << "Error: " << e.what() << "\n";
    return 1;
  }
  if (signals->received() != 0) {
    std::cout << "Rendering aborted\n";
    return StopSignals::exit_code_for(signals->received());
  }
  for (const auto& line : picture.damage.lines(request.verbose)) std::cerr << "Error: " << line << "\n";
  if (picture.width == 0) {
    if (picture.damage.empty()) {
      std::cerr << "Error: No chunks to draw in " << (request.map_folder / "region").string() << "\n";
    } else {
      std::cerr << "Error: Nothing to draw: no chunk of " << (request.map_folder / "region").string()
                << " could be read (damaged: " << picture.damage.counts_text() << "); no picture written\n";
    }
    return 1;
  }
  if (const std::string e = write_png(png, picture.width, picture.height, picture.rgba); !e.empty()) {
    std::cerr << "Error: Cannot write " << png.string() << ": " << e << "\n";
    return 1;
  }
  std::cout << "Map picture written to " << png.string() << " (" << picture.width << " x " << picture.height
            << " pixels, " << picture.chunks << " chunks";
  if (!picture.damage.empty()) std::cout << "; left out as damaged: " << picture.damage.counts_text();
  std::cout << ")\n";
  return picture.damage.empty() ? 0 : 1;
}

void add_render_command(CLI::App& app) {
  auto r = std::make_shared<RenderRequest>();
  auto view = std::make_shared<std::string>("top");
  auto folder = std::make_shared<std::string>();
  auto png = std::make_shared<std::string>();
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
  cmd->add_option("--threads", r->options.threads, "Threads to read regions with (default: all cores)")
      ->check(CLI::Range(1, 256));
  cmd->add_flag("-q,--quiet", r->quiet, "No progress line");
  cmd->add_flag("--verbose", r->verbose, "Name every damaged chunk (default: one line per region file)");
  cmd->callback([r, view, folder, png] {
    r->map_folder = *folder;
    r->png = *png;
    r->options.view = *view == "height" ? RenderView::Height : *view == "cave" ? RenderView::Cave : RenderView::Top;
    throw CLI::RuntimeError(render_map_folder(*r));
  });
}

}  // namespace ardoven::cli
