/*
 * Draws a map folder, or the biomes of a seed, on a background thread and shows the picture in a
 * zoomable canvas with facts, damage or a legend beside it. A drawing goes through stop_drawing,
 * join and start; its worker fills a Drawn and posts it to finish, while bands of map rows come
 * earlier through show_rows. A second thread makes a finer picture of the visible part once the
 * view rests. Both threads leave the widgets alone and post their results to the window's thread,
 * with a generation number by which overtaken results are dropped.
 */
#include "ui/map_view_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "format/level_reader.h"
#include "format/region_listing.h"
#include "mapinfo/column_probe.h"
#include "mapinfo/map_info.h"
#include "picture/png_image.h"
#include "settings/loader.h"
#include "terrain/biome.h"
#include "terrain/biome_explorer.h"
#include "ui/map_canvas.h"
#include "ui/prompter.h"

namespace ardoven::ui {

// What the worker hands to the window.
struct MapViewWindow::Drawn {
  // Filled on the worker and read on the window's thread only after the queued call arrives, so it
  // needs no lock. Stays empty when no row was drawn.
  std::vector<std::uint8_t> rgba;
  // A width of 0 means there is no picture; finish then clears the canvas and disables saving.
  int width = 0, height = 0;
  int block_x = 0, block_z = 0;  // the picture's top-left block
  int blocks_per_pixel = 1;
  QString info;  // the facts (maps), or the legend's title (biomes)
  QStringList damage;
  std::optional<QPointF> spawn;
  std::optional<std::int64_t> terrain_seed;
  std::vector<std::pair<QString, QColor>> legend;
  std::vector<int> biome_ids;  // biome maps: a cell each, as the picture
  // Null for biome maps and failed drawings, which leaves request_detail nothing to draw from.
  std::shared_ptr<const MapSource> source;
  QString status;
};

namespace {

// The folder of a map given as its folder or its level.dat.
std::filesystem::path folder_of(const std::filesystem::path& path) {
  // A folder that itself is named level.dat is kept as the map folder; only a non-directory of
  // that name is cut off.
  std::error_code ec;
  if (path.filename() == "level.dat" && !std::filesystem::is_directory(path, ec)) return path.parent_path();
  return path;
}

// Why the folder is no map, or "".
QString not_a_map(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return "There is no folder at \"" + QString::fromStdString(folder.string()) + "\"";
  // symlink_status looks at the entry itself, so a link counts as present even when its target is
  // gone. Either of the two entries is enough for a map.
  const bool level = std::filesystem::exists(std::filesystem::symlink_status(folder / "level.dat", ec));
  const bool region = std::filesystem::exists(std::filesystem::symlink_status(folder / "region", ec));
  if (!level && !region) {
    return "\"" + QString::fromStdString(folder.string()) +
           "\" is not a map: it holds neither level.dat nor a region folder";
  }
  return {};
}

// Maps of the game's own terrain name their biomes: the level's seed, when
// the settings file says the terrain is the game's.
std::optional<std::int64_t> terrain_seed(const std::filesystem::path& folder, const LevelInfo* level) {
  // Without a seed in level.dat there is nothing to compute biomes from, so the settings file is
  // not even opened.
  if (level == nullptr || !level->seed) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(folder / "settings.txt", ec)) return std::nullopt;
  const OpenResult r = read_settings_file((folder / "settings.txt").string());
  if (!r.ok() || (r.summary.map_type != "Original" && r.summary.map_type != "Forest")) return std::nullopt;
  return level->seed;
}

// The indexes follow the order in which build() adds the items Top, Height and Cave; reordering
// them there means changing this and the tests for index 2.
RenderView view_of(int index) {
  switch (index) {
    case 1:
      return RenderView::Height;
    case 2:
      return RenderView::Cave;
    default:
      return RenderView::Top;
  }
}

}  // namespace

MapViewWindow::MapViewWindow(Prompter& prompter, QWidget* parent) : QWidget(parent, Qt::Window), prompter_(prompter) {
  setObjectName("MapView");
  setWindowTitle("Map view");
  build();
}

// Both threads use members of this object, and destroying a std::thread that is still joinable
// ends the program, so both are joined here. The flag goes up before the join so that a map
// drawing can end early.
MapViewWindow::~MapViewWindow() {
  stop_flag_ = true;
  join();
  stop_detail();
}

void MapViewWindow::build() {
  canvas_ = new MapCanvas(this);
  view_ = new QComboBox(this);
  view_->setObjectName("ViewCombo");
  view_->addItems({"Top", "Height", "Cave"});
  level_ = new QSpinBox(this);
  level_->setObjectName("LevelSpin");
  level_->setRange(0, 127);
  level_->setValue(40);
  level_->setPrefix("y ");
  // Starts disabled because the combo box starts at Top; view_changed enables it for Cave, the one
  // view that redraws when the level changes.
  level_->setEnabled(false);
  auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
  };
  zoom_out_ = button("ZoomOut", "-", "Zoom out (-, or the wheel)");
  zoom_in_ = button("ZoomIn", "+", "Zoom in (+, or the wheel)");
  fit_ = button("FitButton", "Fit", "The whole map");
  save_ = button("SavePicture", "Save picture...", "Write the picture as a PNG file");
  stop_ = button("StopButton", "Stop", "Stop drawing");
  stop_->setEnabled(false);
  save_->setEnabled(false);

  info_ = new QPlainTextEdit(this);
  info_->setObjectName("InfoPanel");
  info_->setReadOnly(true);
  damage_ = new QPlainTextEdit(this);
  damage_->setObjectName("DamageList");
  damage_->setReadOnly(true);
  damage_->hide();
  legend_ = new QListWidget(this);
  legend_->setObjectName("BiomeLegend");
  legend_->hide();
  pointer_ = new QLabel(this);
  pointer_->setObjectName("PointerLabel");
  progress_label_ = new QLabel(this);
  progress_label_->setObjectName("ProgressLabel");
  progress_timer_ = new QTimer(this);
  // The worker only updates counters; this timer polls them ten times a second, so progress costs
  // no queued call per chunk.
  progress_timer_->setInterval(100);
  // A finer picture once the view has stopped moving for a moment.
  detail_timer_ = new QTimer(this);
  detail_timer_->setSingleShot(true);
  detail_timer_->setInterval(150);

  auto* tools = new QHBoxLayout;
  tools->addWidget(view_);
  tools->addWidget(level_);
  tools->addSpacing(12);
  tools->addWidget(zoom_out_);
  tools->addWidget(zoom_in_);
  tools->addWidget(fit_);
  tools->addStretch();
  tools->addWidget(save_);

  auto* side = new QWidget(this);
  auto* side_layout = new QVBoxLayout(side);
  side_layout->setContentsMargins(0, 0, 0, 0);
  side_layout->addWidget(info_, 3);
  side_layout->addWidget(legend_, 3);
  side_layout->addWidget(damage_, 2);
  auto* split = new QSplitter(this);
  split->addWidget(canvas_);
  split->addWidget(side);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);

  auto* status = new QHBoxLayout;
  status->addWidget(pointer_, 1);
  status->addWidget(progress_label_);
  status->addWidget(stop_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(split, 1);
  layout->addLayout(status);
  resize(1000, 700);

  // The steps are inverses (1.25 x 0.8 = 1), so one click out undoes one click in unless a zoom
  // limit cut one of them short.
  connect(zoom_in_, &QPushButton::clicked, canvas_, [this] { canvas_->zoom_by(1.25); });
  connect(zoom_out_, &QPushButton::clicked, canvas_, [this] { canvas_->zoom_by(0.8); });
  connect(fit_, &QPushButton::clicked, canvas_, &MapCanvas::fit);
  connect(save_, &QPushButton::clicked, this, &MapViewWindow::save_picture);
  connect(stop_, &QPushButton::clicked, this, &MapViewWindow::stop_drawing);
  connect(view_, &QComboBox::currentIndexChanged, this, &MapViewWindow::view_changed);
  connect(level_, &QSpinBox::valueChanged, this, [this] {
    if (view_->currentIndex() == 2) redraw();
  });
  connect(progress_timer_, &QTimer::timeout, this, &MapViewWindow::show_progress);
  connect(canvas_, &MapCanvas::hovered, this, &MapViewWindow::show_pointer);
  connect(canvas_, &MapCanvas::left, pointer_, &QLabel::clear);
  // Starting a running timer restarts it, so a drag or a run of wheel steps leads to one request,
  // 150 ms after the last movement.
  connect(canvas_, &MapCanvas::view_moved, detail_timer_, qOverload<>(&QTimer::start));
  connect(detail_timer_, &QTimer::timeout, this, &MapViewWindow::request_detail);
}

// Waits for the running worker before changing anything, so it can block until that worker notices
// the stop flag. A path that is no map empties the canvas and returns false without starting a
// drawing.
bool MapViewWindow::open_map(const std::filesystem::path& path) {
  stop_drawing();
  join();
  biome_mode_ = false;
  folder_ = folder_of(path);
  legend_->hide();
  view_->setEnabled(true);
  canvas_->set_outline(std::nullopt);
  const QString name = QString::fromStdString(folder_.filename().string());
  setWindowTitle("Map view - " + name);
  if (const QString reason = not_a_map(folder_); !reason.isEmpty()) {
    // No start() follows on this path, so the number has to be raised here; otherwise a finish()
    // already queued would still match and put the old map back.
    ++draw_generation_;  // what an earlier drawing still sends is dropped
    progress_timer_->stop();
    stop_->setEnabled(false);
    source_.reset();
    damage_->hide();
    info_->setPlainText(reason);
    progress_label_->setText(reason);
    canvas_->set_picture(QImage(), 0, 0, 1);
    save_->setEnabled(false);
    return false;
  }
  // Replaced before the drawing starts, so the pointer can name blocks while the picture is still
  // being made. The terrain seed reaches it later, in finish.
  probe_ = std::make_unique<ColumnProbe>(folder_);
  redraw();
  return true;
}

// Picks the blocks per pixel from the region files' bounding square, gaps included. With rx from
// -1 to 8 there are 10 regions, or 5120 blocks: too many for a limit of 4096 at scale 1, but 2560
// pixels at scale 2.
int MapViewWindow::scale_for_map() const {
  const RegionListing listing = scan_region_folder(folder_);
  if (listing.files.empty()) return 1;
  int x0 = listing.files.front().rx, x1 = x0, z0 = listing.files.front().rz, z1 = z0;
  for (const RegionFileRef& f : listing.files) {
    x0 = std::min(x0, f.rx);
    x1 = std::max(x1, f.rx);
    z0 = std::min(z0, f.rz);
    z1 = std::max(z1, f.rz);
  }
  // A region file spans 512 blocks a side. The longer side decides, and the + 1 counts both end
  // regions.
  const std::int64_t side = static_cast<std::int64_t>(std::max(x1 - x0, z1 - z0) + 1) * 512;
  for (int scale : {1, 2, 4}) {
    if (side / scale <= max_picture_side_) return scale;
  }
  // The coarsest scale is used even when the picture still exceeds the limit: 40 regions are 20480
  // blocks and give 5120 pixels.
  return 4;
}

// Starts the map drawing anew with the current view and level. Both workers are joined first,
// since start() needs worker_ free and a detail of the old view must not lie over the new picture.
void MapViewWindow::redraw() {
  if (biome_mode_ || folder_.empty()) return;
  stop_drawing();
  join();
  stop_detail();
  canvas_->set_detail(QImage(), 0, 0, 1);
  RenderOptions options;
  options.view = view_of(view_->currentIndex());
  options.y = level_->value();
  options.scale = scale_for_map();
  options.threads = std::max(1, QThread::idealThreadCount());
  const std::filesystem::path folder = folder_;
  // start() raises draw_generation_ by one, and the bands must carry that same number. Anything
  // that raised it between here and start() would make show_rows drop every band.
  const int generation = draw_generation_ + 1;
  // Runs on the worker thread. The folder and options are captured as copies, so later changes to
  // the widgets or to folder_ do not reach a drawing under way.
  start([this, folder, options, generation] {
    auto d = std::make_shared<Drawn>();
    // "info" first: it also completes a replacement an interrupted job left.
    std::ostringstream out, err;
    show_map_info(folder, out, err);
    d->info = QString::fromStdString(out.str() + err.str());
    std::optional<LevelInfo> level;
    // An unreadable level.dat does not stop the drawing; the picture just goes without a spawn
    // marker and a terrain seed.
    try {
      level = read_level_file(folder);
    } catch (const std::exception&) {
    }
    if (level && level->spawn_x && level->spawn_z) d->spawn = QPointF(*level->spawn_x, *level->spawn_z);
    d->terrain_seed = terrain_seed(folder, level ? &*level : nullptr);
    if (stop_flag_) return d;
    auto source = std::make_shared<const MapSource>(folder);
    d->source = source;
    const MapSource::ChunkArea& e = source->extent();
    // A chunk is 16 blocks wide, so it takes 16, 8 or 4 pixels at scale 1, 2 or 4. An extent of
    // 100 chunks at scale 2 is 800 pixels wide.
    const int width = e.width * (16 / options.scale), height = e.length * (16 / options.scale);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> rgba;
    const RenderSummary picture = render_rows(
        *source, options,
        [&](int first_row, int count, const std::uint8_t* rows, bool drawn) {
          if (!drawn) return;
          // Allocated at the first band that holds something, so a map without drawable chunks
          // keeps an empty buffer. The zero fill leaves rows that never arrive transparent, as
          // after a stop.
          if (rgba.empty()) rgba.assign(row_bytes * static_cast<std::size_t>(height), 0);
          const std::size_t bytes = row_bytes * static_cast<std::size_t>(count);
          std::copy_n(rows, bytes, rgba.data() + row_bytes * static_cast<std::size_t>(first_row));
          // Shown as they come: a big map appears row by row at once.
          auto band = std::make_shared<std::vector<std::uint8_t>>(rows, rows + bytes);
          // Mixed units: the position is in blocks, the size in pixels of the picture.
          const QRect place(e.cx_min * 16, e.cz_min * 16, width, height);
          // Widgets may be touched only on the window's thread, so the band is queued to it. The
          // shared copy keeps the rows alive until the call has run.
          QMetaObject::invokeMethod(
              this,
              [this, band, first_row, count, place, scale = options.scale, generation] {
                show_rows(generation, place, scale, first_row, count, *band);
              },
              Qt::QueuedConnection);
        },
        &progress_, &stop_flag_);
    if (!rgba.empty()) {
      d->rgba = std::move(rgba);
      d->width = width;
      d->height = height;
    }
    d->block_x = picture.chunk_x_min * 16;
    d->block_z = picture.chunk_z_min * 16;
    d->blocks_per_pixel = options.scale;
    for (const std::string& line : picture.damage.lines(false)) d->damage << QString::fromStdString(line);
    // Tested before the width, because a drawing stopped before its first band also has width 0
    // and must not be reported as a map without chunks.
    if (stop_flag_) {
      d->status = "Stopped: the picture is not complete";
    } else if (d->width == 0) {
      d->status = picture.damage.empty() ? "The map has no chunks to draw" : "No chunk of the map could be read";
    } else {
      d->status = QString::number(picture.chunks) + " chunks drawn" +
                  (options.scale > 1 ? ", 1 pixel for " + QString::number(options.scale) + " x " +
                                           QString::number(options.scale) + " blocks"
                                     : QString());
    }
    return d;
  });
}

// Leaves map mode: the folder, probe and source are dropped, so redraw, the pointer and
// request_detail take their biome paths. The workers are joined before that state changes.
void MapViewWindow::show_biomes(std::int64_t seed, const QRect& map_blocks) {
  stop_drawing();
  join();
  stop_detail();
  source_.reset();
  canvas_->set_detail(QImage(), 0, 0, 1);
  biome_mode_ = true;
  biome_seed_ = seed;
  biome_detail_ids_.clear();
  folder_.clear();
  probe_.reset();
  view_->setEnabled(false);
  level_->setEnabled(false);
  damage_->hide();
  setWindowTitle("Biomes of SID " + QString::number(seed));
  // A quarter of the map's side around it, in cells of 4 x 4 blocks.
  const int margin = std::max(64, std::max(map_blocks.width(), map_blocks.height()) / 4);
  BiomeRect r;
  r.scale = 4;
  // The shift rounds down for negative blocks too: -766 >> 2 is -192, which is block -768, while a
  // division would give -191 and lose the outermost blocks.
  r.x = (map_blocks.left() - margin) >> 2;
  r.z = (map_blocks.top() - margin) >> 2;
  // The + 3 rounds up to whole cells. A map 1024 blocks wide has a margin of 256, so this is (1024
  // + 512 + 3) / 4 = 384 cells.
  r.width = (map_blocks.width() + 2 * margin + 3) / 4;
  r.depth = (map_blocks.height() + 2 * margin + 3) / 4;
  canvas_->set_outline(QRectF(map_blocks));
  canvas_->set_marker(std::nullopt);
  start([this, seed, r] {
    auto d = std::make_shared<Drawn>();
    const std::vector<int> ids = explore_biomes(seed, r);
    d->width = r.width;
    d->height = r.depth;
    d->block_x = r.x * 4;
    d->block_z = r.z * 4;
    d->blocks_per_pixel = 4;
    d->rgba.resize(ids.size() * 4);
    // Counts cells per biome. The ordered map also makes the legend come out in order of biome id.
    std::map<int, std::size_t> seen;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const Biome& b = biome_of(ids[i]);
      // Splits a 0xRRGGBB colour into bytes in RGBA order: 0x0A141E becomes 10, 20, 30, with an
      // opaque alpha of 255.
      d->rgba[4 * i] = static_cast<std::uint8_t>(b.color >> 16);
      d->rgba[4 * i + 1] = static_cast<std::uint8_t>(b.color >> 8);
      d->rgba[4 * i + 2] = static_cast<std::uint8_t>(b.color);
      d->rgba[4 * i + 3] = 255;
      ++seen[ids[i]];
    }
    for (const auto& [id, count] : seen) {
      const Biome& b = biome_of(id);
      d->legend.emplace_back(
          QString::fromStdString(b.name) + " (" +
              QString::number(100.0 * static_cast<double>(count) / static_cast<double>(ids.size()), 'f', 1) + "%)",
          QColor::fromRgb(b.color));
    }
    d->info = "Biomes of SID " + QString::number(seed) +
              " as the Original Map and the Forest map make them; the white rectangle is the map.";
    d->status = "1 pixel for 4 x 4 blocks";
    // One id per pixel in row order, so show_pointer can look a cell up by row times width plus
    // column.
    d->biome_ids = ids;
    return d;
  });
}

// Runs work on a new thread and posts its result to finish. The caller must have joined worker_,
// since assigning to a joinable std::thread ends the program; the join also has to come before
// stop_flag_ is cleared here, or the old worker could miss its stop.
void MapViewWindow::start(std::function<std::shared_ptr<Drawn>()> work) {
  ++draw_generation_;
  stop_flag_ = false;
  finished_ = false;
  progress_.chunks_done = 0;
  progress_.chunks_total = 0;
  stop_->setEnabled(true);
  progress_label_->setText("Drawing...");
  progress_timer_->start();
  worker_ = std::thread([this, work = std::move(work), generation = draw_generation_] {
    std::shared_ptr<Drawn> d;
    // An exception leaving a thread's function would end the program, so it becomes an empty Drawn
    // whose status tells the reason.
    try {
      d = work();
    } catch (const std::exception& e) {
      d = std::make_shared<Drawn>();
      d->status = "The map could not be drawn: " + QString::fromStdString(e.what());
    }
    // Set before the result is posted: drawing() turns false here, although worker_ stays joinable
    // until finish or a later join.
    finished_ = true;
    // Dropped when the window is gone before it arrives.
    QMetaObject::invokeMethod(
        this, [this, d, generation] { finish(d, generation); }, Qt::QueuedConnection);
  });
}

// Puts a drawing's result in place on the window's thread: texts, legend, the members behind
// saving and the pointer, and the canvas. Then it asks for the detail, which needs source_ and
// base_scale_ from this result.
void MapViewWindow::finish(const std::shared_ptr<Drawn>& d, int generation) {
  // The window has moved on (another map, or a folder that is no map): the
  // worker was joined then.
  if (generation != draw_generation_) return;
  // Posting this call was the worker's last act, so the wait is short. It leaves worker_ free for
  // the next start().
  join();
  // Makes the first band of the next drawing lay a fresh blank picture, even when size and format
  // are the same.
  progressive_ = false;
  progress_timer_->stop();
  stop_->setEnabled(false);
  progress_label_->setText(d->status);
  // A failed drawing carries no info, so the text already in the panel stays.
  if (!d->info.isEmpty()) info_->setPlainText(d->info);
  if (d->width == 0) canvas_->set_picture(QImage(), 0, 0, 1);
  damage_->setVisible(!d->damage.isEmpty());
  damage_->setPlainText(d->damage.join("\n"));
  if (biome_mode_) {
    legend_->clear();
    for (const auto& [name, colour] : d->legend) {
      QPixmap swatch(14, 14);
      swatch.fill(colour);
      legend_->addItem(new QListWidgetItem(QIcon(swatch), name));
    }
    legend_->show();
  } else if (probe_) {
    probe_->set_terrain_seed(d->terrain_seed);
  }
  source_ = d->source;
  base_scale_ = d->blocks_per_pixel;
  rgba_ = d->rgba;
  biome_ids_ = d->biome_ids;
  picture_x_ = d->block_x;
  picture_z_ = d->block_z;
  picture_width_ = d->width;
  picture_height_ = d->height;
  QImage image;
  if (d->width > 0) {
    // This QImage only wraps rgba_; copy() gives the canvas pixels of its own, so rgba_ can be
    // replaced by the next drawing.
    image = QImage(rgba_.data(), d->width, d->height, d->width * 4, QImage::Format_RGBA8888).copy();
  }
  canvas_->set_picture(image, d->block_x, d->block_z, d->blocks_per_pixel);
  if (!biome_mode_) canvas_->set_marker(d->spawn);
  save_->setEnabled(d->width > 0);
  Q_EMIT drawn();
  request_detail();
}

// Blocks until the detail worker has returned and leaves detail_worker_ free for a new thread.
// render_tile is given the flag and can end early; explore_biomes is not, so a biome detail is
// computed to its end first. The flag stays up until the next request clears it.
void MapViewWindow::stop_detail() {
  detail_stop_ = true;
  if (detail_worker_.joinable()) detail_worker_.join();
}

void MapViewWindow::request_biome_detail() {
  stop_detail();
  // Stopping the thread does not recall a result it has already queued; the new number makes that
  // call return without effect.
  const int generation = ++detail_generation_;
  // The 4 x 4 cells down to one screen pixel a block; closer, every block.
  if (canvas_->zoom() < 1 || drawing() || picture_width_ == 0) {
    // The ids go together with the image, so the pointer falls back to the 4 x 4 cells that are
    // then on screen.
    canvas_->set_detail(QImage(), 0, 0, 1);
    biome_detail_ids_.clear();
    return;
  }
  const QRectF v = canvas_->visible_blocks();
  // Rounding outwards takes in blocks that are only partly visible, and the clamp keeps the area
  // inside the coarse picture, whose width and height are cells of 4 blocks.
  const int x0 = std::max(static_cast<int>(std::floor(v.left())), picture_x_);
  const int z0 = std::max(static_cast<int>(std::floor(v.top())), picture_z_);
  const int x1 = std::min(static_cast<int>(std::ceil(v.right())), picture_x_ + picture_width_ * 4);
  const int z1 = std::min(static_cast<int>(std::ceil(v.bottom())), picture_z_ + picture_height_ * 4);
  // Nothing of the picture is in view, or the area is too large for one image; a detail shown
  // before stays as it is.
  if (x1 <= x0 || z1 <= z0 || x1 - x0 > kMaxDetailSide || z1 - z0 > kMaxDetailSide) return;
  const BiomeRect r{x0, z0, x1 - x0, z1 - z0, 1};
  detail_stop_ = false;
  detail_finished_ = false;
  detail_worker_ = std::thread([this, seed = biome_seed_, r, generation] {
    auto ids = std::make_shared<std::vector<int>>(explore_biomes(seed, r));
    detail_finished_ = true;
    // The flag can be seen only now, after the whole computation, so a stopped request ends here
    // without posting.
    if (detail_stop_) return;
    QMetaObject::invokeMethod(
        this,
        [this, ids, r, generation] {
          if (generation != detail_generation_) return;
          QImage image(r.width, r.depth, QImage::Format_RGB32);
          for (int k = 0; k < r.depth; ++k) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(k));
            for (int i = 0; i < r.width; ++i) {
              line[i] = 0xFF000000u | biome_of((*ids)[static_cast<std::size_t>(k) * r.width + i]).color;
            }
          }
          // Ids, area and image change together in one call on the window's thread, so the pointer
          // names what the canvas shows.
          biome_detail_ids_ = *ids;
          biome_detail_area_ = QRect(r.x, r.z, r.width, r.depth);
          canvas_->set_detail(image, r.x, r.z, 1);
        },
        Qt::QueuedConnection);
  });
}

// Starts a finer drawing of the visible part, or removes the detail when the whole picture is fine
// enough. Runs after a finished drawing and when the view has come to rest.
void MapViewWindow::request_detail() {
  if (biome_mode_) {
    request_biome_detail();
    return;
  }
  // At one block per pixel the whole picture holds full detail already. During a drawing the
  // request is dropped, as finish makes a new one.
  if (!source_ || base_scale_ == 1 || drawing()) return;
  const double zoom = canvas_->zoom();
  // One pixel for a block at 1 screen pixel per block and closer, else 2.
  const int scale = zoom >= 1 ? 1 : zoom >= 0.5 ? 2 : 4;
  stop_detail();
  ++detail_generation_;
  // With a base scale of 4, a zoom of 0.6 asks for scale 2 and is drawn, while 0.3 asks for 4 and
  // gains nothing. With a base scale of 2, the same 0.6 only removes the detail.
  if (scale >= base_scale_) {
    canvas_->set_detail(QImage(), 0, 0, 1);
    return;
  }
  // The visible blocks, whole chunks, within the map.
  const QRectF v = canvas_->visible_blocks();
  const MapSource::ChunkArea& e = source_->extent();
  // floor, not a cast alone, so that negative blocks round down: -5 gives chunk start -16, where
  // truncation would give 0.
  auto chunk_floor = [](double b) { return static_cast<int>(std::floor(b / 16)) * 16; };
  const int x0 = std::max(chunk_floor(v.left()), e.cx_min * 16);
  const int z0 = std::max(chunk_floor(v.top()), e.cz_min * 16);
  // Adding 16 takes in the chunk that the edge cuts: a right edge at block 100 gives 96 + 16 =
  // 112.
  const int x1 = std::min(chunk_floor(v.right()) + 16, (e.cx_min + e.width) * 16);
  const int z1 = std::min(chunk_floor(v.bottom()) + 16, (e.cz_min + e.length) * 16);
  if (x1 <= x0 || z1 <= z0 || (x1 - x0) / scale > kMaxDetailSide || (z1 - z0) / scale > kMaxDetailSide) return;
  const BlockArea area{x0, z0, x1 - x0, z1 - z0};
  RenderOptions options;
  options.view = view_of(view_->currentIndex());
  options.y = level_->value();
  options.scale = scale;
  detail_stop_ = false;
  detail_finished_ = false;
  const int generation = detail_generation_;
  // The thread holds its own reference to the source, so the map data stays alive even if the
  // window resets source_ meanwhile.
  detail_worker_ = std::thread([this, source = source_, area, options, generation] {
    // Divides without remainder, since the area consists of whole 16-block chunks and the scale is
    // 1 or 2 here.
    const int w = area.width / options.scale, h = area.length / options.scale;
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(w) * h * 4);
    bool ok = true;
    try {
      render_tile(*source, area, options, pixels->data(), static_cast<std::size_t>(w) * 4, &detail_stop_);
    } catch (const std::exception&) {
      ok = false;
    }
    // A stopped tile may be only partly filled, so it is dropped like a failed one, and the coarse
    // picture stays visible there.
    ok = ok && !detail_stop_;
    detail_finished_ = true;
    if (!ok) return;
    QMetaObject::invokeMethod(
        this,
        [this, pixels, w, h, area, options, generation] {
          if (generation != detail_generation_) return;
          // The image only wraps the shared buffer, which goes away with this call, hence the
          // copy.
          canvas_->set_detail(QImage(pixels->data(), w, h, w * 4, QImage::Format_RGBA8888).copy(), area.x, area.z,
                              options.scale);
        },
        Qt::QueuedConnection);
  });
}

// Paints one band of the drawing under way. The first band replaces the old picture with a
// transparent one of the final size, as paint_rows expects rows of the canvas picture's width.
void MapViewWindow::show_rows(int generation, const QRect& place, int blocks_per_pixel, int first_row, int count,
                              const std::vector<std::uint8_t>& rows) {
  if (generation != draw_generation_) return;  // a band of an earlier drawing
  const QImage& shown = canvas_->picture();
  if (shown.size() != place.size() || shown.format() != QImage::Format_RGBA8888 || !progressive_) {
    QImage blank(place.size(), QImage::Format_RGBA8888);
    blank.fill(Qt::transparent);
    canvas_->set_picture(blank, place.x(), place.y(), blocks_per_pixel);
    progressive_ = true;
  }
  canvas_->paint_rows(first_row, count, rows.data());
}

// Only waits and raises no flag; callers that want the drawing cut short call stop_drawing or set
// the flag first.
void MapViewWindow::join() {
  if (worker_.joinable()) worker_.join();
}

// Asks without waiting. A map drawing that is stopped still reaches finish, so the rows made so
// far stay in place and can be saved.
void MapViewWindow::stop_drawing() {
  if (worker_.joinable()) stop_flag_ = true;
}

void MapViewWindow::show_progress() {
  const std::int64_t total = progress_.chunks_total;
  // The total is 0 until the renderer reports one, and stays 0 for biome maps, so the text set by
  // start() remains until then.
  if (total > 0) {
    progress_label_->setText("Drawing: " + QString::number(progress_.chunks_done.load()) + " of " +
                             QString::number(total) + " chunks");
  }
}

void MapViewWindow::view_changed() {
  level_->setEnabled(view_->currentIndex() == 2);
  redraw();
}

// Names what lies under the pointer from the finest data at hand: single blocks of the biome
// detail, then the 4 x 4 cells, and on a map the probe's reading of the column.
void MapViewWindow::show_pointer(int x, int z) {
  QString text = "x " + QString::number(x) + ", z " + QString::number(z);
  if (biome_mode_ && !biome_detail_ids_.empty() && biome_detail_area_.contains(x, z)) {
    // Row times width plus column: in an area from (100, 200) and 50 wide, block (103, 202) has
    // index 2 x 50 + 3 = 103.
    const std::size_t i = static_cast<std::size_t>(z - biome_detail_area_.y()) * biome_detail_area_.width() +
                          static_cast<std::size_t>(x - biome_detail_area_.x());
    pointer_->setText(text + ": " + QString::fromStdString(biome_of(biome_detail_ids_[i]).name));
    return;
  }
  if (biome_mode_) {
    // The shift rounds down, so a pointer 3 blocks left of the picture gives -1 and fails the
    // range check; a division would give 0 and name the first cell.
    const int i = (x - picture_x_) >> 2, k = (z - picture_z_) >> 2;
    if (i >= 0 && k >= 0 && i < picture_width_ && k < picture_height_ && !biome_ids_.empty()) {
      text +=
          ": " + QString::fromStdString(biome_of(biome_ids_[static_cast<std::size_t>(k) * picture_width_ + i]).name);
    }
    pointer_->setText(text);
    return;
  }
  if (!probe_) return;
  const ColumnFacts f = probe_->at(x, z);
  // Damage is tested first, then a missing chunk, and only then the height, where a negative top_y
  // means a column without blocks.
  if (!f.damage.empty()) {
    text += ": damaged (" + QString::fromStdString(f.damage) + ")";
  } else if (!f.present) {
    text += ": no chunk";
  } else if (f.top_y < 0) {
    text += ": empty column";
  } else {
    text += ": " + QString::fromStdString(f.block_name) + ", height " + QString::number(f.top_y);
  }
  if (!f.biome.empty()) text += ", biome " + QString::fromStdString(f.biome);
  pointer_->setText(text);
}

void MapViewWindow::save_picture() {
  if (rgba_.empty()) return;
  const std::filesystem::path suggested = biome_mode_ ? std::filesystem::path("biomes.png") : folder_ / "map.png";
  const QString file = prompter_.save_file_name(this, "Save picture", QString::fromStdString(suggested.string()),
                                                "PNG pictures (*.png)");
  if (file.isEmpty()) return;
  // Writes the whole picture at its base scale, without the finer detail. The size and rgba_ are
  // set together in finish and so belong to the same drawing.
  const std::string error = write_png(file.toStdString(), picture_width_, picture_height_, rgba_);
  if (!error.empty()) {
    prompter_.error(this, "Cannot write " + file + ": " + QString::fromStdString(error));
  } else {
    progress_label_->setText("Picture written to " + file);
  }
}

}  // namespace ardoven::ui
