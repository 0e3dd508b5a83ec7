/*
 * A modal-style form over a caller's TunnelsSettings: construct it, call load() to fill the
 * fields, then show it; ok_clicked() checks the input and writes it back.
 */
#pragma once
// "Golden tunnels settings".
#include <QDialog>

#include "settings/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace ardoven::ui {

class Prompter;

class TunnelsDialog : public QDialog {
  Q_OBJECT
 public:
  TunnelsDialog(TunnelsSettings& record, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();

 private:
  void round_changed();
  // The caller's record, changed only by an accepted OK; it must outlive the dialog.
  TunnelsSettings& record_;
  Prompter& prompter_;
  QCheckBox *round_, *lights_, *skyholes_, *hubs_, *separate_, *flooded_, *grass_;
  QLineEdit *min_h_, *min_v_, *max_h_, *max_v_, *percent_, *light_density_, *density_, *skyhole_density_;
  QLabel *vertical_label_, *percent_label_, *light_density_label_, *skyhole_density_label_;
  QListWidget* light_blocks_;
  QComboBox* placement_;
};

}  // namespace ardoven::ui
