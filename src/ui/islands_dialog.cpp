/*
 * Moves the floating islands settings between a small form and the caller's record. load() copies
 * the record into the widgets and has to run before the form is shown, since the constructor
 * leaves both edits empty. ok_clicked() gathers the raw text and ticks, has them checked into a
 * copy and replaces the record in one assignment, so a refused entry changes nothing.
 */
#include "ui/islands_dialog.h"

#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

IslandsDialog::IslandsDialog(IslandsSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("islands");
  setWindowTitle("Floating islands settings");
  setFixedSize(330, 230);
  auto* islands = group(this, "Islands settings", 8, 8, 314, 80);
  label(islands, "Islands density (%):", 10, 20);
  density_ = edit(islands, "Edit1", "", 180, 20, 120);
  caves_ = check(islands, "CheckBox1", "Generate caves", 10, 52);
  auto* decoration = group(this, "Decoration", 8, 92, 314, 96);
  label(decoration, "Trees per chunk:", 10, 20);
  trees_ = edit(decoration, "Edit2", "", 180, 20, 120);
  plants_ = check(decoration, "CheckBox2", "Generate tall grass and flowers", 10, 52);
  auto* ok = button(this, "Button1", "OK", 146, 196, 85);
  auto* cancel = button(this, "Button2", "Cancel", 237, 196, 85);
  // Filters typed keys in the two number fields; whether the numbers are acceptable is decided
  // later, in ok_clicked().
  for (QLineEdit* e : {density_, trees_}) FieldRules::install(e, digit_key);
  connect(ok, &QPushButton::clicked, this, &IslandsDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void IslandsDialog::load() {
  density_->setText(QString::number(record_.island_density));
  trees_->setText(QString::number(record_.tree_density));
  caves_->setChecked(record_.caves != 0);
  plants_->setChecked(record_.plants != 0);
}

void IslandsDialog::ok_clicked() {
  IslandsInput in;
  in.island_density = density_->text().toStdString();
  in.tree_density = trees_->text().toStdString();
  in.caves = caves_->isChecked();
  in.plants = plants_->isChecked();
  // Starts from the present record, so whatever the check does not write keeps its value.
  IslandsSettings updated = record_;
  const CheckMessages messages = check_islands_input(in, updated);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    // Returning without accept() leaves the form open with the typed text, ready to be corrected.
    return;
  }
  record_ = updated;
  accept();
}

}  // namespace ardoven::ui
