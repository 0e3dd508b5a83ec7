#pragma once
// "Biospheres settings".
#include <QDialog>
#include <array>

#include "settings/records.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class BiospheresDialog : public QDialog {
  Q_OBJECT
 public:
  BiospheresDialog(BiospheresSettings& record, const BorderSettings& border, Prompter& prompter,
                   QWidget* parent = nullptr);
  void load();
  void ok_clicked();
  // After a settings file was loaded: the values "Original generator" gives
  // back when it is unchecked are the loaded ones.
  void remember_from(const BiospheresSettings& b);

 private:
  void original_changed();
  void underwater_changed();
  BiospheresSettings& record_;
  const BorderSettings& border_;
  Prompter& prompter_;
  bool remembered_bridges_ = true;
  bool remembered_ellipsoids_ = false;
  int remembered_distance_ = 100;
  bool loading_ = false;
  QCheckBox *original_, *underwater_, *land_noise_, *skyholes_, *bridges_, *ellipsoids_;
  std::array<QCheckBox*, 8> biomes_{};
  QComboBox *bridge_block_, *rail_block_, *outer_block_;
  QLineEdit *bridge_width_, *distance_;
  QLabel* distance_label_;
};

}  // namespace ardoven::ui
