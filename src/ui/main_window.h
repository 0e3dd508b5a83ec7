#pragma once
// The main window: the general settings, the world type with its preview,
// the dialogs of every settings record, Generate map and Stop generation, and
// the status line that the job's messages drive.
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "job/progress_model.h"
#include "random/rnd.h"
#include "settings/records.h"
#include "ui/app_messages.h"
#include "ui/job_runner.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAction;
class QDialog;

namespace ardoven::ui {

class Prompter;
class StatusLine;
class FlatmapDialog;
class ForestDialog;
class PlayerDialog;
class IslandsDialog;
class PlanetoidsDialog;
class TunnelsDialog;
class BiospheresDialog;
class DesertDialog;
class BorderDialog;
class LoadDialog;
class PreviewWindow;
class AboutBox;
class MapViewWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Prompter& prompter, QWidget* parent = nullptr);
  ~MainWindow() override;

  AllSettings& settings() { return settings_; }
  const ProgressModel& progress() const { return model_; }
  JobRunner& runner() { return *runner_; }
  PreviewWindow& preview() { return *preview_; }
  QStringList log_lines() const;

  // Opens a dialog modally; tests replace it to drive dialogs without a loop.
  std::function<int(QDialog&)> run_dialog;

  // The handlers, by control.
  void generate_clicked();             // Button9
  void stop_clicked();                 // Button13
  void world_settings_clicked();       // Button1
  void border_settings_clicked();      // Button2
  void feature_settings_clicked();     // Button3
  void player_settings_clicked();      // Button4
  void new_sid_clicked();              // Button6
  void load_settings_clicked();        // Button8
  void world_type_changed(int index);  // ComboBox1
  void test_provider_clicked();        // the hidden "Test provider"
  void open_map_clicked();             // File, Open map...
  void preview_biomes_clicked();       // PreviewBiomes
  // Opens the map view (one for the window) on a map folder or its level.dat.
  MapViewWindow* show_map(const std::filesystem::path& path);
  MapViewWindow* map_view() const;  // null until one is opened
  // A stop signal (see quit_signals.h): a running job is stopped and removes
  // what it wrote, then the program quits with 128 + the signal's number;
  // no box is shown for that job.
  void quit_on_signal(int signal_number);
  // Puts the settings (after a load) back into the controls.
  void show_settings();

  // The picture the world-type list shows for an index (250 x 200).
  static QPixmap world_preview(int index);

 Q_SIGNALS:
  // After every job, on the window's thread.
  void job_finished(const ardoven::JobResult& result);

 private:
  void build_controls();
  void build_menu();
  void install_rules();
  void app_mes(int number, std::int32_t w, std::int32_t l);
  void apply_busy(bool busy);
  void sync_log();
  void append_log(const QString& line);
  void on_job_finished(const JobResult& result);
  void raining_changed();
  void square_changed();
  bool read_general(GeneralSettings& g);
  MapViewWindow& map_view_window();

  Prompter& prompter_;
  AllSettings settings_;
  ProgressModel model_;
  Rnd sid_random_;
  WindowSink sink_;
  std::unique_ptr<AppMes> app_mes_;
  JobRunner* runner_;
  std::size_t log_shown_ = 0;
  std::filesystem::path last_map_;
  int quit_code_ = 0;  // set by a stop signal

  // Controls, by their names.
  QLineEdit *edit1_, *edit2_, *edit3_, *edit4_, *edit6_, *edit7_, *edit8_, *edit9_;
  QLabel* label_length_;
  QCheckBox *check1_, *check2_, *check3_, *check4_, *check5_;
  QComboBox *combo1_, *combo2_;
  QLabel* image1_;
  QPushButton *button1_, *button2_, *button3_, *button4_, *button6_, *button8_, *button9_, *button13_;
  QPlainTextEdit* memo1_;
  QAction* open_folder_;
  QAction* show_last_map_;
  QPushButton* preview_biomes_;
  QPointer<MapViewWindow> map_view_;
  StatusLine* status_;

  FlatmapDialog* flatmap_;
  ForestDialog* forest_;
  PlayerDialog* player_;
  IslandsDialog* islands_;
  PlanetoidsDialog* planetoids_;
  TunnelsDialog* tunnels_;
  BiospheresDialog* biospheres_;
  DesertDialog* desert_;
  BorderDialog* border_;
  LoadDialog* load_;
  PreviewWindow* preview_;
  AboutBox* about_;
};

}  // namespace ardoven::ui
