/*
 * Edits the border settings, showing one panel of options for each kind of border except the
 * normal one. load() fills the controls and then runs the handlers that show, grey or clear
 * dependent ones; ok_clicked() gathers everything into a copy and passes it to the shared border
 * check. The dialog holds the whole settings by reference, because choosing a border kind can also
 * change the biospheres options, and it does so at once rather than at OK.
 */
#include "ui/border_dialog.h"

#include <QApplication>

#include "settings/block_names.h"
#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

namespace {
std::uint8_t flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }
}  // namespace

BorderDialog::BorderDialog(AllSettings& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter) {
  setObjectName("Border");
  setWindowTitle("Border settings");
  setFixedSize(620, 400);
  label(this, "Border type:", 10, 10);
  kind_ = combo(this, "ComboBox1", {"Normal transition", "Wall", "Void", "Castle Wall"}, 10, 32, 200);
  auto* preview = group(this, "Border type preview", 10, 64, 200, 180);
  preview_ = named(new QLabel(preview), "Image1");
  preview_->setGeometry(10, 20, 180, 150);

  // The three panels share the same top left corner, so only one may be visible at a time;
  // kind_changed() sees to that.
  wall_ = named(group(this, "Wall settings", 220, 10, 392, 150), "GroupWall");
  label(wall_, "Material:", 10, 22);
  wall_block_ = combo(wall_, "ComboBox2", items_of(kWallMaterials), 200, 22, 180);
  label(wall_, "Thickness:", 10, 52);
  thickness_ = edit(wall_, "Edit1", "1", 200, 52, 80);
  wall_void_ = check(wall_, "CheckBox1", "Void behind the wall", 10, 84);
  wall_void_label_ = label(wall_, "Width of the void in chunks:", 10, 110, "LabelWallVoid");
  wall_void_width_ = edit(wall_, "Edit2", "10", 200, 110, 80);

  void_ = named(group(this, "Void settings", 220, 10, 392, 60), "GroupVoid");
  label(void_, "Width in chunks:", 10, 22);
  void_width_ = edit(void_, "Edit3", "10", 200, 22, 80);

  castle_ = named(group(this, "Castle wall settings", 220, 10, 392, 330), "GroupCastle");
  towers_ = check(castle_, "CheckBox2", "Generate towers", 10, 22);
  label(castle_, "Towers type:", 30, 46);
  tower_type_ = combo(castle_, "ComboBox3", {"Square"}, 200, 46, 180);
  rails_ = check(castle_, "CheckBox3", "Rails around the map", 30, 76);
  interior_ = check(castle_, "CheckBox4", "Generate interior", 10, 104);
  loopholes_ = check(castle_, "CheckBox5", "Generate loopholes", 30, 130);
  loophole_label_ = label(castle_, "Loopholes type:", 50, 156, "LabelLoopholes");
  loophole_type_ = combo(castle_, "ComboBox4", {"Line", "Cross", "Square"}, 200, 156, 180);
  gates_ = check(castle_, "CheckBox6", "Generate gates", 10, 190);
  // The user cannot click this box. Its tick comes from the settings in load(), goes back through
  // ok_clicked(), and still decides whether the gate type list is enabled.
  gates_->setEnabled(false);
  label(castle_, "Gates type:", 30, 216);
  gate_type_ = combo(castle_, "ComboBox5", {"Bars gate", "Razdvizhnie", "Doors"}, 200, 216, 180);
  castle_void_ = check(castle_, "CheckBox7", "Generate void behind a wall", 10, 250);
  castle_void_label_ = label(castle_, "Width of the void in chunks:", 30, 276, "LabelCastleVoid");
  castle_void_width_ = edit(castle_, "Edit4", "10", 200, 276, 80);

  auto* ok = button(this, "Button1", "OK", 436, 364, 85);
  auto* cancel = button(this, "Button2", "Cancel", 527, 364, 85);
  for (QLineEdit* e : {thickness_, wall_void_width_, void_width_, castle_void_width_})
    FieldRules::install(e, digit_key);

  // Only this connection is held back during load(), because kind_changed() can show a notice and
  // write to the settings. The others only touch controls, and load() runs them again at its end.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) kind_changed();
  });
  connect(wall_void_, &QCheckBox::toggled, this, [this](bool on) {
    wall_void_label_->setEnabled(on);
    wall_void_width_->setEnabled(on);
  });
  connect(towers_, &QCheckBox::toggled, this, &BorderDialog::towers_changed);
  connect(interior_, &QCheckBox::toggled, this, &BorderDialog::interior_changed);
  connect(loopholes_, &QCheckBox::toggled, this, &BorderDialog::loopholes_changed);
  connect(gates_, &QCheckBox::toggled, gate_type_, &QWidget::setEnabled);
  connect(castle_void_, &QCheckBox::toggled, this, [this](bool on) {
    castle_void_label_->setEnabled(on);
    castle_void_width_->setEnabled(on);
  });
  connect(ok, &QPushButton::clicked, this, &BorderDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The state before load(): the picture of the normal border and no panel, matching the first
  // entry of the list.
  preview_->setPixmap(kind_preview(0));
  wall_->hide();
  void_->hide();
  castle_->hide();
}

// Gives the picture for a border kind, or a plain 180 by 150 area in the window colour when the
// kind is out of range, such as -1 for no selection, or the picture cannot be loaded.
QPixmap BorderDialog::kind_preview(int kind) {
  static const char* const kPictures[] = {":/borders/normal.png", ":/borders/wall.png", ":/borders/void.png",
                                          ":/borders/castle.png"};
  QPixmap picture(180, 150);
  picture.fill(QApplication::palette().color(QPalette::Window));
  if (kind >= 0 && kind < 4) {
    QPixmap loaded(kPictures[kind]);
    // Keeping the aspect ratio can leave one side shorter: a picture of 360 by 200 becomes 180 by
    // 100.
    if (!loaded.isNull()) picture = loaded.scaled(180, 150, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return picture;
}

void BorderDialog::load() {
  const BorderSettings& b = settings_.border;
  loading_ = true;
  // A stored number beyond the list shows the first entry, here and for the tower, loophole and
  // gate types: a border kind of 7 shows as 0.
  kind_->setCurrentIndex(b.border_kind <= 3 ? b.border_kind : 0);
  thickness_->setText(QString::number(b.wall_thickness));
  wall_void_->setChecked(b.wall_void != 0);
  wall_void_width_->setText(QString::number(b.wall_void_width));
  void_width_->setText(QString::number(b.void_width));
  towers_->setChecked(b.towers != 0);
  tower_type_->setCurrentIndex(b.tower_type < 1 ? b.tower_type : 0);
  rails_->setChecked(b.rails != 0);
  interior_->setChecked(b.interior != 0);
  loopholes_->setChecked(b.loopholes != 0);
  loophole_type_->setCurrentIndex(b.loophole_type < 3 ? b.loophole_type : 0);
  gates_->setChecked(b.gates != 0);
  gate_type_->setCurrentIndex(b.gate_type < 3 ? b.gate_type : 0);
  castle_void_->setChecked(b.castle_void != 0);
  castle_void_width_->setText(QString::number(b.castle_void_width));
  loading_ = false;
  // Emitted by hand because setChecked() signals only a change. If the box was already off and the
  // record says off, the width field would otherwise stay enabled.
  Q_EMIT wall_void_->toggled(wall_void_->isChecked());
  towers_changed();
  loopholes_changed();
  // Runs after the loophole box has its tick, since it enables or greys that box and then settles
  // the loophole type from both states.
  interior_changed();
  Q_EMIT gates_->toggled(gates_->isChecked());
  Q_EMIT castle_void_->toggled(castle_void_->isChecked());
  // Called directly, as the list's own signal was ignored above. It can show the underwater notice
  // as soon as the dialog is loaded.
  kind_changed();
  // A block the list does not hold shows the first entry, "Stone".
  const int i = wall_block_->findText(QString::fromUtf8(std::string(block_name_of_id(b.wall_block)).c_str()));
  wall_block_->setCurrentIndex(i >= 0 ? i : 0);
}

// Shows the panel and picture of the chosen kind, then tries that kind on a copy of the settings
// to learn whether it clashes with the biospheres options.
void BorderDialog::kind_changed() {
  const int kind = kind_->currentIndex();
  wall_->setVisible(kind == 1);
  void_->setVisible(kind == 2);
  castle_->setVisible(kind == 3);
  preview_->setPixmap(kind_preview(kind));
  if (kind == 0) return;
  // The BioSpheres underwater option needs the normal transition: the shared
  // border check turns it off and words the notice.
  AllSettings probe = settings_;
  probe.border.border_kind = static_cast<std::uint8_t>(kind);
  // The number texts come from the stored border, not from the fields, so half-typed entries play
  // no part in this trial.
  const CheckMessages messages = check_border_input(border_input_of(settings_.border), probe.border, probe);
  for (const CheckMessage& m : messages) {
    // Errors are passed over here; ok_clicked() reports them for the values really entered.
    if (m.kind != CheckKind::Notice) continue;
    // Only these two results of the trial are kept. The border itself stays as stored, so the new
    // kind is not yet saved.
    settings_.biospheres.underwater = probe.biospheres.underwater;
    settings_.biospheres.skyholes = probe.biospheres.skyholes;
    prompter_.notice(this, box_text(m.text));
  }
}

void BorderDialog::towers_changed() {
  const bool on = towers_->isChecked();
  tower_type_->setEnabled(on);
  // Rails need towers, so the tick is removed and not only greyed. Turning towers on again does
  // not bring it back.
  if (!on) rails_->setChecked(false);
  rails_->setEnabled(on);
}

void BorderDialog::interior_changed() {
  const bool on = interior_->isChecked();
  // Must come before loopholes_changed(), which asks whether this box is enabled. The tick itself
  // survives while the interior is off.
  loopholes_->setEnabled(on);
  if (on) {
    loopholes_changed();
  } else {
    loophole_type_->setEnabled(false);
    loophole_label_->setEnabled(false);
  }
}

void BorderDialog::loopholes_changed() {
  // A box that is ticked but greyed counts as off, so the type list stays greyed while there is no
  // interior.
  const bool on = loopholes_->isChecked() && loopholes_->isEnabled();
  loophole_type_->setEnabled(on);
  loophole_label_->setEnabled(on);
}

void BorderDialog::ok_clicked() {
  // The thickness and the three void widths go to the check as typed text; the other choices go in
  // the copy.
  BorderInput in;
  in.wall_thickness = thickness_->text().toStdString();
  in.void_width = void_width_->text().toStdString();
  in.wall_void_width = wall_void_width_->text().toStdString();
  in.castle_void_width = castle_void_width_->text().toStdString();
  BorderSettings chosen = settings_.border;
  chosen.border_kind = static_cast<std::uint8_t>(kind_->currentIndex());
  chosen.wall_block = block_id_of_name(wall_block_->currentText().toStdString());
  chosen.wall_void = flag(wall_void_);
  chosen.towers = flag(towers_);
  chosen.tower_type = static_cast<std::uint8_t>(tower_type_->currentIndex());
  chosen.rails = flag(rails_);
  chosen.interior = flag(interior_);
  chosen.loopholes = flag(loopholes_);
  chosen.loophole_type = static_cast<std::uint8_t>(loophole_type_->currentIndex());
  chosen.gates = flag(gates_);
  chosen.gate_type = static_cast<std::uint8_t>(gate_type_->currentIndex());
  chosen.castle_void = flag(castle_void_);
  // The check is handed settings_ itself here, where kind_changed() gives it a throwaway copy.
  // This method assigns nothing to settings_ on its own.
  const CheckMessages messages = check_border_input(in, chosen, settings_);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  for (const CheckMessage& m : messages) prompter_.notice(this, box_text(m.text));
  accept();
}

}  // namespace ardoven::ui
