#pragma once
// The program's display font: a TrueType font kept zlib-compressed in the
// program's resources and loaded for this program alone.
#include <QFont>
#include <QString>

namespace ardoven::ui {

// Decompresses and registers the font under the program's face name
// "KQLWDX-Credits". Returns "" or why it failed; the program then runs with
// a substitute font.
QString load_display_font();
// The family the face name stands for, or "" before load_display_font()
// succeeded.
QString display_family();
// The display font at a pixel size (a substitute when it is not loaded).
QFont display_font(int pixel_size, bool bold = true);
// A zlib stream (RFC 1950) inflated; empty on a damaged stream.
QByteArray inflate_zlib(const QByteArray& compressed);

}  // namespace ardoven::ui
