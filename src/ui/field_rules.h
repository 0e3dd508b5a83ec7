#pragma once
// Key rules and leave rules of the windows' text fields. A rule sees every
// character key typed into its field before the field does and may refuse
// it; keys that type nothing (arrows, Tab, Delete) and the clipboard
// shortcuts always pass. Pasted text is cleaned by the change rules instead.
#include <QLineEdit>
#include <QObject>
#include <functional>

class QKeyEvent;

namespace ardoven::ui {

class FieldRules : public QObject {
  Q_OBJECT
 public:
  // Returns true to let the typed character through. `field` still holds the
  // text before the key.
  using KeyRule = std::function<bool(QLineEdit& field, QChar typed)>;
  // Called when the field loses the focus.
  using LeaveRule = std::function<void(QLineEdit& field)>;

  // Installs the rules on the field; the rules object belongs to the field.
  static FieldRules* install(QLineEdit* field, KeyRule key, LeaveRule leave = {});

  // Enter moves the focus to the next control (and is not typed).
  void set_enter_moves_on(bool on) { enter_moves_on_ = on; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FieldRules(QLineEdit* field, KeyRule key, LeaveRule leave);
  QLineEdit* field_;
  KeyRule key_;
  LeaveRule leave_;
  bool enter_moves_on_ = false;
  bool leaving_ = false;
};

// Ready-made key rules.
bool digit_key(QLineEdit& field, QChar typed);  // digits only
// Digits, and "-" at the caret's position 0 when the text has no "-" yet.
bool signed_digit_key(QLineEdit& field, QChar typed);
// Digits, one decimal comma (a typed "." becomes "," by the change rule),
// and "-" at the start when `allow_sign`.
FieldRules::KeyRule decimal_key(bool allow_sign);

// Change rules: clean a field's text after any change (typing or pasting).
void keep_digits(QLineEdit* field);                    // removes everything but digits
void keep_decimal(QLineEdit* field, bool allow_sign);  // "." becomes ","; one comma; "-" only first
// True when some text is selected in the field.
bool has_selection(const QLineEdit& field);

// On leaving: an empty field takes `fallback`.
void fill_when_empty(QLineEdit& field, const QString& fallback);
// Selects the whole text and gives the field the focus back (after a refusal).
void refocus(QLineEdit& field);

}  // namespace ardoven::ui
