// Makes the program's pictures (run by scripts/make-assets.sh):
//   ardoven-assets preview IN.png OUT.png WIDTH HEIGHT   a map seen from above, cropped and scaled
//   ardoven-assets placeholder TEXT OUT.png WIDTH HEIGHT a labelled picture for a type without maps yet
//   ardoven-assets logo FONT.ttf LOGO.png ICON.png       the splash logo and the program's icon
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <iostream>

namespace {

QImage cropped_to(const QImage& in, int width, int height) {
  // Keep the middle of the map at the target's aspect ratio, then scale.
  const double target = static_cast<double>(width) / height;
  int w = in.width(), h = in.height();
  if (static_cast<double>(w) / h > target)
    w = static_cast<int>(h * target);
  else
    h = static_cast<int>(w / target);
  const QImage middle = in.copy((in.width() - w) / 2, (in.height() - h) / 2, w, h);
  return middle.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void draw_block(QPainter& p, QPointF at, double size) {
  // An isometric grass block: the game's own look at a glance.
  const double s = size, h = size * 0.5;
  QPainterPath top, left, right;
  top.moveTo(at.x(), at.y());
  top.lineTo(at.x() + s, at.y() + h);
  top.lineTo(at.x(), at.y() + 2 * h);
  top.lineTo(at.x() - s, at.y() + h);
  top.closeSubpath();
  left.moveTo(at.x() - s, at.y() + h);
  left.lineTo(at.x(), at.y() + 2 * h);
  left.lineTo(at.x(), at.y() + 2 * h + s);
  left.lineTo(at.x() - s, at.y() + h + s);
  left.closeSubpath();
  right.moveTo(at.x() + s, at.y() + h);
  right.lineTo(at.x(), at.y() + 2 * h);
  right.lineTo(at.x(), at.y() + 2 * h + s);
  right.lineTo(at.x() + s, at.y() + h + s);
  right.closeSubpath();
  p.setPen(QPen(QColor(40, 30, 20), 2));
  p.setBrush(QColor(96, 170, 60));
  p.drawPath(top);
  p.setBrush(QColor(134, 96, 67));
  p.drawPath(left);
  p.setBrush(QColor(110, 78, 54));
  p.drawPath(right);
  // The grass hanging over the sides.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 150, 50));
  p.drawRect(QRectF(at.x() - s + 1, at.y() + h + 2, s - 1, s * 0.18));
  p.setBrush(QColor(70, 135, 45));
  p.drawRect(QRectF(at.x() + 1, at.y() + h + 2, s - 2, s * 0.18));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() == 6 && args[1] == "preview") {
    const QImage in(args[2]);
    if (in.isNull()) {
      std::cerr << "cannot read " << args[2].toStdString() << "\n";
      return 1;
    }
    return cropped_to(in.convertToFormat(QImage::Format_RGB32), args[4].toInt(), args[5].toInt()).save(args[3]) ? 0 : 1;
  }
  if (args.size() == 6 && args[1] == "placeholder") {
    QImage out(args[4].toInt(), args[5].toInt(), QImage::Format_RGB32);
    out.fill(QColor(60, 60, 70));
    QPainter p(&out);
    p.setPen(QColor(230, 230, 230));
    QFont f = p.font();
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(out.rect(), Qt::AlignCenter | Qt::TextWordWrap, args[2]);
    return out.save(args[3]) ? 0 : 1;
  }
  if (args.size() == 5 && args[1] == "logo") {
    const int id = QFontDatabase::addApplicationFont(args[2]);
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
    QImage logo(440, 150, QImage::Format_RGB32);
    logo.fill(Qt::white);  // white is cut away by the splash window's shape
    {
      QPainter p(&logo);
      p.setRenderHint(QPainter::Antialiasing, false);
      draw_block(p, {75, 18}, 52);
      QFont f(family);
      f.setPixelSize(58);
      f.setBold(true);
      p.setFont(f);
      p.setPen(QColor(40, 30, 20));
      p.drawText(QRect(140, 20, 300, 80), Qt::AlignLeft | Qt::AlignVCenter, "Ardoven");
      f.setPixelSize(16);
      p.setFont(f);
      p.setPen(QColor(70, 135, 45));
      p.drawText(QRect(144, 96, 276, 30), Qt::AlignLeft | Qt::AlignVCenter, "Minecraft map generator");
    }
    QImage icon(128, 128, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
      QPainter p(&icon);
      p.setRenderHint(QPainter::Antialiasing, true);
      draw_block(p, {64, 6}, 56);
    }
    return logo.save(args[3]) && icon.save(args[4]) ? 0 : 1;
  }
  std::cerr << "usage: ardoven-assets preview IN OUT W H | placeholder TEXT OUT W H | logo FONT LOGO ICON\n";
  return 2;
}
