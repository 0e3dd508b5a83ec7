#pragma once
// Ctrl-C (SIGINT), a kill (SIGTERM) and the end of the session (SIGHUP) reach
// the window's thread as a Qt signal, so that a running job is stopped and
// removes what it wrote before the program quits, as the command line does.
#include <QObject>

class QSocketNotifier;

namespace ardoven::ui {

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; the previous ones come back on destruction. One
  // instance at a time.
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 Q_SIGNALS:
  void received(int signal_number);

 private:
  void on_readable();
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ardoven::ui
