/*
 * Declares the border dialog: the caller creates it, calls load() to show the current settings,
 * and ok_clicked() checks the entries and closes it. It keeps references, so the settings and the
 * prompter must outlive it.
 */
#pragma once
// "Border settings": the kind of border and the settings of each kind.
#include <QDialog>

#include "settings/records.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class BorderDialog : public QDialog {
  Q_OBJECT
 public:
  BorderDialog(AllSettings& settings, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();
  static QPixmap kind_preview(int kind);

 private:
  void kind_changed();
  void towers_changed();
  void interior_changed();
  void loopholes_changed();
  AllSettings& settings_;
  Prompter& prompter_;
  // True only while load() sets the controls; it keeps the change of border kind from being
  // handled halfway through.
  bool loading_ = false;
  QComboBox *kind_, *wall_block_, *tower_type_, *loophole_type_, *gate_type_;
  QLabel *preview_, *wall_void_label_, *loophole_label_, *castle_void_label_;
  QGroupBox *wall_, *void_, *castle_;
  QLineEdit *thickness_, *wall_void_width_, *void_width_, *castle_void_width_;
  QCheckBox *wall_void_, *towers_, *rails_, *interior_, *loopholes_, *gates_, *castle_void_;
};

}  // namespace ardoven::ui
