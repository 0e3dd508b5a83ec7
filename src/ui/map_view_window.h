#pragma once
// The map view: a map folder drawn by the library's renderer on a worker
// thread (top, height or cave view), zoomed and panned in a MapCanvas, with
// what "info" says about the map beside it, its damage listed, the spawn
// marked and the block under the pointer named. It also shows the biomes of
// the game's terrain for a seed before a map is made.
#include <QImage>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "render/map_render.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace ardoven {
class ColumnProbe;
}

namespace ardoven::ui {

class MapCanvas;
class Prompter;

class MapViewWindow final : public QWidget {
  Q_OBJECT

 public:
  // The largest picture side the first drawing of a map makes; bigger maps
  // are drawn at 2 or 4 blocks per pixel.
  static constexpr int kMaxPictureSide = 4096;
  // The largest side of the finer picture drawn where the view is zoomed in.
  static constexpr int kMaxDetailSide = 4096;

  explicit MapViewWindow(Prompter& prompter, QWidget* parent = nullptr);
  ~MapViewWindow() override;

  // Shows the map in `path` (its folder, or its level.dat): the facts at
  // once, the picture as soon as it is drawn. False (and the reason in the
  // window) when the path is no map.
  bool open_map(const std::filesystem::path& path);
  // Shows the biomes of the game's terrain for `seed` over the map's area
  // (blocks) and a margin around it, the area outlined.
  void show_biomes(std::int64_t seed, const QRect& map_blocks);

  const std::filesystem::path& map_folder() const { return folder_; }
  bool drawing() const { return worker_.joinable() && !finished_; }
  MapCanvas* canvas() const { return canvas_; }
  void stop_drawing();
  // Whether a finer picture of the view is being drawn.
  bool drawing_detail() const { return detail_worker_.joinable() && !detail_finished_; }
  // For tests: a smaller limit makes small maps take the big maps' path.
  void set_max_picture_side(int pixels) { max_picture_side_ = pixels; }

 Q_SIGNALS:
  // A picture (complete, stopped or empty) is in place.
  void drawn();

 private:
  struct Drawn;

  void build();
  void redraw();
  void start(std::function<std::shared_ptr<Drawn>()> work);
  void finish(const std::shared_ptr<Drawn>& d, int generation);
  void show_rows(int generation, const QRect& place, int blocks_per_pixel, int first_row, int count,
                 const std::vector<std::uint8_t>& rows);
  void join();
  void show_progress();
  void show_pointer(int x, int z);
  void save_picture();
  void view_changed();
  int scale_for_map() const;
  void request_detail();
  void request_biome_detail();
  void stop_detail();

  Prompter& prompter_;
  std::filesystem::path folder_;
  bool biome_mode_ = false;
  std::unique_ptr<ColumnProbe> probe_;

  MapCanvas* canvas_;
  QComboBox* view_;
  QSpinBox* level_;
  QPushButton* zoom_in_;
  QPushButton* zoom_out_;
  QPushButton* fit_;
  QPushButton* save_;
  QPushButton* stop_;
  QPlainTextEdit* info_;
  QPlainTextEdit* damage_;
  QListWidget* legend_;
  QLabel* pointer_;
  QLabel* progress_label_;
  QTimer* progress_timer_;

  int max_picture_side_ = kMaxPictureSide;
  int base_scale_ = 1;                       // blocks per pixel of the whole picture
  std::shared_ptr<const MapSource> source_;  // the map's region files, for finer pictures
  QTimer* detail_timer_;
  std::thread detail_worker_;
  std::atomic<bool> detail_stop_{false};
  std::atomic<bool> detail_finished_{true};
  int detail_generation_ = 0;

  int draw_generation_ = 0;   // bands of earlier drawings are dropped
  bool progressive_ = false;  // the canvas shows the rows of the drawing under way

  std::thread worker_;
  std::atomic<bool> stop_flag_{false};
  std::atomic<bool> finished_{true};
  RenderProgress progress_;
  std::vector<std::uint8_t> rgba_;  // the picture shown, for "Save picture..."
  int picture_width_ = 0, picture_height_ = 0;
  int picture_x_ = 0, picture_z_ = 0;  // the picture's top-left block
  std::vector<int> biome_ids_;         // biome maps: the id of each pixel
  std::int64_t biome_seed_ = 0;
  std::vector<int> biome_detail_ids_;  // a block each, where the biome map is zoomed in
  QRect biome_detail_area_;
};

}  // namespace ardoven::ui
