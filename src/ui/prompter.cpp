#include "ui/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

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
  return box.exec() == QMessageBox::Ok;
}

QString QtPrompter::save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                                   const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString QtPrompter::open_file_name(QWidget* parent, const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString box_text(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\r\n", "\n");
  s.replace("\n\r", "\n");
  return s;
}

}  // namespace ardoven::ui
