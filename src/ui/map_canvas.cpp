/*
 * Shows a picture of a block map in a widget, with a second detail picture, an outline and a cross
 * drawn over it, and lets the user pan and zoom. The view is two values: view_origin_, the block
 * at the widget's top left corner, and zoom_, in widget pixels per block. block_at and
 * widget_pos_of convert between the two spaces, and painting, mouse input and zooming go through
 * them. While fitted_ is set, a resize fits the picture again; a pan or zoom clears it.
 */
#include "ui/map_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ardoven::ui {

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("MapCanvas");
  // Without tracking, move events arrive only while a button is held, and hovering would report
  // nothing.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 200);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(40, 40, 44));
  setPalette(p);
}

void MapCanvas::set_picture(const QImage& picture, int block_x, int block_z, int blocks_per_pixel) {
  // Compared before the members are overwritten. A 512 x 512 picture at 4 blocks per pixel and a
  // 1024 x 1024 one at 2 both cover 2048 blocks, so with the same origin a panned or zoomed view
  // stays put.
  const bool same_place = picture.size() * blocks_per_pixel == picture_.size() * blocks_per_pixel_ &&
                          QPointF(block_x, block_z) == picture_origin_;
  picture_ = picture;
  picture_origin_ = QPointF(block_x, block_z);
  blocks_per_pixel_ = std::max(1, blocks_per_pixel);
  if (!same_place || fitted_) fit();
  update();
}

// Overwrites whole rows in place. The source must hold count tightly packed rows of the picture's
// width, 4 bytes a pixel; a range reaching outside the picture is dropped whole, not clipped.
void MapCanvas::paint_rows(int first_row, int count, const std::uint8_t* rgba) {
  if (picture_.format() != QImage::Format_RGBA8888 || first_row < 0 || first_row + count > picture_.height()) return;
  const std::size_t row_bytes = static_cast<std::size_t>(picture_.width()) * 4;
  for (int r = 0; r < count; ++r) {
    std::memcpy(picture_.scanLine(first_row + r), rgba + row_bytes * static_cast<std::size_t>(r), row_bytes);
  }
  update();
}

void MapCanvas::set_detail(const QImage& picture, int block_x, int block_z, int blocks_per_pixel) {
  detail_ = picture;
  detail_origin_ = QPointF(block_x, block_z);
  detail_blocks_per_pixel_ = std::max(1, blocks_per_pixel);
  update();
}

QRectF MapCanvas::visible_blocks() const { return QRectF(view_origin_, QSizeF(width() / zoom_, height() / zoom_)); }

void MapCanvas::set_marker(std::optional<QPointF> block) {
  marker_ = block;
  update();
}

void MapCanvas::set_outline(std::optional<QRectF> blocks) {
  outline_ = blocks;
  update();
}

double MapCanvas::fit_zoom() const {
  if (picture_.isNull() || width() <= 0 || height() <= 0) return 1;
  const double w = static_cast<double>(picture_.width()) * blocks_per_pixel_;
  const double h = static_cast<double>(picture_.height()) * blocks_per_pixel_;
  return std::min(width() / w, height() / h);
}

// For 1600 x 800 blocks in an 800 x 600 widget the zoom is min(0.5, 0.75) = 0.5, and the origin
// lies 0 blocks across and 400 - 600 = -200 down from the picture's corner, leaving equal margins
// above and below.
void MapCanvas::fit() {
  zoom_ = fit_zoom();
  const double w = static_cast<double>(picture_.width()) * blocks_per_pixel_;
  const double h = static_cast<double>(picture_.height()) * blocks_per_pixel_;
  // Centred.
  view_origin_ = picture_origin_ + QPointF(w / 2 - width() / (2 * zoom_), h / 2 - height() / (2 * zoom_));
  fitted_ = true;
  update();
  Q_EMIT view_moved();
}

void MapCanvas::zoom_by(double factor, QPointF around) {
  const QPointF block = block_at(around);
  // A small picture may fit at more than kMaxZoom; std::clamp needs its lower bound no greater
  // than the upper.
  const double lowest = std::min(fit_zoom(), kMaxZoom);
  zoom_ = std::clamp(zoom_ * factor, lowest, kMaxZoom);
  // Keeps the block under the given point in place. With origin 0, zoom 2 and a point at 100, the
  // block is 50; at zoom 2.5 the origin becomes 50 - 40 = 10.
  view_origin_ = block - around / zoom_;
  fitted_ = false;
  update();
  Q_EMIT view_moved();
}

void MapCanvas::pan_by(QPointF pixels) {
  // Subtracted, so the picture follows the pointer: moving right uncovers blocks further left.
  view_origin_ -= pixels / zoom_;
  fitted_ = false;
  update();
  Q_EMIT view_moved();
}

QPointF MapCanvas::block_at(QPointF widget_pos) const { return view_origin_ + widget_pos / zoom_; }

QPointF MapCanvas::widget_pos_of(QPointF block) const { return (block - view_origin_) * zoom_; }

void MapCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) return;
  draw(painter, picture_, picture_origin_, blocks_per_pixel_);
  if (!detail_.isNull()) draw(painter, detail_, detail_origin_, detail_blocks_per_pixel_);
  painter.setRenderHint(QPainter::Antialiasing);
  if (outline_) {
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(widget_pos_of(outline_->topLeft()), widget_pos_of(outline_->bottomRight())));
  }
  if (marker_) {
    // Half a block is added to reach the middle of the marked block.
    const QPointF c = widget_pos_of(*marker_ + QPointF(0.5, 0.5));
    const double r = std::max(6.0, zoom_);
    // The wider black strokes go first and remain as an edge around the red ones.
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(c - QPointF(r, r), c + QPointF(r, r));
    painter.drawLine(c - QPointF(r, -r), c + QPointF(r, -r));
    painter.setPen(QPen(QColor(230, 30, 30), 2));
    painter.drawLine(c - QPointF(r, r), c + QPointF(r, r));
    painter.drawLine(c - QPointF(r, -r), c + QPointF(r, -r));
  }
}

void MapCanvas::draw(QPainter& painter, const QImage& image, QPointF origin, int blocks_per_pixel) {
  const QPointF top_left = widget_pos_of(origin);
  const QSizeF size(image.width() * blocks_per_pixel * zoom_, image.height() * blocks_per_pixel * zoom_);
  // Blocks stay sharp squares when zoomed in; a reduced picture is smoothed.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ * blocks_per_pixel < 1);
  painter.drawImage(QRectF(top_left, size), image);
}

void MapCanvas::wheelEvent(QWheelEvent* e) {
  // One usual wheel notch is 120; finer wheels give fractions, and the power makes two half steps
  // equal one full step.
  const double steps = e->angleDelta().y() / 120.0;
  if (steps != 0) zoom_by(std::pow(1.25, steps), e->position());
  e->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) drag_from_ = e->position();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* e) {
  if (drag_from_) {
    pan_by(e->position() - *drag_from_);
    // Moving the start along makes each event pan only by the distance since the last one.
    drag_from_ = e->position();
  }
  report_hover(e->position());
}

void MapCanvas::mouseReleaseEvent(QMouseEvent*) { drag_from_.reset(); }

void MapCanvas::keyPressEvent(QKeyEvent* e) {
  const double step = std::max(width(), height()) / 8.0;
  switch (e->key()) {
    case Qt::Key_Left:
      pan_by({step, 0});
      break;
    case Qt::Key_Right:
      pan_by({-step, 0});
      break;
    case Qt::Key_Up:
      pan_by({0, step});
      break;
    case Qt::Key_Down:
      pan_by({0, -step});
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoom_by(1.25);
      break;
    case Qt::Key_Minus:
      zoom_by(0.8);
      break;
    default:
      QWidget::keyPressEvent(e);
      // Skips the accept below, so a key not handled here can pass on to the parent widget.
      return;
  }
  e->accept();
}

void MapCanvas::leaveEvent(QEvent*) { Q_EMIT left(); }

void MapCanvas::resizeEvent(QResizeEvent*) {
  if (fitted_) fit();
}

void MapCanvas::report_hover(QPointF widget_pos) {
  const QPointF b = block_at(widget_pos);
  // A plain cast rounds towards zero and would put -0.5 in block 0 instead of block -1.
  Q_EMIT hovered(static_cast<int>(std::floor(b.x())), static_cast<int>(std::floor(b.y())));
}

}  // namespace ardoven::ui
