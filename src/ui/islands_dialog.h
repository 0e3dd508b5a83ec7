/*
 * Declares a form that edits an islands record in place through a reference, so the record has to
 * outlive it; load() precedes each showing.
 */
#pragma once
// "Floating islands settings".
#include <QDialog>

#include "settings/records.h"

class QCheckBox;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class IslandsDialog : public QDialog {
  Q_OBJECT
 public:
  IslandsDialog(IslandsSettings& record, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();

 private:
  IslandsSettings& record_;
  Prompter& prompter_;
  QLineEdit *density_, *trees_;
  QCheckBox *caves_, *plants_;
};

}  // namespace ardoven::ui
