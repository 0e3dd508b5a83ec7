/*
 * Edits one settings record through a form. load() copies the record into the controls, the two
 * toggle handlers keep dependent controls consistent, and ok_clicked() builds a changed copy, has
 * it checked and only then writes it back. The record and the border settings are held by
 * reference, so both must outlive the dialog. The border is only read here, to decide whether the
 * underwater option is allowed.
 */
#include "ui/biospheres_dialog.h"

#include "settings/block_names.h"
#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

namespace {

// A block the list does not hold shows the first entry instead, and OK then stores the block of
// that entry, since block_of() reads the text shown.
void select_block(QComboBox* list, int id) {
  const int i = list->findText(QString::fromUtf8(std::string(block_name_of_id(id)).c_str()));
  list->setCurrentIndex(i >= 0 ? i : 0);
}

std::uint8_t block_of(const QComboBox* list) { return block_id_of_name(list->currentText().toStdString()); }

std::uint8_t flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

}  // namespace

BiospheresDialog::BiospheresDialog(BiospheresSettings& record, const BorderSettings& border, Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), record_(record), border_(border), prompter_(prompter) {
  setObjectName("biosf");
  setWindowTitle("Biospheres settings");
  setFixedSize(560, 330);
  auto* map = group(this, "Map settings", 8, 8, 260, 126);
  original_ = check(map, "CheckBox1", "Original generator", 10, 22);
  underwater_ = check(map, "CheckBox2", "Underwater map", 10, 48);
  land_noise_ = check(map, "CheckBox3", "Generate land noise", 10, 74);
  skyholes_ = check(map, "CheckBox14", "Generate skyholes", 10, 100);
  auto* bridges = group(this, "Bridge settings", 276, 8, 276, 176);
  bridges_ = check(bridges, "CheckBox4", "Generate bridges", 10, 22);
  label(bridges, "Bridge material:", 10, 48);
  bridge_block_ = combo(bridges, "ComboBox1", items_of(kBridgeMaterials), 140, 48, 126);
  label(bridges, "Bridge rail material:", 10, 80);
  rail_block_ = combo(bridges, "ComboBox2", items_of(kRailMaterials), 140, 80, 126);
  label(bridges, "Bridge width:", 10, 112);
  bridge_width_ = edit(bridges, "Edit1", "", 140, 112, 126);
  auto* spheres = group(this, "Spheres settings", 8, 138, 260, 146);
  label(spheres, "Sphere outer layer material:", 10, 22);
  outer_block_ = combo(spheres, "ComboBox3", items_of(kOuterMaterials), 10, 44, 240);
  distance_label_ = label(spheres, "Minimum distanse, between spheres:", 10, 76, "LabelDistance");
  distance_ = edit(spheres, "Edit2", "", 10, 96, 240);
  ellipsoids_ = check(spheres, "CheckBox13", "Ellipsoid spheres", 10, 122);
  auto* biomes = group(this, "Sphere biomes:", 276, 188, 276, 100);
  const char* names[8] = {"Forest", "Rainforest", "Desert", "Plains", "Taiga", "Ice Desert", "Tundra", "Nether"};
  const char* objects[8] = {"CheckBox5", "CheckBox6",  "CheckBox7",  "CheckBox8",
                            "CheckBox9", "CheckBox10", "CheckBox11", "CheckBox12"};
  // Fills two columns of four: i = 5 ("Ice Desert") lands in column 1, row 1, at x = 10 + 130 =
  // 140 and y = 20 + 19 = 39. The order of the names must match the flag arrays in load() and
  // ok_clicked(), which pair box and field by index alone.
  for (int i = 0; i < 8; ++i)
    biomes_[static_cast<std::size_t>(i)] = check(biomes, objects[i], names[i], 10 + (i / 4) * 130, 20 + (i % 4) * 19);
  auto* ok = button(this, "Button1", "OK", 376, 296, 85);
  auto* cancel = button(this, "Button2", "Cancel", 467, 296, 85);
  for (QLineEdit* e : {bridge_width_, distance_}) FieldRules::install(e, digit_key);
  // Silent during load(), where the handler would read or overwrite controls that are only partly
  // filled.
  connect(original_, &QCheckBox::toggled, this, [this] {
    if (!loading_) original_changed();
  });
  connect(underwater_, &QCheckBox::toggled, this, [this] {
    if (!loading_) underwater_changed();
  });
  connect(ok, &QPushButton::clicked, this, &BiospheresDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// original_changed() writes these three values into the controls whenever "Original generator" is
// off, also at the end of load(). They must therefore be set before load() if the form is to show
// the values of a loaded file.
void BiospheresDialog::remember_from(const BiospheresSettings& b) {
  remembered_bridges_ = b.make_bridges != 0;
  remembered_ellipsoids_ = b.ellipsoids != 0;
  remembered_distance_ = b.min_distance;
}

void BiospheresDialog::load() {
  const BiospheresSettings& b = record_;
  loading_ = true;
  original_->setChecked(b.grid_spheres != 0);
  underwater_->setChecked(b.underwater != 0);
  skyholes_->setChecked(b.skyholes != 0);
  land_noise_->setChecked(b.land_noise != 0);
  bridges_->setChecked(b.make_bridges != 0);
  select_block(bridge_block_, b.bridge_block);
  select_block(rail_block_, b.rail_block);
  select_block(outer_block_, b.outer_block);
  bridge_width_->setText(QString::number(b.bridge_width));
  distance_->setText(QString::number(b.min_distance));
  ellipsoids_->setChecked(b.ellipsoids != 0);
  const std::uint8_t flags[8] = {b.forest, b.rainforest, b.desert, b.plains, b.taiga, b.ice_desert, b.tundra, b.nether};
  for (std::size_t i = 0; i < 8; ++i) biomes_[i]->setChecked(flags[i] != 0);
  // The handlers were held back while the controls were filled, so both are run once by hand. This
  // also covers boxes whose state did not change, for which setChecked() emits no signal.
  loading_ = false;
  original_changed();
  underwater_changed();
}

// Switches between fixed and free sphere settings. Ticking the box with a distance of 80 saves 80
// together with the bridge and ellipsoid boxes, then shows 150, bridges on and ellipsoids off, all
// greyed; unticking it brings 80 and both saved boxes back.
void BiospheresDialog::original_changed() {
  const bool grid = original_->isChecked();
  if (grid) {
    remembered_bridges_ = bridges_->isChecked();
    remembered_ellipsoids_ = ellipsoids_->isChecked();
    bool ok = false;
    const int distance = distance_->text().toInt(&ok);
    // An empty or unreadable distance is not saved, so the last good number comes back later.
    if (ok) remembered_distance_ = distance;
    bridges_->setChecked(true);
    distance_->setText("150");
    ellipsoids_->setChecked(false);
  } else {
    bridges_->setChecked(remembered_bridges_);
    distance_->setText(QString::number(remembered_distance_));
    ellipsoids_->setChecked(remembered_ellipsoids_);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{bridges_, distance_label_, distance_, ellipsoids_}) {
    w->setEnabled(!grid);
  }
}

// Skyholes can be chosen only on an underwater map, and an underwater map only with the normal
// border. Whenever the underwater box ends up off, the skyholes box is cleared as well as greyed,
// so that OK cannot store a leftover tick.
void BiospheresDialog::underwater_changed() {
  if (underwater_->isChecked()) {
    if (border_.border_kind != static_cast<std::uint8_t>(BorderKind::Normal)) {
      prompter_.error(this, "You cannot use this option with selected type of border");
      // Keeps the unticking below from calling this method again through the toggled signal; the
      // skyholes box is therefore reset here directly.
      const QSignalBlocker block(underwater_);
      underwater_->setChecked(false);
      skyholes_->setChecked(false);
      skyholes_->setEnabled(false);
      return;
    }
    skyholes_->setEnabled(true);
  } else {
    skyholes_->setChecked(false);
    skyholes_->setEnabled(false);
  }
}

void BiospheresDialog::ok_clicked() {
  // Works on a copy so that a failed check leaves the record as it was. Fields without a control
  // in this form keep their old values.
  BiospheresSettings updated = record_;
  updated.grid_spheres = flag(original_);
  updated.underwater = flag(underwater_);
  updated.skyholes = flag(skyholes_);
  updated.land_noise = flag(land_noise_);
  updated.make_bridges = flag(bridges_);
  updated.ellipsoids = flag(ellipsoids_);
  std::uint8_t* flags[8] = {&updated.forest, &updated.rainforest, &updated.desert, &updated.plains,
                            &updated.taiga,  &updated.ice_desert, &updated.tundra, &updated.nether};
  for (std::size_t i = 0; i < 8; ++i) *flags[i] = flag(biomes_[i]);
  updated.bridge_block = block_of(bridge_block_);
  updated.rail_block = block_of(rail_block_);
  updated.outer_block = block_of(outer_block_);
  bool distance_ok = false;
  const int distance = distance_->text().toInt(&distance_ok);
  // The distance is set before the check, so the check sees it in the copy as well as in its text
  // form. The bridge width is passed only as text.
  if (distance_ok) updated.min_distance = distance;
  const CheckMessages messages =
      check_biospheres_input({bridge_width_->text().toStdString(), distance_->text().toStdString()}, updated, border_);
  // An error keeps the dialog open with the user's entries in place.
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  record_ = updated;
  // Notices do not stop the save: the record is already written when they are shown.
  for (const CheckMessage& m : messages) prompter_.notice(this, box_text(m.text));
  accept();
}

}  // namespace ardoven::ui
