/*
 * Declares the window that edits a DesertSettings record, with the village names, the selected
 * index and a filling flag held beside the form's controls.
 */
#pragma once
// "Desert map settings", with a working copy of the village names.
#include <QDialog>
#include <vector>

#include "settings/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ardoven::ui {

class Prompter;

class DesertDialog : public QDialog {
  Q_OBJECT
 public:
  DesertDialog(DesertSettings& record, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();
  void new_clicked();
  void delete_clicked();
  // Hands out the list itself, not a copy: the reference shows later edits and is valid no longer
  // than the dialog.
  const std::vector<std::string>& names() const { return names_; }
  int selected() const { return selected_; }
  void select(int index);

 private:
  void refill();
  void name_left(QLineEdit& field);
  void villages_changed();
  void oases_changed();
  void heightmap_changed();

  // Held by reference, as is the prompter below, so both objects must outlive the dialog.
  DesertSettings& record_;
  Prompter& prompter_;
  std::vector<std::string> names_;
  int selected_ = 0;
  int counter_ = 1;
  bool filling_ = false;
  QCheckBox *cactus_, *shrubs_, *oases_, *pyramids_, *volcano_, *villages_, *ruined_, *normal_, *vegetation_,
      *fortified_, *hidden_, *heightmap_, *oases_preview_, *villages_preview_, *only_previews_;
  QLabel *oasis_label_, *count_label_, *name_label_;
  QLineEdit *oasis_count_, *name_, *count_;
  QComboBox* under_sand_;
  QListWidget* list_;
  QPushButton *new_, *delete_;
};

}  // namespace ardoven::ui
