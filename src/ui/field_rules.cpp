/*
 * Filters what a text field accepts at three moments: a key rule judges a typed character before
 * the field sees it, a change rule cleans the text after it changed, and a leave rule runs when
 * the focus goes. The first and last hang on an event filter owned by the field, while change
 * rules are plain textChanged connections. A field that must also cope with pasted text needs both
 * a key rule and a change rule.
 */
#include "ui/field_rules.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

namespace ardoven::ui {

// The field becomes the QObject parent, so the rules are deleted with it and field_ never outlives
// its target.
FieldRules::FieldRules(QLineEdit* field, KeyRule key, LeaveRule leave)
    : QObject(field), field_(field), key_(std::move(key)), leave_(std::move(leave)) {}

FieldRules* FieldRules::install(QLineEdit* field, KeyRule key, LeaveRule leave) {
  auto* rules = new FieldRules(field, std::move(key), std::move(leave));
  field->installEventFilter(rules);
  return rules;
}

bool FieldRules::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (enter_moves_on_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // As Tab would: the next control in the window's focus chain.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      // This event passes through the same filter, but has no text and so is let through. The
      // leave rule can run before sendEvent returns. Returning true then keeps Enter from the
      // dialog, where it would press the default button.
      QCoreApplication::sendEvent(field_, &tab);
      return true;
    }
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)) {
      return false;
    }
    const QString text = key->text();
    if (text.isEmpty() || key->modifiers().testFlag(Qt::ControlModifier)) return false;
    const QChar c = text.front();
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;  // backspace, delete, Enter
    if (key_ && !key_(*field_, c)) return true;                   // refused
    return false;
  }
  if (event->type() == QEvent::FocusOut && leave_ && !leaving_) {
    // A leave rule may show a box and take the focus back: not again meanwhile.
    leaving_ = true;
    leave_(*field_);
    leaving_ = false;
  }
  // False lets the field handle its own focus loss, which happens after the leave rule has run.
  return false;
}

// isDigit() also accepts the digits of other scripts; the bound of 128 leaves 0 to 9.
bool digit_key(QLineEdit&, QChar typed) { return typed.isDigit() && typed.unicode() < 128; }

bool signed_digit_key(QLineEdit& field, QChar typed) {
  if (typed == '-') return field.cursorPosition() == 0 && !field.text().startsWith('-');
  return digit_key(field, typed);
}

FieldRules::KeyRule decimal_key(bool allow_sign) {
  return [allow_sign](QLineEdit& field, QChar typed) {
    if (typed == '-') return allow_sign && field.cursorPosition() == 0 && !field.text().startsWith('-');
    if (typed == ',' || typed == '.') {
      // A selection is about to be replaced, so its comma does not count: in "1,5" with ",5"
      // selected, a new comma is accepted.
      QString without = field.text();
      if (has_selection(field)) without.remove(field.selectionStart(), field.selectedText().size());
      return !without.contains(',');
    }
    return digit_key(field, typed);
  };
}

namespace {
void replace_text(QLineEdit* field, const QString& cleaned) {
  // setText() emits textChanged again; this test ends the second round, when the text is already
  // clean.
  if (cleaned == field->text()) return;
  // Moves the caret back by the number of characters dropped: "12x" with the caret at 3 becomes
  // "12" with the caret at 2.
  const int pos = field->cursorPosition() - static_cast<int>(field->text().size() - cleaned.size());
  field->setText(cleaned);
  field->setCursorPosition(std::max(0, std::min(pos, static_cast<int>(cleaned.size()))));
}
}  // namespace

void keep_digits(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
    QString cleaned;
    for (QChar c : text)
      if (c.isDigit() && c.unicode() < 128) cleaned += c;
    replace_text(field, cleaned);
  });
}

void keep_decimal(QLineEdit* field, bool allow_sign) {
  QObject::connect(field, &QLineEdit::textChanged, field, [field, allow_sign](const QString& text) {
    QString cleaned;
    bool comma = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
      QChar c = text[i];
      if (c == '.') c = ',';
      if (c == '-') {
        if (allow_sign && i == 0) cleaned += c;
      } else if (c == ',') {
        // The first comma wins and later ones vanish while their digits stay: "1.2,5" becomes
        // "1,25".
        if (!comma) cleaned += c;
        comma = true;
      } else if (c.isDigit() && c.unicode() < 128) {
        cleaned += c;
      }
    }
    replace_text(field, cleaned);
  });
}

bool has_selection(const QLineEdit& field) { return field.hasSelectedText(); }

void fill_when_empty(QLineEdit& field, const QString& fallback) {
  if (field.text().isEmpty()) field.setText(fallback);
}

void refocus(QLineEdit& field) {
  // After the field has finished losing the focus (which drops a selection).
  QTimer::singleShot(0, &field, [f = &field] {
    f->setFocus(Qt::OtherFocusReason);
    f->selectAll();
  });
}

}  // namespace ardoven::ui
