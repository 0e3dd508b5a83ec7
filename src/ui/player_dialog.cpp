/*
 * Shows a player's settings as text fields and writes them back into the level settings on OK.
 * Input passes key filters from FieldRules, clean-up on text changes, and check_player_input on
 * the whole form. Level and experience feed update_score, which recomputes the total score, while
 * loading_ holds that back during load. The inventory is edited in a nested dialog on the copy
 * inventory_, which reaches level_ together with the other values in ok_clicked.
 */
#include "ui/player_dialog.h"

#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/inventory_dialog.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

namespace {

constexpr int kPositionDigits = 9;

// Fields show a decimal comma: "0.5" becomes "0,5".
QString comma(std::string text) {
  QString s = QString::fromStdString(text);
  s.replace('.', ',');
  return s;
}

// X and Z: digits with "-" in front, at most nine digits.
bool position_key(QLineEdit& field, QChar typed) {
  if (typed == '-') return signed_digit_key(field, typed);
  if (!digit_key(field, typed)) return false;
  // The sign does not count towards the limit: "-12345678" holds eight digits and takes one more.
  // A full field still accepts a digit when text is selected, because the digit replaces the
  // selection.
  QString digits = field.text();
  digits.remove('-');
  return digits.size() < kPositionDigits || field.hasSelectedText();
}

// Cleans text that did not come through the key filter, such as a paste: "-12x34567890" becomes
// "-123456789". The setText call emits textChanged again, and that second pass finds nothing to
// change, which ends the recursion.
void cut_position(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
    QString cleaned;
    int digits = 0;
    // A minus is kept at index 0 alone. isDigit is also true for digits of other scripts, hence
    // the ASCII test beside it.
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == '-' && i == 0)
        cleaned += c;
      else if (c.isDigit() && c.unicode() < 128 && digits < kPositionDigits) {
        cleaned += c;
        ++digits;
      }
    }
    if (cleaned != text) field->setText(cleaned);
  });
}

}  // namespace

PlayerDialog::PlayerDialog(LevelSettings& level, Prompter& prompter, QWidget* parent)
    : QDialog(parent), level_(level), prompter_(prompter) {
  setObjectName("player");
  setWindowTitle("Player settings");
  setFixedSize(470, 330);
  auto* xp = group(this, "Experience settings", 8, 8, 220, 80);
  label(xp, "Level:", 10, 20);
  level_edit_ = edit(xp, "Edit1", "", 120, 20, 90);
  label(xp, "Experience (%):", 10, 48);
  experience_ = edit(xp, "Edit2", "", 120, 48, 90);
  auto* score = group(this, "Score settings", 8, 92, 220, 52);
  label(score, "Total score:", 10, 20);
  score_ = edit(score, "Edit3", "", 120, 20, 90);
  auto* hunger = group(this, "Hunger settings", 8, 148, 220, 108);
  label(hunger, "Food level:", 10, 20);
  food_ = edit(hunger, "Edit7", "", 150, 20, 60);
  label(hunger, "Food saturation level:", 10, 48);
  saturation_ = edit(hunger, "Edit8", "", 150, 48, 60);
  saturation_->setReadOnly(true);
  label(hunger, "Food exhaustion level:", 10, 76);
  exhaustion_ = edit(hunger, "Edit9", "", 150, 76, 60);
  exhaustion_->setReadOnly(true);
  auto* pos = group(this, "Position settings", 236, 8, 226, 136);
  position_ = check(pos, "CheckBox1", "Change position", 10, 20);
  auto* lx = label(pos, "X:", 10, 48);
  x_ = edit(pos, "Edit4", "", 40, 48, 170);
  auto* ly = label(pos, "Y:", 10, 76);
  y_ = edit(pos, "Edit5", "", 40, 76, 170);
  auto* lz = label(pos, "Z:", 10, 104);
  z_ = edit(pos, "Edit6", "", 40, 104, 170);
  auto* health = group(this, "Health settings", 236, 148, 226, 52);
  label(health, "Health:", 10, 20);
  health_ = edit(health, "Edit10", "", 100, 20, 110);
  auto* sight = group(this, "Line of sight settings", 236, 204, 226, 80);
  label(sight, "Yaw:", 10, 20);
  yaw_ = edit(sight, "Edit11", "", 100, 20, 110);
  label(sight, "Pitch:", 10, 48);
  pitch_ = edit(sight, "Edit12", "", 100, 48, 110);
  auto* inventory = button(this, "ButtonInventory", "Inventory settings", 8, 292, 140);
  auto* ok = button(this, "ButtonOK", "OK", 286, 292, 85);
  auto* cancel = button(this, "ButtonCancel", "Cancel", 377, 292, 85);

  connect(position_, &QCheckBox::toggled, this, [this, lx, ly, lz] {
    for (QWidget* w : std::initializer_list<QWidget*>{x_, y_, z_, lx, ly, lz}) w->setEnabled(position_->isChecked());
  });

  struct Whole {
    QLineEdit* field;
    const char* fallback;
  };
  for (const Whole& f :
       {Whole{level_edit_, "0"}, Whole{score_, "0"}, Whole{y_, "64"}, Whole{food_, "20"}, Whole{health_, "20"}}) {
    // f is copied into the handler, since the list looped over is gone once the constructor ends.
    FieldRules::install(f.field, digit_key, [f](QLineEdit& e) { fill_when_empty(e, f.fallback); });
    keep_digits(f.field);
  }
  FieldRules::install(experience_, decimal_key(false), [](QLineEdit& e) { fill_when_empty(e, "0"); });
  keep_decimal(experience_, false);
  for (QLineEdit* f : {x_, z_}) {
    FieldRules::install(f, position_key, [](QLineEdit& e) {
      // A lone minus gets through cut_position as the start of a number but is no number itself,
      // so it becomes 0.
      if (e.text() == "-") e.setText("0");
      fill_when_empty(e, "0");
    });
    cut_position(f);
  }
  for (QLineEdit* f : {yaw_, pitch_}) {
    FieldRules::install(f, decimal_key(true), [](QLineEdit& e) {
      if (e.text() == "-") e.setText("0");
      fill_when_empty(e, "0");
    });
    keep_decimal(f, true);
  }
  connect(level_edit_, &QLineEdit::textChanged, this, &PlayerDialog::update_score);
  connect(experience_, &QLineEdit::textChanged, this, &PlayerDialog::update_score);
  run_dialog = [](QDialog& d) { return d.exec(); };
  inventory_dialog_ = new InventoryDialog(inventory_, prompter_, this);
  connect(inventory, &QPushButton::clicked, this, &PlayerDialog::inventory_clicked);
  connect(ok, &QPushButton::clicked, this, &PlayerDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PlayerDialog::load() {
  // Without the flag, update_score would run from the setText calls below, with a new level beside
  // the old percentage.
  loading_ = true;
  const PlayerInput in = player_input_of(level_);
  level_edit_->setText(QString::fromStdString(in.level));
  experience_->setText(comma(in.experience));
  score_->setText(QString::fromStdString(in.score));
  position_->setChecked(in.custom_position);
  x_->setText(comma(in.x));
  y_->setText(comma(in.y));
  z_->setText(comma(in.z));
  food_->setText(QString::fromStdString(in.food_level));
  saturation_->setText(QString::number(level_.food_saturation, 'g', 10).replace('.', ','));
  exhaustion_->setText(QString::number(level_.food_exhaustion, 'g', 10).replace('.', ','));
  health_->setText(QString::fromStdString(in.health));
  yaw_->setText(comma(in.yaw));
  pitch_->setText(comma(in.pitch));
  // setChecked emits nothing when the state stays the same, so the signal is sent by hand to
  // enable or disable the coordinate fields.
  Q_EMIT position_->toggled(position_->isChecked());
  inventory_ = level_.inventory;
  loading_ = false;
}

void PlayerDialog::inventory_clicked() {
  inventory_dialog_->load();
  run_dialog(*inventory_dialog_);
}

// Passes the texts on as shown, decimal comma included; checking and conversion are left to
// check_player_input.
PlayerInput PlayerDialog::input() const {
  PlayerInput in;
  in.level = level_edit_->text().toStdString();
  in.experience = experience_->text().toStdString();
  in.score = score_->text().toStdString();
  in.x = x_->text().toStdString();
  in.y = y_->text().toStdString();
  in.z = z_->text().toStdString();
  in.food_level = food_->text().toStdString();
  in.health = health_->text().toStdString();
  in.yaw = yaw_->text().toStdString();
  in.pitch = pitch_->text().toStdString();
  in.custom_position = position_->isChecked();
  return in;
}

void PlayerDialog::update_score() {
  // An empty level, as while retyping it, leaves the old score in place.
  if (loading_ || level_edit_->text().isEmpty()) return;
  // The experience total of the two values, by the same rule OK stores it;
  // the other fields do not matter here.
  PlayerInput in = player_input_of(LevelSettings{});
  in.level = level_edit_->text().toStdString();
  in.experience = experience_->text().toStdString();
  // The result goes into a scratch record, so level_ stays untouched. Values that fail the check
  // leave the shown score alone, without a message box while the user is typing.
  LevelSettings scratch;
  if (has_error(check_player_input(in, scratch))) return;
  score_->setText(QString::number(scratch.xp_total));
}

void PlayerDialog::ok_clicked() {
  LevelSettings updated = level_;
  // The inventory joins the copy before the check, so it is stored together with the fields or not
  // at all: on an error level_ keeps its old state and the dialog stays open.
  updated.inventory = inventory_;
  const CheckMessages m = check_player_input(input(), updated);
  if (has_error(m)) {
    prompter_.error(this, box_text(first_error(m)));
    return;
  }
  level_ = updated;
  accept();
}

}  // namespace ardoven::ui
