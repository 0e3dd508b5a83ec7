/*
 * Keeps a picture in memory that is drawn pixel by pixel, shows it in a window and saves it as a
 * bitmap. set_picture_size starts a blank white picture, set_pixel colours it, and show_preview
 * brings the window up. refresh copies picture_ into the label, which holds a pixmap of its own
 * and does not follow the image by itself. Hiding the window drops the picture, so another drawing
 * has to start with set_picture_size.
 */
#include "ui/preview_window.h"

#include <QBuffer>
#include <QGridLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <cstdint>
#include <span>

#include "format/file_io.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"
#include "worlds/desert/desert_preview.h"

namespace ardoven::ui {

using namespace form;

namespace {
// With the picture at (8, 40), these margins leave 20 pixels to its right and 48 below.
constexpr int kMarginWidth = 28;
constexpr int kMarginHeight = 88;
constexpr int kTop = 40;  // the picture sits below the buttons
constexpr int kSwatch = 14;

QColor colour_of(Colour c) {
  return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

// One row per colour: a swatch (with a grey frame, so that black and white
// show) and its meaning.
QWidget* make_legend(QWidget* parent) {
  // Qt::Tool makes this a window of its own, still deleted with its parent.
  auto* legend = named(new QWidget(parent, Qt::Tool), "Legend");
  legend->setWindowTitle("Map preview legend");
  auto* grid = new QGridLayout(legend);
  auto* layout = new QLabel(kPreviewLayout, legend);
  layout->setWordWrap(true);
  grid->addWidget(layout, 0, 0, 1, 2);
  int row = 1;
  for (const PreviewLegendEntry& entry : kPreviewLegend) {
    QPixmap swatch(kSwatch, kSwatch);
    swatch.fill(colour_of(entry.colour));
    auto* box = new QLabel(legend);
    box->setObjectName("Swatch" + QString::number(row));
    box->setPixmap(swatch);
    box->setStyleSheet("border: 1px solid grey");
    grid->addWidget(box, row, 0);
    grid->addWidget(new QLabel(entry.text, legend), row, 1);
    ++row;
  }
  return legend;
}
}  // namespace

PreviewWindow::PreviewWindow(Prompter& prompter, QWidget* parent) : QWidget(parent, Qt::Window), prompter_(prompter) {
  setObjectName("preview");
  setWindowTitle("Map preview");
  auto* save = button(this, "Button1", "Save to file", 8, 8, 100);
  auto* close = button(this, "Button2", "Close window", 116, 8, 100);
  auto* legend = button(this, "Button3", "Legend", 224, 8, 70);
  legend_ = make_legend(this);
  image_ = named(new QLabel(this), "Image1");
  image_->move(8, kTop);
  connect(save, &QPushButton::clicked, this, &PreviewWindow::save_clicked);
  connect(close, &QPushButton::clicked, this, &PreviewWindow::close_clicked);
  connect(legend, &QPushButton::clicked, this, &PreviewWindow::legend_clicked);
  resize(bounded_size({0, 0}, {0, 0}));
}

// A 1000 by 300 picture gives min(800, 1028) = 800 and min(600, 388) = 388. An empty one gives 28
// by 88, raised to the minimum of 245 by 200.
QSize PreviewWindow::bounded_size(QSize requested, QSize picture) {
  const int max_w = std::min(800, picture.width() + kMarginWidth);
  const int max_h = std::min(600, picture.height() + kMarginHeight);
  const int w = std::max(245, std::min(std::max(requested.width(), picture.width() + kMarginWidth), max_w));
  const int h = std::max(200, std::min(std::max(requested.height(), picture.height() + kMarginHeight), max_h));
  return {w, h};
}

void PreviewWindow::set_picture_size(int width, int height) {
  // Negative sizes count as 0, which makes a null image; set_pixel then ignores what it is given.
  picture_ = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  refresh();
  resize(bounded_size(size(), picture_.size()));
}

void PreviewWindow::set_pixel(int x, int row, std::uint32_t colour) {
  // Pixels outside the picture are dropped, and so are those that arrive after clear_picture, when
  // width and height are 0.
  if (x < 0 || row < 0 || x >= picture_.width() || row >= picture_.height()) return;
  picture_.setPixel(x, row,
                    qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)));
  // While the window is hidden, the copy to the label is skipped; show_preview catches up.
  if (isVisible()) refresh();
}

void PreviewWindow::clear_picture() {
  picture_ = QImage();
  refresh();
}

void PreviewWindow::refresh() {
  image_->setPixmap(QPixmap::fromImage(picture_));
  // No layout manages the label, so its size has to follow the picture by hand.
  image_->resize(picture_.size());
}

void PreviewWindow::show_preview() {
  refresh();
  resize(bounded_size(size(), picture_.size()));
  show();
  raise();
  activateWindow();
}

void PreviewWindow::close_clicked() { hide(); }

void PreviewWindow::legend_clicked() {
  legend_->setVisible(!legend_->isVisible());
  if (legend_->isVisible()) legend_->raise();
}

// Runs for close_clicked and for the window's own close button alike. The legend is a separate
// window, so it has to be hidden here.
void PreviewWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  legend_->hide();
  clear_picture();
}

QString PreviewWindow::save_to(const QString& path) const {
  // Encoded in memory, then written as every file of the program is: to a
  // temporary name, renamed over a regular file or nothing.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "bmp");
  if (!writer.write(picture_)) return writer.errorString();
  // The span points into bytes, which has to live until the write returns.
  const std::span<const std::uint8_t> part(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size()));
  return QString::fromStdString(write_file_atomically(path.toStdString(), {part}));
}

void PreviewWindow::save_clicked() {
  QString path = prompter_.save_file_name(this, "Save preview", "", "Bitmap files (*.bmp)");
  if (path.isEmpty()) return;
  if (!path.endsWith(".bmp", Qt::CaseInsensitive)) path += ".bmp";
  if (const QString error = save_to(path); !error.isEmpty())
    prompter_.error(this, "Cannot save " + path + ": " + error);
}

}  // namespace ardoven::ui
