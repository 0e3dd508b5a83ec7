/*
 * Declares the forest settings window, which works on the caller's record.
 */
#pragma once
// "Forest map settings".
#include <QDialog>

#include "settings/records.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class ForestDialog : public QDialog {
  Q_OBJECT
 public:
  ForestDialog(ForestSettings& record, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();

 private:
  // A reference: the record must outlive the dialog, and is assigned when OK succeeds.
  ForestSettings& record_;
  Prompter& prompter_;
  QLineEdit *trees_, *birch_, *big_;
  QComboBox* clearings_;
  QCheckBox* plants_;
};

}  // namespace ardoven::ui
