/*
 * Drives the main window, from the entry of settings to the end of a generation job. The dialogs
 * edit records inside settings_, while the general fields are read into a copy and stored when a
 * job is about to start. A running job reports through posted messages that reach app_mes(), which
 * updates model_ first and then the widgets; its end arrives through on_job_finished().
 * model_.busy decides which controls may be used, so it has to be up to date before the enabling
 * code runs.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "settings/text.h"
#include "settings/validation.h"
#include "terrain/biome.h"
#include "terrain/chunk_provider.h"
#include "ui/about_box.h"
#include "ui/biospheres_dialog.h"
#include "ui/border_dialog.h"
#include "ui/desert_dialog.h"
#include "ui/field_rules.h"
#include "ui/flatmap_dialog.h"
#include "ui/forest_dialog.h"
#include "ui/form_builder.h"
#include "ui/islands_dialog.h"
#include "ui/load_dialog.h"
#include "ui/map_view_window.h"
#include "ui/planetoids_dialog.h"
#include "ui/player_dialog.h"
#include "ui/preview_window.h"
#include "ui/prompter.h"
#include "ui/status_line.h"
#include "ui/tunnels_dialog.h"
#include "worlds/generate.h"

namespace ardoven::ui {

namespace {

constexpr int kClientWidth = 962;
constexpr int kClientHeight = 387;
constexpr int kSidMaxChars = 20;

// The position in this list is the world type number: it is compared with WorldType, stored in
// settings_.world_type and used as index by world_settings_clicked() and world_preview(). A new
// type goes into all of them at the same place.
const char* const kWorldTypes[] = {"Flat map",         "Original Map \"like Vorne\"",
                                   "Forest map",       "Desert map",
                                   "Floating islands", "Planetoids",
                                   "BioSpheres",       "Golden tunnels"};

using namespace form;

// Chunks per second as text, with one decimal below 100 and none from there on. Less than one
// second counts as one, which avoids a division by zero: 400 chunks in 7 seconds give "57.1", 400
// in 0 seconds give "400".
QString seconds_rate(std::int64_t chunks, std::int64_t seconds) {
  const double rate = static_cast<double>(chunks) / static_cast<double>(std::max<std::int64_t>(seconds, 1));
  return QString::number(rate, 'f', rate >= 100 ? 0 : 1);
}

QString size_text(std::int64_t bytes) {
  if (bytes >= 1024 * 1024) return QString("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
  if (bytes >= 1024) return QString("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
  return QString("%1 bytes").arg(bytes);
}

}  // namespace

// The dialogs are built on references into settings_. Later code therefore assigns new values to
// that object as a whole, which leaves the references valid, and does not put another object in
// its place.
MainWindow::MainWindow(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent),
      prompter_(prompter),
      model_(settings_.level),
      sid_random_(),
      sink_(this),
      runner_(new JobRunner(sink_, this)) {
  setObjectName("main");
  setWindowTitle("Ardoven");
  // A fixed-size window: no maximise button.
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // The window shows its dialogs through this callable; by default it blocks in exec() until the
  // dialog is closed.
  run_dialog = [](QDialog& d) { return d.exec(); };
  build_controls();
  build_menu();
  install_rules();

  flatmap_ = new FlatmapDialog(settings_.flat, prompter_, this);
  forest_ = new ForestDialog(settings_.forest, prompter_, this);
  player_ = new PlayerDialog(settings_.level, prompter_, this);
  islands_ = new IslandsDialog(settings_.islands, prompter_, this);
  planetoids_ = new PlanetoidsDialog(settings_.planetoids, prompter_, this);
  tunnels_ = new TunnelsDialog(settings_.tunnels, prompter_, this);
  biospheres_ = new BiospheresDialog(settings_.biospheres, settings_.border, prompter_, this);
  desert_ = new DesertDialog(settings_.desert, prompter_, this);
  border_ = new BorderDialog(settings_, prompter_, this);
  load_ = new LoadDialog(settings_, prompter_, this);
  preview_ = new PreviewWindow(prompter_, this);
  about_ = new AboutBox(this);
  // The loader has written straight into settings_, so the widgets are refreshed from there, and
  // the biospheres dialog is given the loaded record as well.
  connect(load_, &LoadDialog::loaded, this, [this] {
    show_settings();
    biospheres_->remember_from(settings_.biospheres);
  });

  // The first SID comes from the clock-seeded generator.
  edit4_->setText(QString::number(sid_random_.NextLong()));
  // The widgets got their first state before their signals were connected, so the handlers are
  // called once by hand to bring the picture, the length field and the thunder box into line.
  world_type_changed(0);
  raining_changed();
  square_changed();

  // A filter on the application object sees the events of all its objects on this thread, among
  // them the job's messages posted to this window, and hands those on to app_mes(). It captures
  // this window, hence its removal in the destructor.
  app_mes_ = std::make_unique<AppMes>([this](int n, std::int32_t w, std::int32_t l) { app_mes(n, w, l); });
  qApp->installEventFilter(app_mes_.get());
  connect(runner_, &JobRunner::finished, this, &MainWindow::on_job_finished);
}

MainWindow::~MainWindow() {
  // A running job posts to this window and reads its records: stop it and
  // wait for its end before any of them goes.
  delete runner_;
  runner_ = nullptr;
  // The application may already be gone when the window is destroyed, so qApp is tested first.
  if (qApp && app_mes_) qApp->removeEventFilter(app_mes_.get());
}

// Lays out the controls at fixed positions and gives them object names. The signals are connected
// at the end on purpose of order: ticking "Square map" or filling the type list earlier would
// otherwise run handlers that use widgets not created yet, such as edit2_ or image1_.
void MainWindow::build_controls() {
  auto* central = new QWidget(this);
  central->setFixedSize(kClientWidth, kClientHeight - 22);
  setCentralWidget(central);

  // General settings: the map, its name and seed, and the game's options.
  auto* general = group(central, "General settings", 8, 4, 310, 352);
  label(general, "Map name:", 10, 22);
  edit3_ = edit(general, "Edit3", "New map", 110, 22, 190);
  label(general, "SID:", 10, 50);
  edit4_ = edit(general, "Edit4", "", 110, 50, 190);
  button6_ = button(general, "Button6", "New SID", 110, 78, 92);
  button8_ = button(general, "Button8", "Load settings", 208, 78, 92);
  auto* size = group(general, "Map size", 10, 108, 290, 104);
  check1_ = check(size, "CheckBox1", "Square map", 10, 20);
  check1_->setChecked(true);
  label(size, "Map width (in chunks)", 10, 44);
  edit1_ = edit(size, "Edit1", "20", 200, 44, 80);
  label_length_ = label(size, "Map length (in chunks)", 10, 72);
  label_length_->setObjectName("LabelLength");
  edit2_ = edit(size, "Edit2", "20", 200, 72, 80);
  check2_ = check(general, "CheckBox2", "Populate chunks", 10, 220);
  label(general, "Game type:", 10, 246);
  combo2_ = named(new QComboBox(general), "ComboBox2");
  combo2_->addItems({"Survival", "Creative", "Hardcore"});
  combo2_->setGeometry(110, 246, 190, 22);
  check3_ = check(general, "CheckBox3", "Set option \"Generate structures\"", 10, 276);

  // Weather and time of day.
  auto* weather = group(central, "Weather", 326, 4, 310, 152);
  check4_ = check(weather, "CheckBox4", "Raining", 10, 20);
  label(weather, "Time until rain starts/stops (in seconds):", 10, 40);
  edit6_ = edit(weather, "Edit6", "2500", 10, 62, 100);
  check5_ = check(weather, "CheckBox5", "Thundering", 10, 88);
  label(weather, "Time until thunder starts/stops (in seconds):", 10, 106);
  edit7_ = edit(weather, "Edit7", "8000", 10, 128, 100);
  auto* time = group(central, "Time of the day", 326, 160, 310, 50);
  label(time, "Hours:", 10, 20);
  edit8_ = edit(time, "Edit8", "6", 70, 20, 40);
  label(time, "Minutes:", 150, 20);
  edit9_ = edit(time, "Edit9", "0", 220, 20, 40);

  auto* world_settings = group(central, "World generation settings", 644, 304, 310, 52);
  button1_ = button(world_settings, "Button1", "Settings", 10, 20, 290, 24);
  auto* border = group(central, "Map border settings", 326, 214, 152, 48);
  button2_ = button(border, "Button2", "Settings", 10, 18, 132, 24);
  auto* features = group(central, "Feature settings", 484, 214, 152, 48);
  button3_ = button(features, "Button3", "Settings", 10, 18, 132, 24);
  auto* player = group(central, "Player settings", 326, 266, 152, 48);
  button4_ = button(player, "Button4", "Settings", 10, 18, 132, 24);
  button9_ = button(central, "Button9", "Generate map", 326, 320, 152, 34);
  button13_ = button(central, "Button13", "Stop generation", 484, 320, 152, 34);
  // Stop is the reverse of the other controls: apply_busy() enables it while a job runs.
  button13_->setEnabled(false);

  // World type and its preview.
  auto* type = group(central, "World type", 644, 4, 310, 54);
  combo1_ = named(new QComboBox(type), "ComboBox1");
  for (const char* t : kWorldTypes) combo1_->addItem(t);
  combo1_->setGeometry(10, 22, 290, 24);
  auto* preview = group(central, "World type preview", 644, 60, 310, 240);
  image1_ = named(new QLabel(preview), "Image1");
  image1_->setGeometry(30, 24, 250, 200);
  // Over the picture's lower right corner, for the types of the game's terrain.
  preview_biomes_ = button(preview, "PreviewBiomes", "Preview biomes", 176, 196, 100);
  preview_biomes_->setToolTip("The biomes this SID gives the map, before it is made");

  // Hidden: the log list and its helpers.
  memo1_ = named(new QPlainTextEdit(central), "Memo1");
  memo1_->setReadOnly(true);
  memo1_->setGeometry(644, 300, 310, 60);
  memo1_->hide();
  auto* clear = button(central, "ButtonClear", "Clear", 0, 0, 60);
  clear->hide();
  connect(clear, &QPushButton::clicked, memo1_, &QPlainTextEdit::clear);
  auto* show_preview = button(central, "ButtonShowPreview", "show preview", 0, 0, 60);
  show_preview->hide();
  connect(show_preview, &QPushButton::clicked, this, [this] { preview_->show_preview(); });
  auto* test_provider = button(central, "ButtonTestProvider", "Test provider", 0, 0, 60);
  test_provider->hide();
  connect(test_provider, &QPushButton::clicked, this, &MainWindow::test_provider_clicked);

  status_ = new StatusLine(this);
  statusBar()->setSizeGripEnabled(false);
  statusBar()->setContentsMargins(0, 0, 0, 0);
  statusBar()->addWidget(status_, 1);
  // The layout holds the window at its size hint, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(button1_, &QPushButton::clicked, this, &MainWindow::world_settings_clicked);
  connect(button2_, &QPushButton::clicked, this, &MainWindow::border_settings_clicked);
  connect(button3_, &QPushButton::clicked, this, &MainWindow::feature_settings_clicked);
  connect(button4_, &QPushButton::clicked, this, &MainWindow::player_settings_clicked);
  connect(button6_, &QPushButton::clicked, this, &MainWindow::new_sid_clicked);
  connect(button8_, &QPushButton::clicked, this, &MainWindow::load_settings_clicked);
  connect(button9_, &QPushButton::clicked, this, &MainWindow::generate_clicked);
  connect(preview_biomes_, &QPushButton::clicked, this, &MainWindow::preview_biomes_clicked);
  preview_biomes_->setVisible(combo1_->currentIndex() == static_cast<int>(WorldType::Original));
  connect(button13_, &QPushButton::clicked, this, &MainWindow::stop_clicked);
  connect(combo1_, &QComboBox::currentIndexChanged, this, &MainWindow::world_type_changed);
  connect(check4_, &QCheckBox::toggled, this, &MainWindow::raining_changed);
  connect(check1_, &QCheckBox::toggled, this, &MainWindow::square_changed);
}

// Two of the actions work on last_map_, which is empty until a job has been started. They begin
// disabled and are enabled by on_job_finished() once a map is complete.
void MainWindow::build_menu() {
  QMenu* file = menuBar()->addMenu("File");
  open_folder_ = file->addAction("Open map folder", this, [this] {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(last_map_.string())));
  });
  open_folder_->setObjectName("OpenMapFolder");
  open_folder_->setEnabled(false);
  QAction* open_map = file->addAction("Open map...", this, &MainWindow::open_map_clicked);
  open_map->setObjectName("OpenMap");
  show_last_map_ = file->addAction("Show last map", this, [this] { show_map(last_map_); });
  show_last_map_->setObjectName("ShowLastMap");
  show_last_map_->setEnabled(false);
  QAction* exit = file->addAction("Exit", qApp, &QCoreApplication::quit);
  exit->setObjectName("Exit1");
  QMenu* about = menuBar()->addMenu("About");
  QAction* about_action = about->addAction("About", this, [this] { run_dialog(*about_); });
  about_action->setObjectName("About1");
}

// Sets what each field accepts. The key tests look at single characters as they are typed, the
// optional second function looks at the finished text, and the textChanged handlers also catch
// text that arrives by pasting or from setText().
void MainWindow::install_rules() {
  // Map name: letters, digits and "_".
  FieldRules::install(edit3_,
                      [](QLineEdit&, QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == '_'); });
  // SID: at most 20 characters, "-" only in front.
  FieldRules::install(
      edit4_,
      [](QLineEdit& field, QChar c) {
        // In a full field a character is still accepted when there is a selection, because it
        // replaces the selected text instead of adding to it. Twenty characters hold a sign and 19
        // digits, as many as the lowest 64-bit number, -9223372036854775808, needs.
        if (field.text().size() >= kSidMaxChars && !has_selection(field)) return false;
        return signed_digit_key(field, c);
      },
      [this](QLineEdit& field) {
        if (field.text().isEmpty()) return;
        const std::string message = check_sid(field.text().toStdString());
        if (message.empty()) return;
        prompter_.error(this, box_text(message));
        refocus(field);
      });
  // Cuts the text to 20 characters and keeps a "-" only at the front: "-5-6" becomes "-56" and
  // "12-34" becomes "1234". The setText() inside emits textChanged again, but the second pass
  // finds nothing to clean and stops there.
  connect(edit4_, &QLineEdit::textChanged, this, [this](const QString& text) {
    QString cleaned = text.left(kSidMaxChars);
    if (cleaned.size() > 1) cleaned = cleaned.left(1) + cleaned.mid(1).remove('-');
    if (cleaned != text) {
      // setText() moves the cursor to the end, so its place is saved and put back, limited to the
      // new length in case the text became shorter.
      const int pos = edit4_->cursorPosition();
      edit4_->setText(cleaned);
      edit4_->setCursorPosition(std::min<int>(pos, static_cast<int>(cleaned.size())));
    }
  });
  for (QLineEdit* e : {edit1_, edit2_}) {
    FieldRules::install(e, digit_key);
    keep_digits(e);
  }
  // While the map is square the length follows the width with every change; the length field
  // itself is disabled then.
  connect(edit1_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (check1_->isChecked()) edit2_->setText(text);
  });
  for (QLineEdit* e : {edit6_, edit7_}) {
    // Eight digits give at most 99999999, which fits a 32-bit integer.
    e->setMaxLength(8);
    FieldRules::install(e, digit_key, [](QLineEdit& field) { fill_when_empty(field, "0"); });
    keep_digits(e);
  }
  struct Clock {
    QLineEdit* field;
    int max;
    const char* message;
  };
  for (const Clock& c :
       {Clock{edit8_, 23, "Hours must be between 0 and 23"}, Clock{edit9_, 59, "Minutes must be between 0 and 59"}}) {
    c.field->setMaxLength(2);
    keep_digits(c.field);
    // The row is captured by value, because the list it comes from is a temporary that ends with
    // the loop while the function stays installed.
    FieldRules::install(c.field, digit_key, [this, c](QLineEdit& field) {
      fill_when_empty(field, "0");
      // With two characters at most, toInt() cannot overflow. In the hours field "23" passes,
      // while "24" is reported and the focus goes back to the field.
      if (field.text().toInt() > c.max) {
        prompter_.error(this, c.message);
        refocus(field);
      }
    });
  }
}

// Thunder depends on rain: taking away the rain also clears the thunder tick, and the box can be
// used only while it rains and no job is running.
void MainWindow::raining_changed() {
  if (!check4_->isChecked()) check5_->setChecked(false);
  check5_->setEnabled(check4_->isChecked() && !model_.busy);
}

// Ticking the box overwrites the length with the width. Unticking it keeps the copied length as a
// starting value and opens the field, unless a job is running.
void MainWindow::square_changed() {
  const bool square = check1_->isChecked();
  if (square) edit2_->setText(edit1_->text());
  edit2_->setEnabled(!square && !model_.busy);
  label_length_->setEnabled(!square);
}

// Returns a picture of 250 by 200 pixels in every case. An index outside 0 to 7, such as the -1 of
// a list without a choice, or a picture that does not load gives a plain area in the window's
// colour.
QPixmap MainWindow::world_preview(int index) {
  static const char* const kPictures[] = {
      ":/previews/flat.png",    ":/previews/original.png",   ":/previews/forest.png",     ":/previews/desert.png",
      ":/previews/islands.png", ":/previews/planetoids.png", ":/previews/biospheres.png", ":/previews/tunnels.png"};
  QPixmap picture(250, 200);
  picture.fill(QApplication::palette().color(QPalette::Window));
  const char* file = index >= 0 && index < 8 ? kPictures[index] : nullptr;
  if (file) {
    QPixmap loaded(file);
    if (!loaded.isNull()) picture = loaded.scaled(250, 200);
  }
  return picture;
}

void MainWindow::world_type_changed(int index) {
  image1_->setPixmap(world_preview(index));
  preview_biomes_->setVisible(index == static_cast<int>(WorldType::Original) ||
                              index == static_cast<int>(WorldType::Forest));
  // The new type is entered in the settings here, not only on the screen; messages that come back
  // are shown as notices and do not undo the choice.
  for (const CheckMessage& m : change_world_type(settings_, index)) prompter_.notice(this, box_text(m.text));
}

MapViewWindow* MainWindow::map_view() const { return map_view_.data(); }

// Creates the map view on first use and again after it was closed: closing deletes the window,
// which sets the guarded pointer map_view_ to null. Callers should fetch it here each time instead
// of keeping the reference.
MapViewWindow& MainWindow::map_view_window() {
  if (!map_view_) {
    map_view_ = new MapViewWindow(prompter_, this);
    map_view_->setAttribute(Qt::WA_DeleteOnClose);
  }
  return *map_view_;
}

MapViewWindow* MainWindow::show_map(const std::filesystem::path& path) {
  map_view_window().open_map(path);
  map_view_->show();
  map_view_->raise();
  return map_view_;
}

void MainWindow::open_map_clicked() {
  const QString folder = prompter_.open_folder_name(this, "Open map");
  if (folder.isEmpty()) return;
  show_map(folder.toStdString());  // a folder that is no map is named as such there
}

void MainWindow::preview_biomes_clicked() {
  // Works on a copy, so a preview checks the fields without storing them in the settings.
  GeneralSettings general = settings_.general;
  if (!read_general(general)) return;
  // The size is entered in chunks and the view wants blocks, 16 to a chunk side: a map of 20 by 20
  // chunks is shown as 320 by 320 blocks.
  const ChunkRect r = ChunkRect::centred(general.map_width, general.map_length);
  map_view_window().show_biomes(general.seed, QRect(r.x_min * 16, r.z_min * 16, r.width() * 16, r.length() * 16));
  map_view_->show();
  map_view_->raise();
}

void MainWindow::new_sid_clicked() { edit4_->setText(QString::number(sid_random_.NextLong())); }

// Opens the dialog that belongs to the chosen world type. load() is called before each showing
// because the dialogs live as long as the window and would otherwise still hold what was typed
// before a Cancel.
void MainWindow::world_settings_clicked() {
  switch (combo1_->currentIndex()) {
    case 0:
      flatmap_->load();
      run_dialog(*flatmap_);
      break;
    case 1:
      prompter_.notice(this, "There are no settings yet.");
      break;
    case 2:
      forest_->load();
      run_dialog(*forest_);
      break;
    case 3:
      desert_->load();
      run_dialog(*desert_);
      break;
    case 4:
      islands_->load();
      run_dialog(*islands_);
      break;
    case 5:
      planetoids_->load();
      run_dialog(*planetoids_);
      break;
    case 6:
      biospheres_->load();
      run_dialog(*biospheres_);
      break;
    case 7:
      tunnels_->load();
      run_dialog(*tunnels_);
      break;
    default:
      prompter_.error(this, "Map settings not yet implemented");
      break;
  }
}

void MainWindow::border_settings_clicked() {
  border_->load();
  run_dialog(*border_);
}

void MainWindow::feature_settings_clicked() { prompter_.message(this, "", "Not ready yet", BoxIcon::None); }

void MainWindow::player_settings_clicked() {
  player_->load();
  run_dialog(*player_);
}

void MainWindow::load_settings_clicked() {
  // The dialog is reused, so a file opened in an earlier showing is dropped first.
  load_->reset();
  run_dialog(*load_);
}

// Copies the general settings and the world type into the widgets. The order matters because the
// change handlers are live while the fields are being filled.
void MainWindow::show_settings() {
  const GeneralSettings& g = settings_.general;
  edit4_->setText(QString::number(g.seed));
  // The square tick is set before the width: for a map of 20 by 30 it is already off when the
  // width arrives, so the handler does not copy 20 into the length.
  check1_->setChecked(g.map_width == g.map_length);
  edit1_->setText(QString::number(g.map_width));
  edit2_->setText(QString::number(g.map_length));
  // Called directly because setChecked() emits nothing when the tick stays the same, and the
  // length field still has to be enabled or disabled to match.
  square_changed();
  check2_->setChecked(g.populate != 0);
  check3_->setChecked(g.map_features != 0);
  combo2_->setCurrentIndex(g.game_type);
  check4_->setChecked(g.raining != 0);
  edit6_->setText(QString::number(g.rain_time));
  check5_->setChecked(g.thundering != 0);
  edit7_->setText(QString::number(g.thunder_time));
  // Runs after both ticks are set, so a record with thunder but no rain is shown without thunder.
  raining_changed();
  // The list's change handler runs even when the index stays the same.
  const QSignalBlocker block(combo1_);
  combo1_->setCurrentIndex(settings_.world_type);
  world_type_changed(settings_.world_type);
}

// Checks the fields and fills g from them. It returns false after showing the first error, and g
// is written only when both the values and the map name have passed, so a failed call leaves it
// unchanged. Members that have no field here keep what the caller put in.
bool MainWindow::read_general(GeneralSettings& g) {
  GeneralInput in;
  in.width = edit1_->text().toStdString();
  in.length = edit2_->text().toStdString();
  in.sid = edit4_->text().toStdString();
  in.hours = edit8_->text().toStdString();
  in.minutes = edit9_->text().toStdString();
  in.rain_time = edit6_->text().toStdString();
  in.thunder_time = edit7_->text().toStdString();
  in.world_type = combo1_->currentIndex();
  // The checked numbers are collected apart from g, because the map name can still be refused
  // after them.
  GeneralValues v;
  const CheckMessages messages = check_general(in, v);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return false;
  }
  const std::string name = edit3_->text().toStdString();
  if (const std::string message = check_map_name(name); !message.empty()) {
    prompter_.error(this, box_text(message));
    return false;
  }
  g.map_width = v.width;
  g.map_length = v.length;
  g.seed = v.seed;
  g.hours = v.hours;
  g.minutes = v.minutes;
  g.rain_time = v.rain_time;
  g.thunder_time = v.thunder_time;
  g.map_name = name;
  g.populate = check2_->isChecked() ? 1 : 0;
  g.game_type = combo2_->currentIndex();
  g.map_features = check3_->isChecked() ? 1 : 0;
  g.raining = check4_->isChecked() ? 1 : 0;
  g.thundering = check5_->isChecked() ? 1 : 0;
  return true;
}

// Takes a job from the fields to a running state: check the general fields and all records, ask
// for the folder, complete an interrupted swap, ask before rewriting, then store the settings and
// start. Up to the assignment to settings_ the work is done on copies, so leaving early at a check
// or a question keeps the settings as they were.
void MainWindow::generate_clicked() {
  if (runner_->running()) return;
  const int type = combo1_->currentIndex();
  GeneralSettings general = settings_.general;
  if (!read_general(general)) return;
  if (!world_type_available(type)) {
    prompter_.error(this, kWorldTypeNotBuilt);
    return;
  }
  // The dialogs keep their records valid; a loaded file may not have been.
  AllSettings probe = settings_;
  probe.world_type = type;
  probe.general = general;
  // The check may correct values in probe as well as report on them. Errors end the attempt here;
  // the remaining messages are kept and shown once the user has agreed to the job.
  const CheckMessages checked = check_all(probe);
  if (has_error(checked)) {
    prompter_.error(this, box_text(first_error(checked)));
    return;
  }

  const QString raw = prompter_.save_file_name(this, "Save map", "level.dat", "Dat-files (*.dat)");
  if (raw.isEmpty()) return;
  append_log("Raw path:" + raw);
  // Only the folder of the chosen path is used. The file name is dropped, and the map's own folder
  // is derived from this one and the map name.
  QString folder_text = QDir::toNativeSeparators(QFileInfo(raw).absolutePath());
  // A root folder already ends in a separator and must not get a second one.
  if (!folder_text.endsWith(QDir::separator())) folder_text += QDir::separator();
  append_log("Path:" + folder_text);
  const std::filesystem::path folder = folder_text.toStdString();

  // A swap an interrupted job left half-done is completed first: the map is
  // whole again before the question whether to rewrite it.
  const RecoveryResult recovered = JobRunner::recover(folder, general.map_name);
  if (recovered.outcome == Recovery::Failed) {
    prompter_.error(this, box_text(recovered.message));
    return;
  }
  if (recovered.outcome == Recovery::Completed) {
    append_log(QString::fromStdString(recovered.message));
    prompter_.notice(this, QString::fromStdString(recovered.message));
  }

  bool overwrite = false;
  if (JobRunner::map_exists(folder, general.map_name)) {
    // Asked after the recovery, so the answer concerns the map as it now stands. The agreement is
    // passed to start(), which needs it to rewrite an existing map.
    if (!prompter_.confirm(this, "Confirmation", box_text(overwrite_question(probe)))) return;
    overwrite = true;
    if (JobRunner::has_region_folder(folder, general.map_name)) append_log("File exists and directory exists");
  }

  // The job runs with what the dialogs would have stored (a loaded file may
  // hold values they correct).
  for (const CheckMessage& m : checked) prompter_.notice(this, box_text(m.text));
  // One assignment stores the general fields, the type and any corrections; the dialogs'
  // references see the new values at once.
  settings_ = probe;
  // Set before the job has made anything, so the two menu actions that use this path are disabled
  // until the job completes.
  last_map_ = JobRunner::map_folder(folder, general.map_name);
  open_folder_->setEnabled(false);
  show_last_map_->setEnabled(false);
  status_->job_started();
  const std::string error = runner_->start(settings_, folder, overwrite);
  if (!error.empty()) {
    // The starter's busy message is on its way: take it before leaving the
    // busy state, so that it cannot arrive afterwards.
    QCoreApplication::sendPostedEvents(this);
    model_.reset_after_job();
    status_->job_ended();
    apply_busy(false);
    status_->show_model(model_);
    prompter_.error(this, box_text(error));
    return;
  }
  // The job is running at this point; the text says what the start did besides, and is empty when
  // there is nothing to tell.
  if (!runner_->start_notice().empty()) {
    append_log(QString::fromStdString(runner_->start_notice()));
    prompter_.notice(this, QString::fromStdString(runner_->start_notice()));
  }
}

void MainWindow::test_provider_clicked() {
  // Diagnostic: the Original Map terrain of two chunks for seed 12345.
  ChunkProviderGenerate provider(12345);
  // One chunk is 16 by 16 columns of 128 blocks, 32768 bytes in all. The buffer is used again for
  // the second chunk, so the heights are read out before the loop goes on.
  std::vector<std::uint8_t> blocks(32768);
  for (int cx = 0; cx <= 1; ++cx) {
    const std::vector<const Biome*>& biomes = provider.ProvideChunk(blocks.data(), cx, 0);
    QString ids, heights;
    // A missing biome is written as -1, so the list keeps one entry for each position.
    for (const Biome* b : biomes) ids += QString::number(b ? b->biome_id : -1) + " ";
    for (int x = 0; x < 16; ++x) {
      for (int z = 0; z < 16; ++z) {
        // Counts upwards from the bottom to the first block that is 0, or to 128 when the column
        // has none. A column lies in one piece: x = 1, z = 2 starts at 2048 + 256 = 2304, and the
        // last index is 15 * 2048 + 15 * 128 + 127 = 32767.
        int y = 0;
        while (y < 128 && blocks[static_cast<std::size_t>(x * 2048 + z * 128 + y)] != 0) ++y;
        heights += QString::number(y) + " ";
      }
    }
    append_log(QString("Chunk %1,0 biomes: ").arg(cx) + ids.trimmed());
    append_log(QString("Chunk %1,0 heights: ").arg(cx) + heights.trimmed());
  }
}

// Only asks the job to stop. The controls stay in their busy state until on_job_finished() runs,
// so a new job cannot begin while the old one is still ending.
void MainWindow::stop_clicked() {
  if (!runner_->running()) return;
  runner_->stop();
  append_log("Termination done");
}

// Ends the program with 128 plus the signal number, as shells report it: 15 gives 143. The code is
// never 0 for a signal, so on_job_finished() can use it as the sign that a quit is pending.
void MainWindow::quit_on_signal(int signal_number) {
  quit_code_ = 128 + signal_number;
  if (runner_->running()) {
    runner_->stop();  // the job's end quits
    append_log("Termination done");
    return;
  }
  QCoreApplication::exit(quit_code_);
}

// Returns the window to its idle state, then reports the result. The controls are released before
// any box is shown, and job_finished is emitted last, after the boxes are closed, or just before
// the exit when a signal asked for it.
void MainWindow::on_job_finished(const JobResult& result) {
  // Taken before the reset, because the progress belongs to the job that is being cleared from the
  // model.
  const std::int64_t chunks = model_.progress_max;
  model_.reset_after_job();
  status_->job_ended();
  status_->show_model(model_);
  // Has to follow the model's reset: raining_changed(), called from there, reads model_.busy and
  // would keep the thunder box disabled.
  apply_busy(false);
  setEnabled(true);
  append_log("Time:" + QString::number(result.seconds));
  if (quit_code_ != 0) {
    // The job has removed what it wrote (or completed its map): nobody is
    // left to read a box.
    Q_EMIT job_finished(result);
    QCoreApplication::exit(quit_code_);
    return;
  }
  const QString time = QString::fromStdString(result.time_text);
  bool show_map_asked = false;
  switch (result.status) {
    case JobStatus::Complete: {
      open_folder_->setEnabled(true);
      QString text = "Map generation complete\n" + time + "\n" + QString::number(chunks) + " chunks, " +
                     seconds_rate(chunks, result.seconds) + " chunks per second, " +
                     size_text(result.level.size_on_disk) + " written";
      // When only previews were made there is no map to view, so "Show last map" stays disabled
      // and the box offers no such button.
      if (makes_only_previews(settings_)) {
        text += "\n" + box_text(kOnlyPreviewsWritten);
        prompter_.message(this, "Generation", text, BoxIcon::Information);
      } else {
        show_last_map_->setEnabled(true);
        // The answer is the index of the button, so 1 stands for "Show map". The map is opened
        // further down, after the notices have been read.
        show_map_asked = prompter_.choose(this, "Generation", text, BoxIcon::Information, {"OK", "Show map"}) == 1;
      }
      break;
    }
    case JobStatus::Aborted:
      prompter_.message(this, "Generation", "Map generation aborted\n" + time, BoxIcon::Information);
      break;
    case JobStatus::Failed:
      prompter_.message(this, "Error", "Map generation failed\n" + box_text(result.error) + "\n" + time,
                        BoxIcon::Error);
      break;
  }
  // What a complete map lacks of what was asked for, as the command line
  // says it too.
  if (result.status == JobStatus::Complete) {
    for (const std::string& notice : result.notices) prompter_.notice(this, box_text(notice));
  }
  if (show_map_asked) show_map(last_map_);
  Q_EMIT job_finished(result);
}

// Handles one message of the job. The model takes it first, and the code below compares the result
// with the widgets and changes what differs, so new messages that only affect the model need no
// case here.
void MainWindow::app_mes(int number, std::int32_t w, std::int32_t l) {
  const bool was_busy = model_.busy;
  model_.handle(number, w, l);
  switch (number) {
    case kMsgPreviewSize:
      preview_->set_picture_size(model_.preview_width, model_.preview_height);
      break;
    case kMsgPreviewPixel: {
      // A pixel message packs the column into the upper 16 bits of w and the row, counted from the
      // bottom, into the lower 16; l is the colour. With w = 0x0005000A and a height of 100 the
      // pixel goes to x = 5, row 100 - 10 - 1 = 89. The unsigned cast keeps a large column from
      // being shifted as a negative number.
      const int x = static_cast<int>(static_cast<std::uint32_t>(w) >> 16);
      const int row = model_.preview_height - static_cast<int>(static_cast<std::uint32_t>(w) & 0xFFFF) - 1;
      preview_->set_pixel(x, row, static_cast<std::uint32_t>(l));
      return;  // many of these: nothing else changes
    }
    case kMsgPreviewShow:
      preview_->show_preview();
      break;
    case kMsgPreparingPreview:
      preview_->clear_picture();
      break;
    default:
      break;
  }
  // The widgets are switched only when the state changes, not with each progress message.
  if (model_.busy != was_busy) apply_busy(model_.busy);
  if (isEnabled() != model_.window_enabled) setEnabled(model_.window_enabled);
  status_->show_model(model_);
  sync_log();
}

// Locks the entry controls during a job and releases them afterwards. The length field and the
// thunder box are not in the list because they also depend on a tick; they are set below from both
// conditions.
void MainWindow::apply_busy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{button1_, combo1_, button4_, button3_, button2_, edit3_,  edit1_,
                                                    check1_,  edit4_,  button6_, button8_, button9_, check2_, check3_,
                                                    check4_,  edit6_,  edit7_,   combo2_,  edit8_,   edit9_}) {
    w->setEnabled(!busy);
  }
  QPalette palette = combo2_->palette();
  // The text colours are set by hand for both states, so the grey of a running job has to be
  // replaced by black at its end.
  palette.setColor(QPalette::Text, busy ? QColor(128, 128, 128) : QColor(Qt::black));
  palette.setColor(QPalette::ButtonText, busy ? QColor(128, 128, 128) : QColor(Qt::black));
  combo2_->setPalette(palette);
  edit2_->setEnabled(!busy && !check1_->isChecked());
  check5_->setEnabled(!busy && check4_->isChecked());
  if (!busy) raining_changed();
  button13_->setEnabled(busy);
}

// Lines from the window go through the model's log too, so they stand in one sequence with those
// of the job.
void MainWindow::append_log(const QString& line) {
  model_.log.push_back(line.toStdString());
  sync_log();
}

// log_shown_ counts the lines already copied to the text box, so each line is added once and lines
// emptied by "Clear" do not come back. This relies on the log only growing: removing lines from it
// would make the count wrong.
void MainWindow::sync_log() {
  while (log_shown_ < model_.log.size()) memo1_->appendPlainText(QString::fromStdString(model_.log[log_shown_++]));
}

// Reads the model instead of the text box, so lines that were cleared from view are still
// included.
QStringList MainWindow::log_lines() const {
  QStringList lines;
  for (const std::string& l : model_.log) lines << QString::fromStdString(l);
  return lines;
}

}  // namespace ardoven::ui
