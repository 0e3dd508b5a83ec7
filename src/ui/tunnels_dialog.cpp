/*
 * Builds the tunnel settings form and carries values between its widgets and a record owned by the
 * caller. The constructor only lays out and connects the widgets; load() then fills them from the
 * record and brings the enabled states into line. OK gathers the fields, has them checked against
 * a copy and replaces the record only if there is no error, while Cancel leaves it as it was.
 * While round tunnels are ticked, the vertical radii follow the horizontal ones.
 */
#include "ui/tunnels_dialog.h"

#include <QListWidget>

#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

// Keeps references to the record and the prompter, so both must outlive the dialog.
TunnelsDialog::TunnelsDialog(TunnelsSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("tunnels");
  setWindowTitle("Golden tunnels settings");
  setFixedSize(620, 380);
  auto* tunnels = group(this, "Tunnel settings", 8, 8, 296, 190);
  round_ = check(tunnels, "CheckBox1", "Round tunnels", 10, 22);
  label(tunnels, "min", 150, 44);
  label(tunnels, "max", 220, 44);
  label(tunnels, "Horizontal radius:", 10, 66);
  min_h_ = edit(tunnels, "Edit1", "", 150, 66, 60);
  max_h_ = edit(tunnels, "Edit3", "", 220, 66, 60);
  vertical_label_ = label(tunnels, "Vertical radius:", 10, 94, "LabelVertical");
  min_v_ = edit(tunnels, "Edit2", "", 150, 94, 60);
  max_v_ = edit(tunnels, "Edit4", "", 220, 94, 60);
  percent_label_ = label(tunnels, "Percent of round tunnels:", 10, 122, "LabelPercent");
  percent_ = edit(tunnels, "Edit5", "", 220, 122, 60);
  label(tunnels, "Tunnel density (%): ", 10, 150);
  density_ = edit(tunnels, "Edit7", "", 220, 150, 60);

  auto* lighting = group(this, "Lightning settings", 312, 8, 300, 326);
  lights_ = check(lighting, "CheckBox6", "Generate light sourses", 10, 22);
  light_density_label_ = label(lighting, "Lightsource density (%):", 10, 46, "LabelLightDensity");
  light_density_ = edit(lighting, "Edit6", "", 220, 46, 60);
  auto* blocks_label = label(lighting, "Light blocks:", 10, 74);
  // The row order must match kLightBlockIds: load() and ok_clicked() pair row i with entry i of
  // that table.
  light_blocks_ = named(new QListWidget(lighting), "ListBox1");
  light_blocks_->setGeometry(10, 96, 270, 110);
  light_blocks_->addItems(
      {"Glowstone", "Lava", "Jack-O-Lantern", "Fire (with Netherrack)", "Torch", "Glowing redstone ore"});
  light_blocks_->setSelectionMode(QAbstractItemView::MultiSelection);
  light_blocks_->item(0)->setSelected(true);
  auto* placement_label = label(lighting, "Lightsource placement type:", 10, 212);
  // The index in this list is what gets stored as light_placement, 0 for "Original" up to 3 for
  // "Floating", so reordering the entries would change the meaning of stored settings.
  placement_ =
      combo(lighting, "ComboBox1", {"Original", "Inside Walls", "Inside Walls with glass", "Floating"}, 10, 234, 270);
  // These three settings are not the user's to change here.
  for (QWidget* w : std::initializer_list<QWidget*>{blocks_label, light_blocks_, placement_label, placement_}) {
    // Disabled widgets still hold what load() put in them, and ok_clicked() reads them back, so
    // the placement and the listed light blocks survive an OK.
    w->setEnabled(false);
  }
  skyholes_ = check(lighting, "CheckBox2", "Generate holes for sunlight (skyholes)", 10, 266);
  skyhole_density_label_ = label(lighting, "Skyholes density (%):", 10, 292, "LabelSkyholeDensity");
  skyhole_density_ = edit(lighting, "Edit8", "", 220, 292, 60);

  auto* other = group(this, "Other settings", 8, 204, 296, 130);
  hubs_ = check(other, "CheckBox3", "Generate HUBs", 10, 22);
  hubs_->setEnabled(false);
  separate_ = check(other, "CheckBox4", "Generate seperate tunnel systems", 10, 48);
  flooded_ = check(other, "CheckBox5", "Generate flooded tunnels", 10, 74);
  grass_ = check(other, "CheckBox7", "Generate tall grass", 10, 100);
  auto* ok = button(this, "Button1", "OK", 436, 344, 85);
  auto* cancel = button(this, "Button2", "Cancel", 527, 344, 85);

  // This only filters keys. Whether the numbers make sense is decided by check_tunnels_input()
  // when OK is pressed.
  for (QLineEdit* e : {min_h_, min_v_, max_h_, max_v_, percent_, light_density_, density_, skyhole_density_}) {
    FieldRules::install(e, digit_key);
  }
  connect(round_, &QCheckBox::toggled, this, &TunnelsDialog::round_changed);
  // The vertical fields are disabled while tunnels are round, but setText() still works on them,
  // so they keep in step with each edit of the horizontal ones.
  connect(min_h_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (round_->isChecked()) min_v_->setText(t);
  });
  connect(max_h_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (round_->isChecked()) max_v_->setText(t);
  });
  connect(lights_, &QCheckBox::toggled, this, [this](bool on) {
    light_density_label_->setEnabled(on);
    light_density_->setEnabled(on);
  });
  connect(skyholes_, &QCheckBox::toggled, this, [this](bool on) {
    skyhole_density_label_->setEnabled(on);
    skyhole_density_->setEnabled(on);
  });
  connect(ok, &QPushButton::clicked, this, &TunnelsDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Ticking the box overwrites the vertical radii, and unticking does not bring them back. With
// horizontal 3 to 5 and vertical 2 to 4, ticking makes the vertical fields 3 and 5, and they stay
// so after unticking.
void TunnelsDialog::round_changed() {
  const bool round = round_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{vertical_label_, percent_label_, min_v_, max_v_, percent_}) {
    w->setEnabled(!round);
  }
  if (round) {
    min_v_->setText(min_h_->text());
    max_v_->setText(max_h_->text());
  }
}

// Must run before the dialog is shown, as the constructor leaves the number fields empty. The
// vertical radii are set after the horizontal ones, so that the mirroring does not replace them
// when tunnels are not round.
void TunnelsDialog::load() {
  const TunnelsSettings& t = record_;
  round_->setChecked(t.round_tunnels != 0);
  hubs_->setChecked(t.hubs != 0);
  separate_->setChecked(t.separate_systems != 0);
  flooded_->setChecked(t.flooded_tunnels != 0);
  grass_->setChecked(t.tall_grass != 0);
  min_h_->setText(QString::number(t.min_radius_h));
  max_h_->setText(QString::number(t.max_radius_h));
  min_v_->setText(QString::number(t.min_radius_v));
  max_v_->setText(QString::number(t.max_radius_v));
  percent_->setText(QString::number(t.round_percent));
  light_density_->setText(QString::number(t.light_density));
  density_->setText(QString::number(t.tunnel_density));
  skyhole_density_->setText(QString::number(t.skyhole_density));
  placement_->setCurrentIndex(t.light_placement);
  lights_->setChecked(t.light_sources != 0);
  skyholes_->setChecked(t.skyholes != 0);
  // setChecked() emits toggled only when the state changes. The boxes start unticked, so a stored
  // 0 would emit nothing and leave the density fields enabled; emitting by hand runs the handlers
  // in either case.
  Q_EMIT lights_->toggled(lights_->isChecked());
  Q_EMIT skyholes_->toggled(skyholes_->isChecked());
  // Called directly for the same reason. For round tunnels it also replaces the vertical radii
  // just loaded with the horizontal ones.
  round_changed();
  // Drops the constructor's default selection, so that only blocks from the record are marked. An
  // id that is not in the table selects no row.
  light_blocks_->clearSelection();
  for (int i = 0; i < 6; ++i) {
    for (std::uint8_t id : t.light_blocks) {
      if (id == kLightBlockIds[i]) light_blocks_->item(i)->setSelected(true);
    }
  }
}

void TunnelsDialog::ok_clicked() {
  TunnelsInput in;
  in.round_tunnels = round_->isChecked();
  in.min_radius_h = min_h_->text().toStdString();
  in.max_radius_h = max_h_->text().toStdString();
  in.min_radius_v = min_v_->text().toStdString();
  in.max_radius_v = max_v_->text().toStdString();
  in.round_percent = percent_->text().toStdString();
  in.light_density = light_density_->text().toStdString();
  in.tunnel_density = density_->text().toStdString();
  in.skyhole_density = skyhole_density_->text().toStdString();
  in.light_sources = lights_->isChecked();
  in.skyholes = skyholes_->isChecked();
  // Starting from the record keeps the values that this form does not set. The check works on the
  // copy, so a rejected input leaves the record untouched.
  TunnelsSettings updated = record_;
  const CheckMessages messages = check_tunnels_input(in, updated);
  // Only the first error is shown, and the dialog stays open with the typed text. Messages that do
  // not count as errors do not hold up the OK.
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  updated.hubs = hubs_->isChecked() ? 1 : 0;
  updated.separate_systems = separate_->isChecked() ? 1 : 0;
  updated.flooded_tunnels = flooded_->isChecked() ? 1 : 0;
  updated.tall_grass = grass_->isChecked() ? 1 : 0;
  updated.light_placement = static_cast<std::uint8_t>(placement_->currentIndex());
  // The copy came with the old ids, so they are cleared before the selected ones are added. The
  // new list is in row order, without duplicates.
  updated.light_blocks.clear();
  for (int i = 0; i < 6; ++i) {
    if (light_blocks_->item(i)->isSelected()) updated.light_blocks.push_back(kLightBlockIds[i]);
  }
  record_ = updated;
  accept();
}

}  // namespace ardoven::ui
