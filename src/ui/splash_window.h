#pragma once
// The splash window of the program's start: the logo, shaped by its picture
// (pure white pixels are not part of the window), fading in and out.
#include <QWidget>

namespace ardoven::ui {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(const QPixmap& logo, QWidget* parent = nullptr);
  // Fades in over 300 ms, then returns.
  void fade_in();
  // Fades out over 300 ms, then hides.
  void fade_out();
  // Waits, still handling window messages; returns early when the
  // application is being closed.
  static void wait(int milliseconds);
  // The shape of a picture: its pixels that are not pure white.
  static QRegion shape_of(const QImage& picture);

 private:
  void fade(double from, double to);
};

}  // namespace ardoven::ui
