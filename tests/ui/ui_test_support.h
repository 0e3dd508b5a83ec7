#pragma once
// What the window tests share: a prompter that records every box instead of
// showing it, and helpers that type into and leave fields.
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <deque>
#include <functional>

#include "ui/prompter.h"

namespace ardoven::ui::test {

struct Box {
  QString caption;
  QString text;
};

class RecordingPrompter final : public Prompter {
 public:
  std::vector<Box> boxes;
  std::deque<bool> confirm_answers;  // OK when empty
  QString save_answer;
  QString open_answer;
  QString folder_answer;
  int choose_answer = 0;  // the button pressed in choose()
  QStringList last_buttons;

  void message(QWidget*, const QString& caption, const QString& text, BoxIcon) override {
    boxes.push_back({caption, text});
  }
  bool confirm(QWidget*, const QString& caption, const QString& text) override {
    boxes.push_back({caption, text});
    if (confirm_answers.empty()) return true;
    const bool answer = confirm_answers.front();
    confirm_answers.pop_front();
    return answer;
  }
  QString save_file_name(QWidget*, const QString&, const QString&, const QString&) override { return save_answer; }
  QString open_file_name(QWidget*, const QString&, const QString&) override { return open_answer; }
  QString open_folder_name(QWidget*, const QString&) override { return folder_answer; }
  int choose(QWidget*, const QString& caption, const QString& text, BoxIcon, const QStringList& buttons) override {
    boxes.push_back({caption, text});
    last_buttons = buttons;
    return choose_answer;
  }

  QString last_text() const { return boxes.empty() ? QString() : boxes.back().text; }
  QStringList texts() const {
    QStringList out;
    for (const Box& b : boxes) out << b.text;
    return out;
  }
  void clear() { boxes.clear(); }
};

// Replaces the text as typing would, key by key.
inline void type_into(QLineEdit* field, const QString& keys, bool clear_first = true) {
  if (clear_first) field->clear();
  field->setCursorPosition(static_cast<int>(field->text().size()));
  QTest::keyClicks(field, keys);
}

// The field loses the focus.
inline void leave(QWidget* field) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &out);
  QApplication::processEvents();
}

// Handles events until `done` holds or the time is up; true when it holds.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 60000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeout_ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(5);
  }
  return true;
}

template <class T>
T* child(QObject* parent, const char* name) {
  T* w = parent->findChild<T*>(name);
  if (!w) qFatal("no control named %s", name);
  return w;
}

}  // namespace ardoven::ui::test
