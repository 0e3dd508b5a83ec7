// ardoven: the desktop program. Shows the splash window (skipped with
// --no-splash or ARDOVEN_NO_SPLASH=1), loads the display font for this
// program alone and opens the main window. Given a map folder or a map's
// level.dat (as a file manager passes it), it opens the map view on that map
// instead.
#include <QApplication>
#include <QMessageBox>

#include "ui/display_font.h"
#include "ui/main_window.h"
#include "ui/map_view_window.h"
#include "ui/prompter.h"
#include "ui/quit_signals.h"
#include "ui/splash_window.h"

namespace {

// The first argument that is not an option: a map to show.
QString map_argument(const QStringList& args) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (!args[i].startsWith("--")) return args[i];
  }
  return {};
}

bool skip_splash(const QStringList& args) {
  if (args.contains("--no-splash")) return true;
  const QByteArray env = qgetenv("ARDOVEN_NO_SPLASH");
  return !env.isEmpty() && env != "0";
}

void warn_font(const QString& reason) {
  QMessageBox::warning(nullptr, "WARNING",
                       "The program couldn't load its display font (" + reason + "). Some text may be misplaced.");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ardoven");
  QApplication::setApplicationDisplayName("Ardoven");
  QApplication::setWindowIcon(QIcon(":/logo/icon.png"));
  if (const QString map = map_argument(QApplication::arguments()); !map.isEmpty()) {
    ardoven::ui::QtPrompter prompter;
    ardoven::ui::MapViewWindow view(prompter);
    view.open_map(map.toStdString());
    view.show();
    return QApplication::exec();
  }
  QString font_error;
  if (skip_splash(QApplication::arguments())) {
    font_error = ardoven::ui::load_display_font();
  } else {
    ardoven::ui::SplashWindow splash(QPixmap(":/logo/logo.png"));
    splash.fade_in();
    font_error = ardoven::ui::load_display_font();
    ardoven::ui::SplashWindow::wait(4000);
    splash.fade_out();
  }
  if (QCoreApplication::closingDown()) return 0;
  if (!font_error.isEmpty()) warn_font(font_error);
  ardoven::ui::QtPrompter prompter;
  ardoven::ui::MainWindow window(prompter);
  ardoven::ui::QuitSignals quit_signals;
  QObject::connect(&quit_signals, &ardoven::ui::QuitSignals::received, &window,
                   &ardoven::ui::MainWindow::quit_on_signal);
  window.show();
  return QApplication::exec();
}
