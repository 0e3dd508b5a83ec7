#pragma once
// "About": the program's name, what it is, and its credits.
#include <QDialog>

namespace ardoven::ui {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace ardoven::ui
