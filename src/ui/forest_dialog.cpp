/*
 * Shows a forest record in a fixed form and writes it back on OK. load() fills the controls from
 * the record; ok_clicked() gathers them into a ForestInput, has check_forest_input turn that into
 * settings, and stores the result if no error came back. Cancel closes the window without touching
 * the record.
 */
#include "ui/forest_dialog.h"

#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

ForestDialog::ForestDialog(ForestSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("forest");
  setWindowTitle("Forest map settings");
  setFixedSize(330, 290);
  auto* trees = group(this, "Trees", 8, 8, 314, 110);
  label(trees, "Trees per chunk:", 10, 22);
  trees_ = edit(trees, "Edit1", "", 180, 20, 120);
  label(trees, "Birch trees (%):", 10, 52);
  birch_ = edit(trees, "Edit2", "", 180, 50, 120);
  label(trees, "Big oaks (%):", 10, 82);
  big_ = edit(trees, "Edit3", "", 180, 80, 120);
  auto* ground = group(this, "Ground", 8, 124, 314, 80);
  label(ground, "Clearings:", 10, 22);
  clearings_ = combo(ground, "ComboBox1", {"None", "Few", "Some", "Many"}, 180, 20, 120);
  plants_ = check(ground, "CheckBox1", "Generate tall grass and flowers", 10, 50);
  auto* tip =
      label(this, "Tip: check \"Populate chunks\" to let the game add ores, lakes and animals.", 8, 210, "Label1");
  // label() sized the control for a single line, so wrapping needs the explicit size that follows.
  tip->setWordWrap(true);
  tip->resize(314, 40);
  auto* ok = button(this, "Button1", "OK", 146, 256, 85);
  auto* cancel = button(this, "Button2", "Cancel", 237, 256, 85);
  // Screens typed characters; whether the numbers are acceptable is decided on OK.
  for (QLineEdit* e : {trees_, birch_, big_}) FieldRules::install(e, digit_key);
  connect(ok, &QPushButton::clicked, this, &ForestDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ForestDialog::load() {
  trees_->setText(QString::number(record_.tree_density));
  birch_->setText(QString::number(record_.birch_percent));
  big_->setText(QString::number(record_.big_percent));
  // The list has entries 0 to 3; a greater stored value, say 7, shows as "Few".
  clearings_->setCurrentIndex(record_.clearings <= 3 ? record_.clearings : 1);
  plants_->setChecked(record_.plants != 0);
}

void ForestDialog::ok_clicked() {
  ForestInput in;
  in.tree_density = trees_->text().toStdString();
  in.birch_percent = birch_->text().toStdString();
  in.big_percent = big_->text().toStdString();
  in.clearings = clearings_->currentIndex();
  in.plants = plants_->isChecked();
  // Starts from the record, so fields the check does not set keep their values, and an error
  // discards the copy instead of leaving the record half changed.
  ForestSettings updated = record_;
  const CheckMessages messages = check_forest_input(in, updated);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  record_ = updated;
  accept();
}

}  // namespace ardoven::ui
