/*
 * Builds the form that edits one planetoids record and moves values between the two. load copies
 * the record into the widgets; ok_clicked gathers the raw texts, has check_planetoids_input turn
 * them into a copy of the record, and stores that copy if no error came back. Cancel leaves the
 * record as it was. load has to run before the dialog is shown, since the constructor fills in no
 * values.
 */
#include "ui/planetoids_dialog.h"

#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

PlanetoidsDialog::PlanetoidsDialog(PlanetoidsSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("planet");
  setWindowTitle("Planetoids settings");
  setFixedSize(330, 300);
  auto* map = group(this, "Map settings", 8, 8, 314, 80);
  label(map, "Map type:", 10, 20);
  // The position in this list is the value kept in map_type: 0 open sky, 1 water, 2 lava.
  // Reordering the entries would change the meaning of stored records.
  map_type_ = combo(map, "ComboBox1", {"Open sky", "Water below", "Lava below"}, 180, 20, 120);
  ground_label_ = label(map, "Ground level:", 10, 50, "LabelGround");
  ground_ = edit(map, "Edit5", "", 180, 50, 120);
  auto* planets = group(this, "Planets settings", 8, 92, 314, 166);
  label(planets, "Planets type:", 10, 20);
  planet_type_ = combo(planets, "ComboBox2", {"Sphere", "Cube"}, 180, 20, 120);
  label(planets, "Planetoids density (%):", 10, 50);
  density_ = edit(planets, "Edit4", "", 180, 50, 120);
  label(planets, "Minimum planet radius:", 10, 78);
  min_radius_ = edit(planets, "Edit2", "", 180, 78, 120);
  label(planets, "Maximum planet radius:", 10, 106);
  max_radius_ = edit(planets, "Edit3", "", 180, 106, 120);
  label(planets, "Min. distance, between planets:", 10, 134);
  distance_ = edit(planets, "Edit1", "", 180, 134, 120);
  auto* ok = button(this, "Button1", "OK", 146, 266, 85);
  auto* cancel = button(this, "Button2", "Cancel", 237, 266, 85);
  for (QLineEdit* e : {distance_, min_radius_, max_radius_, density_}) FieldRules::install(e, digit_key);
  connect(map_type_, &QComboBox::currentIndexChanged, this, &PlanetoidsDialog::map_type_changed);
  connect(ok, &QPushButton::clicked, this, &PlanetoidsDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PlanetoidsDialog::load() {
  map_type_->setCurrentIndex(record_.map_type);
  planet_type_->setCurrentIndex(record_.planet_type);
  distance_->setText(QString::number(record_.min_distance));
  min_radius_->setText(QString::number(record_.min_radius));
  max_radius_->setText(QString::number(record_.max_radius));
  density_->setText(QString::number(record_.density));
  ground_->setText(QString::number(record_.ground_level));
  // Setting a combo box to the index it already has emits no signal, so the ground field's
  // visibility is brought up to date by hand.
  map_type_changed();
}

void PlanetoidsDialog::map_type_changed() {
  // Open sky, index 0, hides the ground field; its text is still read on OK.
  const bool ground = map_type_->currentIndex() != 0;
  ground_label_->setVisible(ground);
  ground_->setVisible(ground);
}

// An error leaves the dialog open with record_ untouched; messages without an error are shown as
// notices after the record is stored.
void PlanetoidsDialog::ok_clicked() {
  PlanetoidsInput in;
  in.map_type = map_type_->currentIndex();
  in.planet_type = planet_type_->currentIndex();
  in.min_distance = distance_->text().toStdString();
  in.min_radius = min_radius_->text().toStdString();
  in.max_radius = max_radius_->text().toStdString();
  in.density = density_->text().toStdString();
  in.ground_level = ground_->text().toStdString();
  // Starting from the present record keeps whatever the check does not write.
  PlanetoidsSettings updated = record_;
  const CheckMessages messages = check_planetoids_input(in, updated);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  record_ = updated;
  for (const CheckMessage& m : messages) prompter_.notice(this, box_text(m.text));
  accept();
}

}  // namespace ardoven::ui
