#pragma once
// "Map preview": the picture a desert job draws while it works, with "Save
// to file" (a Windows bitmap) and "Close window".
#include <QImage>
#include <QWidget>

class QLabel;

namespace ardoven::ui {

class Prompter;

class PreviewWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewWindow(Prompter& prompter, QWidget* parent = nullptr);

  void set_picture_size(int width, int height);
  // colour is the platform's red-green-blue value: red in the low byte.
  void set_pixel(int x, int row, std::uint32_t colour);
  void clear_picture();
  void show_preview();
  void close_clicked();
  // Writes the picture as a bitmap file; "" or the reason it failed.
  QString save_to(const QString& path) const;
  const QImage& picture() const { return picture_; }
  // The window size for a requested size, bounded by the picture.
  static QSize bounded_size(QSize requested, QSize picture);
  // "Legend": what the picture's colours mean, in a small window of its own
  // (the preview window keeps the size its picture gives it).
  QWidget* legend() const { return legend_; }
  void legend_clicked();

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void save_clicked();
  void refresh();
  Prompter& prompter_;
  QImage picture_;
  QLabel* image_;
  QWidget* legend_;
};

}  // namespace ardoven::ui
