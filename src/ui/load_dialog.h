#pragma once
// "Load settings": opens a settings.txt, shows what it holds and on "Load"
// writes every setting back into the main window's records.
#include <QDialog>

#include "settings/loader.h"

class QLabel;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class LoadDialog : public QDialog {
  Q_OBJECT
 public:
  LoadDialog(AllSettings& settings, Prompter& prompter, QWidget* parent = nullptr,
             VersionInfo running = program_version_info());
  void open_clicked();    // "Open file"
  void load_clicked();    // "Load"
  void cancel_clicked();  // "Cancel"
  // Opens the given file as "Open file" does after its dialog.
  void open_path(const QString& path);
  void reset();
  static QColor colour_of(VersionColour colour);

 Q_SIGNALS:
  // After the settings were written back (the main window shows them).
  void loaded();

 private:
  AllSettings& settings_;
  Prompter& prompter_;
  SettingsLoader loader_;
  QLineEdit *path_, *sid_, *seed_;
  QLabel *map_type_, *border_type_, *features_, *width_, *length_, *version_, *player_;
};

}  // namespace ardoven::ui
