/*
 * Shows what a settings file holds and, on request, writes it into the shared settings.
 * open_path() has the loader read the file and fills the read-only fields from its summary;
 * load_clicked() then asks about doubtful versions, lets the loader write the settings and emits
 * loaded(). The loader keeps the opened file between the two steps, and reset() empties it
 * together with the fields.
 */
#include "ui/load_dialog.h"

#include <QFileInfo>

#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

LoadDialog::LoadDialog(AllSettings& settings, Prompter& prompter, QWidget* parent, VersionInfo running)
    : QDialog(parent), settings_(settings), prompter_(prompter), loader_(std::move(running)) {
  setObjectName("load");
  setWindowTitle("Load settings");
  setFixedSize(560, 330);
  auto* open = button(this, "Button3", "Open file", 10, 10, 100);
  label(this, "File path:", 10, 44);
  path_ = edit(this, "Edit1", "", 120, 44, 430);
  label(this, "Settings SID:", 10, 72);
  sid_ = edit(this, "Edit2", "", 120, 72, 430);
  label(this, "Map SID:", 10, 100);
  seed_ = edit(this, "Edit3", "", 120, 100, 430);
  for (QLineEdit* e : {path_, sid_, seed_}) {
    // Selectable and copyable, never edited.
    e->setReadOnly(true);
    FieldRules::install(e, [](QLineEdit&, QChar) { return false; });
  }
  const char* captions[7] = {"Map type:",   "Border type:",      "Feature types:",  "Map width:",
                             "Map length:", "Settings version:", "Player settings:"};
  // Addresses of the label members, so that one loop can create the labels and store them. The
  // three arrays are matched by index: a row added or moved in one needs the same change in the
  // others.
  QLabel** values[7] = {&map_type_, &border_type_, &features_, &width_, &length_, &version_, &player_};
  const char* names[7] = {"LabelMapType", "LabelBorderType", "LabelFeatures", "LabelWidth",
                          "LabelLength",  "LabelVersion",    "LabelPlayer"};
  for (int i = 0; i < 7; ++i) {
    label(this, captions[i], 10, 134 + i * 22);
    *values[i] = label(this, "n/a", 160, 134 + i * 22, names[i]);
    (*values[i])->setFixedWidth(300);
  }
  auto* load = button(this, "Button1", "Load", 376, 294, 85);
  auto* cancel = button(this, "Button2", "Cancel", 467, 294, 85);
  connect(open, &QPushButton::clicked, this, &LoadDialog::open_clicked);
  connect(load, &QPushButton::clicked, this, &LoadDialog::load_clicked);
  connect(cancel, &QPushButton::clicked, this, &LoadDialog::cancel_clicked);
}

QColor LoadDialog::colour_of(VersionColour colour) {
  switch (colour) {
    case VersionColour::Red:
      return QColor(255, 0, 0);
    case VersionColour::Green:
      return QColor(0, 128, 0);
    case VersionColour::Olive:
      return QColor(128, 128, 0);
    // Black leaves the switch and shares the final return, which also gives a defined colour for a
    // value outside the list.
    case VersionColour::Black:
      break;
  }
  return QColor(0, 0, 0);
}

// Back to the state before a file was opened. The loader is cleared along with the texts, so that
// a file from an earlier showing cannot be loaded behind empty fields.
void LoadDialog::reset() {
  loader_.clear();
  for (QLineEdit* e : {path_, sid_, seed_}) e->clear();
  for (QLabel* l : {map_type_, border_type_, features_, width_, length_, version_, player_}) l->setText("n/a");
  version_->setStyleSheet("color: black");
}

void LoadDialog::open_clicked() {
  const QString path = prompter_.open_file_name(this, "Open settings file", "Text files (*.txt);;All files (*)");
  if (path.isEmpty()) return;
  open_path(path);
}

void LoadDialog::open_path(const QString& path) {
  const OpenResult r = loader_.open(path.toStdString());
  // On a failed open the fields are left alone; they are filled below from a good summary only.
  if (!r.ok()) {
    prompter_.error(this, box_text(r.error));
    return;
  }
  const SettingsSummary& s = r.summary;
  sid_->setText(QString::fromStdString(s.sid));
  seed_->setText(QString::number(s.seed));
  map_type_->setText(QString::fromStdString(s.map_type));
  border_type_->setText(QString::fromStdString(s.border_type));
  features_->setText(QString::fromStdString(s.feature_types));
  width_->setText(QString::number(s.map_width));
  length_->setText(QString::number(s.map_length));
  version_->setText(QString::fromStdString(s.settings_version));
  version_->setStyleSheet("color: " + colour_of(s.version_colour).name());
  player_->setText(QString::fromStdString(s.player_text()));
  path_->setText(QFileInfo(path).absoluteFilePath());
}

void LoadDialog::load_clicked() {
  if (!loader_.has_file()) {
    prompter_.error(this, kLoadNotLoaded);
    reset();
    return;
  }
  // Summaries that need it are confirmed before anything is written. A refusal drops the file from
  // the loader and leaves the settings as they are.
  if (loader_.summary().needs_confirmation &&
      !prompter_.confirm(this, "Confirmation",
                         QString(kLoadDevelopmentWarning) + "\n" + QString(kLoadContinueQuestion))) {
    loader_.clear();
    return;
  }
  // The result is an error text, empty on success; on an error the dialog stays open and loaded()
  // is not emitted.
  const std::string error = loader_.load(settings_);
  if (!error.empty()) {
    prompter_.error(this, box_text(error));
    return;
  }
  // Emitted before the notice, so the main window already shows the new values while the box is
  // open.
  Q_EMIT loaded();
  prompter_.notice(this, kLoadCompleted);
  reset();
  accept();
}

void LoadDialog::cancel_clicked() {
  reset();
  reject();
}

}  // namespace ardoven::ui
