/*
 * Implements the Prompter interface with Qt's modal message boxes and file dialogs. The calls
 * block in a nested event loop until the user answers, so other events can be handled before they
 * return. box_text prepares message texts for these boxes.
 */
#include "ui/prompter.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ardoven::ui {

namespace {
QMessageBox::Icon icon_of(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

void QtPrompter::message(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon) {
  QMessageBox box(icon_of(icon), caption, text, QMessageBox::Ok, parent);
  box.setObjectName("MessageBox");
  box.exec();
}

bool QtPrompter::confirm(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
  box.setObjectName("MessageBox");
  // Escape and the title bar's close button count as Cancel, so they give false.
  return box.exec() == QMessageBox::Ok;
}

QString QtPrompter::save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                                   const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString QtPrompter::open_file_name(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

int QtPrompter::choose(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                       const QStringList& buttons) {
  QMessageBox box(icon_of(icon), caption, text, QMessageBox::NoButton, parent);
  box.setObjectName("MessageBox");
  std::vector<QAbstractButton*> added;
  // The buttons share one role and are told apart by pointer: exec's return value does not
  // identify custom buttons.
  for (const QString& b : buttons) added.push_back(box.addButton(b, QMessageBox::AcceptRole));
  if (!added.empty()) box.setDefaultButton(static_cast<QPushButton*>(added.front()));
  box.exec();
  // The result is the position in buttons, so the second of three gives 1. With an empty list
  // nothing matches and the answer is -1.
  for (std::size_t i = 0; i < added.size(); ++i) {
    if (box.clickedButton() == added[i]) return static_cast<int>(i);
  }
  return -1;
}

QString QtPrompter::open_folder_name(QWidget* parent, const QString& caption) {
  return QFileDialog::getExistingDirectory(parent, caption);
}

QString box_text(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Both two-character orders become one "\n"; "\r\n\r\n" becomes "\n\n", so blank lines survive.
  s.replace("\r\n", "\n");
  s.replace("\n\r", "\n");
  return s;
}

}  // namespace ardoven::ui
