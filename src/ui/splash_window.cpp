/*
 * Shows a logo as a frameless window cut to the logo's outline and centred on the primary screen.
 * fade_in, wait and fade_out block until done but keep handling events, so other handlers can run
 * inside them.
 */
#include "ui/splash_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QThread>

namespace ardoven::ui {

namespace {
constexpr int kBorder = 50;  // around the picture, outside the shape
constexpr int kFadeMs = 300;
}  // namespace

SplashWindow::SplashWindow(const QPixmap& logo, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("logof");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setEnabled(false);
  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setPixmap(logo);
  picture->setGeometry(kBorder, kBorder, logo.width(), logo.height());
  setFixedSize(logo.width() + 2 * kBorder, logo.height() + 2 * kBorder);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // On a 1920-pixel-wide screen at x = 0, a 400-pixel logo makes a 500-pixel window with its
    // left edge at 960 - 250 = 710.
    move(area.x() + qRound(area.width() / 2.0 - width() / 2.0),
         area.y() + qRound(area.height() / 2.0 - height() / 2.0));
  }
  // The shape is in logo coordinates, so it moves by the same border as the label.
  setMask(shape_of(logo.toImage()).translated(kBorder, kBorder));
}

// Collects runs of non-white pixels per row: white, white, black, black, white adds a rectangle at
// x = 2, 2 wide. Masking with 0xFFFFFF leaves out the fourth byte.
QRegion SplashWindow::shape_of(const QImage& source) {
  const QImage picture = source.convertToFormat(QImage::Format_RGB32);
  QRegion shape;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    int x = 0;
    while (x < picture.width()) {
      while (x < picture.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF) ++x;
      const int start = x;
      while (x < picture.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF) ++x;
      if (x > start) shape += QRect(start, y, x - start, 1);
    }
  }
  return shape;
}

void SplashWindow::fade(double from, double to) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kFadeMs) {
    // Opacity follows the clock, not the number of steps: 150 ms into a fade from 0 to 1 gives
    // 0.5.
    setWindowOpacity(from + (to - from) * static_cast<double>(t.elapsed()) / kFadeMs);
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
  // The loop can end short of the target, so the final value is set here.
  setWindowOpacity(to);
}

void SplashWindow::fade_in() {
  // Set before show, so the window does not flash up opaque.
  setWindowOpacity(0.0);
  show();
  repaint();
  fade(0.0, 1.0);
}

void SplashWindow::fade_out() {
  fade(1.0, 0.0);
  hide();
}

void SplashWindow::wait(int milliseconds) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < milliseconds && !QCoreApplication::closingDown()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(15);
  }
}

}  // namespace ardoven::ui
