// Takes the README's screenshots: the main window, every dialog, the about
// box and a job in progress. Run under a window system (xvfb-run):
//   ardoven-screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <iostream>

#include "ui/about_box.h"
#include "ui/biospheres_dialog.h"
#include "ui/border_dialog.h"
#include "ui/desert_dialog.h"
#include "ui/display_font.h"
#include "ui/flatmap_dialog.h"
#include "ui/inventory_dialog.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"
#include "ui/map_canvas.h"
#include "ui/map_view_window.h"
#include "ui/planetoids_dialog.h"
#include "ui/player_dialog.h"
#include "ui/preview_window.h"
#include "ui/prompter.h"
#include "ui/tunnels_dialog.h"

namespace {

using namespace ardoven::ui;

// Answers every dialog without a modal loop: the save dialog with the
// folder given, confirmations with OK.
class ScriptedPrompter final : public Prompter {
 public:
  // Read each time save_file_name() is called, so it must be set before a job is started through
  // the window.
  QString save_path;
  void message(QWidget*, const QString& caption, const QString& text, BoxIcon) override {
    std::cout << caption.toStdString() << ": " << text.toStdString() << "\n";
  }
  bool confirm(QWidget*, const QString&, const QString&) override { return true; }
  QString save_file_name(QWidget*, const QString&, const QString&, const QString&) override { return save_path; }
  QString open_file_name(QWidget*, const QString&, const QString&) override { return {}; }
};

// Runs the event loop for at least ms milliseconds. Nothing here enters app.exec(), so paints,
// timers and queued signals are handled only while this pumps them; a plain sleep would leave the
// windows unpainted. The short sleep in each round keeps the waiting loops from using a whole
// core.
void settle(int ms = 100) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// Lets pending layout and painting finish before grabbing the widget, so the caller only has to
// show it first. The picture format follows from the .png suffix.
bool save(QWidget& w, const QDir& out, const QString& name) {
  settle();
  const QString path = out.filePath(name + ".png");
  if (!w.grab().save(path)) {
    std::cerr << "cannot write " << path.toStdString() << "\n";
    return false;
  }
  std::cout << "wrote " << path.toStdString() << "\n";
  return true;
}

// For dialogs that fill their fields in load(). They are shown with show() and not exec(), which
// would block here until somebody closed them.
template <class D>
bool shot(D& dialog, const QDir& out, const QString& name) {
  dialog.load();
  dialog.show();
  const bool ok = save(dialog, out, name);
  dialog.hide();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: ardoven-screenshots OUTPUT_FOLDER\n";
    return 2;
  }
  QDir out(QString::fromLocal8Bit(argv[1]));
  out.mkpath(".");
  // A missing font is reported but does not stop the run; the pictures are then taken without it.
  if (const QString e = load_display_font(); !e.isEmpty()) std::cerr << "font: " << e.toStdString() << "\n";

  ScriptedPrompter prompter;
  MainWindow window(prompter);
  window.show();
  // Later results are joined with &=, which does not short-circuit: a picture that fails still
  // lets the others be taken, and the exit code tells of it at the end.
  bool ok = save(window, out, "main-window");

  // A reference to the window's own settings, not a copy. The dialogs below are hidden without OK
  // being pressed.
  ardoven::AllSettings& s = window.settings();
  FlatmapDialog flat(s.flat, prompter);
  ok &= shot(flat, out, "dialog-flatmap");
  PlayerDialog player(s.level, prompter);
  ok &= shot(player, out, "dialog-player");
  std::vector<ardoven::InventoryItem> kit = ardoven::inventory_preset(ardoven::InventoryPreset::Starter);
  kit.push_back({306, 40, 1, 103});  // a worn iron helmet
  InventoryDialog inventory(kit, prompter);
  ok &= shot(inventory, out, "dialog-inventory");
  PlanetoidsDialog planetoids(s.planetoids, prompter);
  ok &= shot(planetoids, out, "dialog-planetoids");
  TunnelsDialog tunnels(s.tunnels, prompter);
  ok &= shot(tunnels, out, "dialog-tunnels");
  BiospheresDialog biospheres(s.biospheres, s.border, prompter);
  ok &= shot(biospheres, out, "dialog-biospheres");
  DesertDialog desert(s.desert, prompter);
  ok &= shot(desert, out, "dialog-desert");
  // The border kind is changed on a copy, so the jobs run later from the window keep the border
  // they had.
  ardoven::AllSettings castle = s;
  castle.border.border_kind = 3;
  BorderDialog border(castle, prompter);
  ok &= shot(border, out, "dialog-border");
  LoadDialog load(s, prompter);
  load.show();
  ok &= save(load, out, "dialog-load");
  load.hide();
  AboutBox about;
  about.show();
  ok &= save(about, out, "about");
  about.hide();
  QWidget& legend = *window.preview().legend();
  legend.show();
  ok &= save(legend, out, "preview-legend");
  legend.hide();

  // A job in progress: a flat map large enough to be caught running.
  QTemporaryDir folder;
  // The maps go to a temporary folder that is removed when main() returns.
  prompter.save_path = QDir(folder.path()).filePath("level.dat");
  window.findChild<QLineEdit*>("Edit1")->setText("160");
  window.generate_clicked();
  // Waits until a third of the work is done, for example position 100 of 300. A maximum of 0 means
  // that no progress has been reported yet. After 20 seconds the picture is taken whatever the
  // state.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000 && (window.progress().progress_max == 0 ||
                                 window.progress().progress_position < window.progress().progress_max / 3))
    settle(50);
  ok &= save(window, out, "job-in-progress");
  // Stopping is only a request, so the runner is given up to 20 seconds to end before the next job
  // is started from the same window.
  window.stop_clicked();
  t.restart();
  while (window.runner().running() && t.elapsed() < 20000) settle(50);

  // The map view on three world types, a little zoomed in, and the biome
  // preview of the Original Map.
  auto make_map = [&](int type, const QString& sid, const QString& name) {
    window.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(type);
    window.findChild<QLineEdit*>("Edit1")->setText("32");
    window.findChild<QLineEdit*>("Edit4")->setText(sid);
    window.findChild<QLineEdit*>("Edit3")->setText(name);
    window.generate_clicked();
    // Two waits share this timer: up to 5 seconds for the job to be seen running, then until it
    // ends or 300 seconds have passed since the start. Without the first, a job not yet running
    // would be taken for a finished one.
    QElapsedTimer job;
    job.start();
    while (job.elapsed() < 5000 && !window.runner().running()) settle(20);
    while (window.runner().running() && job.elapsed() < 300000) settle(50);
    // The path is built from the name alone and says nothing about whether the job succeeded.
    return std::filesystem::path(folder.path().toStdString()) / name.toStdString();
  };
  auto view_shot = [&](const std::filesystem::path& map, const QString& shot_name) {
    MapViewWindow view(prompter);
    view.resize(1000, 640);
    view.open_map(map);
    view.show();
    // Both conditions are needed: the view may not be drawing yet and still have no picture. The
    // wait ends after 60 seconds at the latest.
    QElapsedTimer drawing;
    drawing.start();
    while ((view.drawing() || view.canvas()->picture().isNull()) && drawing.elapsed() < 60000) settle(50);
    // Zooms only after the wait for the picture; save() then gives the view time to repaint.
    view.canvas()->zoom_by(1.5);
    return save(view, out, shot_name);
  };
  ok &= view_shot(make_map(1, "42", "Original"), "map-view-original");
  ok &= view_shot(make_map(5, "7", "Planetoids"), "map-view-planetoids");
  ok &= view_shot(make_map(4, "42", "Islands"), "map-view-islands");
  // The biome preview is started from the main window's fields, which still hold the values of the
  // last map made, so type, size and seed are set again.
  window.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
  window.findChild<QLineEdit*>("Edit1")->setText("64");
  window.findChild<QLineEdit*>("Edit4")->setText("42");
  window.preview_biomes_clicked();
  // No map view after the click counts as a failed picture and makes the exit code 1.
  if (MapViewWindow* biomes = window.map_view()) {
    biomes->resize(1000, 640);
    QElapsedTimer drawing;
    drawing.start();
    while ((biomes->drawing() || biomes->canvas()->picture().isNull()) && drawing.elapsed() < 60000) settle(50);
    ok &= save(*biomes, out, "biome-preview");
  } else {
    ok = false;
  }
  return ok ? 0 : 1;
}
