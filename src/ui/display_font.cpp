#include "ui/display_font.h"

#include <zlib.h>

#include <QFile>
#include <QFontDatabase>

namespace ardoven::ui {

namespace {
// The face name the windows ask for; the loaded font answers to it.
constexpr const char* kDisplayFace = "KQLWDX-Credits";
constexpr qsizetype kMaxFontBytes = 16 * 1024 * 1024;
}  // namespace

QByteArray inflate_zlib(const QByteArray& compressed) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  QByteArray out;
  char buffer[64 * 1024];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.append(buffer, static_cast<qsizetype>(sizeof buffer - z.avail_out));
    if (out.size() > kMaxFontBytes) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : QByteArray();
}

QString load_display_font() {
  QFile file(":/font/display.ttf.z");
  if (!file.open(QIODevice::ReadOnly)) return "the font is not in the program's resources";
  const QByteArray font = inflate_zlib(file.readAll());
  if (font.isEmpty()) return "the font resource is damaged";
  const int id = QFontDatabase::addApplicationFontFromData(font);
  if (id < 0) return "the font could not be loaded";
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) return "the font has no family name";
  // The font database belongs to the process: the substitution lets every
  // window ask for the face by the program's own name.
  QFont::removeSubstitutions(kDisplayFace);
  QFont::insertSubstitution(kDisplayFace, families.front());
  return {};
}

QString display_family() {
  return QFont::substitute(kDisplayFace) == kDisplayFace ? QString() : QFont::substitute(kDisplayFace);
}

QFont display_font(int pixel_size, bool bold) {
  QFont f(kDisplayFace);
  // The embedded face is the condensed cut of its family.
  f.setStretch(QFont::SemiCondensed);
  f.setPixelSize(pixel_size);
  f.setBold(bold);
  return f;
}

}  // namespace ardoven::ui
