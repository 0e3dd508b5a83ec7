#pragma once
// The map view's drawing surface: a map picture in block coordinates, zoomed
// with the wheel or +/- (around the pointer, so the block under it stays put)
// from a whole-map fit up to 16 screen pixels per block, panned by dragging
// or with the arrow keys. Reports the block under the pointer.
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace ardoven::ui {

class MapCanvas final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMaxZoom = 16;  // screen pixels per block

  explicit MapCanvas(QWidget* parent = nullptr);

  // The picture, one pixel for `blocks_per_pixel` x `blocks_per_pixel`
  // blocks, its top-left pixel at block (block_x, block_z). Keeps the view
  // when only the picture's content changes (same place and size).
  void set_picture(const QImage& picture, int block_x, int block_z, int blocks_per_pixel);
  const QImage& picture() const { return picture_; }
  // Replaces rows of the picture (RGBA, the picture's width), as a drawing
  // delivers them.
  void paint_rows(int first_row, int count, const std::uint8_t* rgba);
  // A finer picture of part of the map, drawn over the first (big maps are
  // drawn coarse at first and finer where the view is zoomed in). A null
  // image removes it.
  void set_detail(const QImage& picture, int block_x, int block_z, int blocks_per_pixel);
  const QImage& detail() const { return detail_; }
  // The blocks the widget shows.
  QRectF visible_blocks() const;
  // A cross drawn over the picture (the spawn point), in block coordinates.
  void set_marker(std::optional<QPointF> block);
  // A rectangle drawn over the picture (the map's area on a biome map).
  void set_outline(std::optional<QRectF> blocks);

  void fit();
  // Multiplies the zoom, keeping the block under `around` (widget pixels) in
  // place; the zoom stays between the fit and kMaxZoom.
  void zoom_by(double factor, QPointF around);
  void zoom_by(double factor) { zoom_by(factor, QPointF(width() / 2.0, height() / 2.0)); }
  void pan_by(QPointF pixels);
  double zoom() const { return zoom_; }  // screen pixels per block

  QPointF block_at(QPointF widget_pos) const;
  QPointF widget_pos_of(QPointF block) const;

 Q_SIGNALS:
  void hovered(int x, int z);
  void left();
  // The zoom or the place changed.
  void view_moved();

 protected:
  void paintEvent(QPaintEvent*) override;
  void wheelEvent(QWheelEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  double fit_zoom() const;
  void draw(QPainter& painter, const QImage& image, QPointF origin, int blocks_per_pixel);
  void report_hover(QPointF widget_pos);

  QImage picture_;
  QPointF picture_origin_;  // block at the picture's top-left corner
  int blocks_per_pixel_ = 1;
  QImage detail_;
  QPointF detail_origin_;
  int detail_blocks_per_pixel_ = 1;
  std::optional<QPointF> marker_;
  std::optional<QRectF> outline_;
  double zoom_ = 1;
  QPointF view_origin_;  // block at the widget's top-left corner
  bool fitted_ = true;   // follow the window's size until the user zooms or pans
  std::optional<QPointF> drag_from_;
};

}  // namespace ardoven::ui
