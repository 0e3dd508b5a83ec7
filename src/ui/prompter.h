#pragma once
// Every message box and file dialog of the windows goes through one Prompter,
// so that tests can record captions and texts without a modal loop.
#include <QString>
#include <QStringList>

class QWidget;

namespace ardoven::ui {

enum class BoxIcon { None, Information, Warning, Error };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A message box with OK.
  virtual void message(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon) = 0;
  // A box with OK and Cancel; true for OK.
  virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
  // File dialogs; an empty result means cancelled.
  virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) = 0;
  virtual QString open_file_name(QWidget* parent, const QString& caption, const QString& filter) = 0;
  // A message box with the given buttons, the first the default; the index
  // of the button pressed, -1 when the box was closed without one. Without
  // an implementation of its own, a prompter shows the message and answers 0.
  virtual int choose(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
                     const QStringList& buttons) {
    Q_UNUSED(buttons);
    message(parent, caption, text, icon);
    return 0;
  }
  // A folder chooser; empty when cancelled.
  virtual QString open_folder_name(QWidget* parent, const QString& caption) {
    Q_UNUSED(parent);
    Q_UNUSED(caption);
    return {};
  }

  // The common cases.
  void error(QWidget* parent, const QString& text) { message(parent, "Error", text, BoxIcon::Error); }
  void notice(QWidget* parent, const QString& text) { message(parent, "Notice", text, BoxIcon::Information); }
};

// The real boxes and dialogs.
class QtPrompter final : public Prompter {
 public:
  void message(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon) override;
  bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
  QString save_file_name(QWidget* parent, const QString& caption, const QString& suggested,
                         const QString& filter) override;
  QString open_file_name(QWidget* parent, const QString& caption, const QString& filter) override;
  int choose(QWidget* parent, const QString& caption, const QString& text, BoxIcon icon,
             const QStringList& buttons) override;
  QString open_folder_name(QWidget* parent, const QString& caption) override;
};

// Texts of the library's messages use "\r\n" between lines, as the program
// always has; a message box shows "\n".
QString box_text(const std::string& text);

}  // namespace ardoven::ui
