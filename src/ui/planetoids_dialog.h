/*
 * Declares the dialog over a planetoids record that belongs to the caller: load fills the fields,
 * ok_clicked writes back.
 */
#pragma once
// "Planetoids settings".
#include <QDialog>

#include "settings/records.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class PlanetoidsDialog : public QDialog {
  Q_OBJECT
 public:
  PlanetoidsDialog(PlanetoidsSettings& record, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();

 private:
  void map_type_changed();
  // Held by reference, so the caller's record has to outlive the dialog.
  PlanetoidsSettings& record_;
  Prompter& prompter_;
  QComboBox *map_type_, *planet_type_;
  QLineEdit *distance_, *min_radius_, *max_radius_, *density_, *ground_;
  QLabel* ground_label_;
};

}  // namespace ardoven::ui
