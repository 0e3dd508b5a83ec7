/*
 * Builds a fixed-size window of static text and one button, all in the constructor; it holds no
 * state to load or store, and OK simply closes the dialog as accepted.
 */
#include "ui/about_box.h"

#include "ui/display_font.h"
#include "ui/form_builder.h"

namespace ardoven::ui {

using namespace form;

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("about");
  setWindowTitle("About");
  setFixedSize(387, 210);
  auto* title = label(this, "Ardoven ", 16, 10, "LabelTitle");
  title->setFont(display_font(26));
  // Comes after setFont(), because adjustSize() fits the label to its text in the font set at that
  // moment.
  title->adjustSize();
  auto* subtitle = label(this, "A terrain generator\nfor the game Minecraft", 16, 58, "LabelSubtitle");
  subtitle->setFont(display_font(12));
  subtitle->adjustSize();
  label(this, "Map generation, world types and windows: the Ardoven developers", 16, 110);
  label(this, "Terrain of the Original Map after the game's own algorithm", 16, 130);
  label(this, "Display font: DejaVu Sans Condensed Bold (DejaVu fonts licence)", 16, 150);
  auto* ok = button(this, "Button1", "OK", 151, 176, 85);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace ardoven::ui
