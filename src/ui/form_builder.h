/*
 * Creates a control, gives it an object name and sets its place in one call, in pixels relative to
 * the parent passed in. That parent also owns the control, so callers keep plain pointers and
 * delete nothing. Controls inside a group box take the box as parent and count from its corner.
 */
#pragma once
// Small helpers that place named controls at fixed positions, as the
// program's fixed-size windows are laid out.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string_view>
#include <vector>

namespace ardoven::ui::form {

// Returns the same pointer with its own type, so a call can wrap `new`. A null name leaves the
// object name unset.
template <class W>
W* named(W* widget, const char* name) {
  if (name) widget->setObjectName(name);
  return widget;
}

inline QGroupBox* group(QWidget* parent, const QString& title, int x, int y, int w, int h) {
  auto* g = new QGroupBox(title, parent);
  g->setGeometry(x, y, w, h);
  return g;
}

inline QLabel* label(QWidget* parent, const QString& text, int x, int y, const char* name = nullptr) {
  auto* l = named(new QLabel(text, parent), name);
  // Sits 3 pixels lower than asked, so y 22 puts the top edge at 25.
  l->move(x, y + 3);
  l->adjustSize();
  return l;
}

inline QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
  auto* e = named(new QLineEdit(text, parent), name);
  e->setGeometry(x, y, w, 22);
  return e;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 25) {
  auto* b = named(new QPushButton(text, parent), name);
  b->setGeometry(x, y, w, h);
  return b;
}

inline QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* c = named(new QCheckBox(text, parent), name);
  c->move(x, y);
  c->adjustSize();
  return c;
}

inline QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
  auto* c = named(new QComboBox(parent), name);
  c->addItems(items);
  c->setGeometry(x, y, w, 24);
  return c;
}

inline QStringList items_of(const std::vector<std::string_view>& names) {
  QStringList out;
  // A string_view need not end in a zero byte, so its length is passed along.
  for (std::string_view n : names) out << QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
  return out;
}

}  // namespace ardoven::ui::form
