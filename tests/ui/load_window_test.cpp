// The "Load settings" window: its refusals, the summary with the version
// colours, the development-build confirmation, and a load that puts the
// settings back into the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>

#include "settings/report.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace ardoven;
using namespace ardoven::ui;
using namespace ardoven::ui::test;

namespace {

// Checks how a settings file is opened, summarised, refused and loaded, using files made by the
// program's own report builder. A test writes a report or a damaged copy to a temporary folder,
// offers its path through the prompter, presses Button3 to open it and Button1 to load it. Opening
// fills the summary labels and keeps the records in the dialog; loading moves them into the
// AllSettings the dialog was given. The last test takes the same path from the main window's own
// button.
const VersionInfo kRelease{"Ardoven", "Minecraft map generator", "0.8.0.0"};
const VersionInfo kDevelopment{"Ardoven", "Minecraft map generator", kDevelopmentFileVersion};

// Seed and size are kept separately in the general, flat and level records, so they are set to
// agree. A layer gives its start, then its thickness: 1 + 3 = 4 is where the third one begins. The
// seed is negative and too large for 32 bits, so a lost sign or a narrowed value would show.
AllSettings three_layer_flat() {
  AllSettings s;
  s.general.map_width = 40;
  s.general.map_length = 40;
  s.general.seed = -1234567890123LL;
  s.flat.layers = {{0, 1, 7, 0, "Bedrock"}, {1, 3, 3, 0, "Dirt"}, {4, 60, 2, 0, "Grass"}};
  s.flat.map_width = 40;
  s.flat.map_length = 40;
  s.flat.seed = s.general.seed;
  s.level.random_seed = s.general.seed;
  return s;
}

}  // namespace

class LoadWindowTest : public QObject {
  Q_OBJECT
  RecordingPrompter prompter;
  QTemporaryDir dir;

  // Opened in binary so that the report's "\r\n" line ends reach the disk unchanged on every
  // platform; the stream is closed when the statement ends.
  QString write(const std::string& name, const std::string& text) {
    const QString path = QDir(dir.path()).filePath(QString::fromStdString(name));
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
  }
  QString label(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

 private Q_SLOTS:
  // One prompter serves all tests of the class, so boxes left by the previous test are removed.
  void init() { prompter.clear(); }

  void refusals_data() {
    const std::string good = build_settings_report(three_layer_flat(), kRelease, "/usr/bin/ardoven");
    // Points at the first character of the second line: the position of the first line end plus
    // its two characters.
    const std::size_t line2 = good.find("\r\n") + 2;
    const std::size_t end2 = good.find("\r\n", line2);
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // Puts one space before the first line end, which is enough for the header not to be
    // recognised.
    const std::string spaced = good.substr(0, line2 - 2) + " " + good.substr(line2 - 2);
    QTest::newRow("header with a space") << QByteArray::fromStdString(spaced)
                                         << "This is not a settings file, can't open";
    std::string odd = good;
    // Takes the last character off the second line, so the record has the wrong length and fails
    // before any checksum matters.
    odd.erase(end2 - 1, 1);
    QTest::newRow("odd SID") << QByteArray::fromStdString(odd) << "Settings file is corrupted, can't read";
    std::string changed = good;
    // A reference into the copy, so the next line edits the text itself. The digit becomes 1 if it
    // was 0 and 0 otherwise: it is sure to change while the length stays, which leaves the
    // checksum to notice.
    char& digit = changed[line2 + 5];  // inside the seed record
    digit = digit == '0' ? '1' : '0';
    QTest::newRow("changed digit") << QByteArray::fromStdString(changed) << "Wrong checksum. Can't read file.";
    QTest::newRow("empty file") << QByteArray() << "This is not a settings file, can't open";
  }
  void refusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    AllSettings s;
    // Copied before the dialog gets s, to show at the end that a refused file left the flat
    // settings untouched.
    const AllSettings before = s;
    LoadDialog d(s, prompter, nullptr, kRelease);
    prompter.open_answer = write("bad.txt", text.toStdString());
    child<QPushButton>(&d, "Button3")->click();
    QCOMPARE(prompter.boxes.size(), std::size_t{1});
    QCOMPARE(prompter.boxes.back().caption, QString("Error"));
    QCOMPARE(prompter.last_text(), message);
    // A refused file fills in nothing: the summary still shows its empty state.
    QCOMPARE(label(&d, "LabelMapType"), QString("n/a"));
    prompter.clear();
    child<QPushButton>(&d, "Button1")->click();  // Load with nothing open
    QCOMPARE(prompter.last_text(), QString("Settings not loaded"));
    QVERIFY(d.result() != QDialog::Accepted);
    QCOMPARE(s.flat, before.flat);
  }

  void summaryAndLoad() {
    AllSettings s;
    LoadDialog d(s, prompter, nullptr, kRelease);
    const QString path = write("settings.txt", build_settings_report(three_layer_flat(), kRelease, "/x/ardoven"));
    prompter.open_answer = path;
    child<QPushButton>(&d, "Button3")->click();
    // A good file is opened without a word; the box text is printed if one did come.
    QVERIFY2(prompter.boxes.empty(), qPrintable(prompter.last_text()));
    QCOMPARE(label(&d, "LabelMapType"), QString("Flatmap"));
    QCOMPARE(label(&d, "LabelBorderType"), QString("Normal transition"));
    QCOMPARE(label(&d, "LabelFeatures"), QString("None"));
    QCOMPARE(label(&d, "LabelWidth"), QString("40"));
    QCOMPARE(label(&d, "LabelLength"), QString("40"));
    QCOMPARE(label(&d, "LabelVersion"), QString("0.8.0.0"));
    // The colour is looked for by name in the style sheet. Green goes with a file of the same
    // version as the running program.
    QVERIFY(
        child<QLabel>(&d, "LabelVersion")->styleSheet().contains(LoadDialog::colour_of(VersionColour::Green).name()));
    QCOMPARE(label(&d, "LabelPlayer"), QString("Present"));
    QCOMPARE(child<QLineEdit>(&d, "Edit3")->text(), QString("-1234567890123"));
    QCOMPARE(child<QLineEdit>(&d, "Edit1")->text(), QFileInfo(path).absoluteFilePath());
    // The three boxes can be selected but not edited.
    type_into(child<QLineEdit>(&d, "Edit2"), "abc", false);
    QVERIFY(!child<QLineEdit>(&d, "Edit2")->text().contains("abc"));

    child<QPushButton>(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), QString("Loading completed sucsessfuly"));
    QCOMPARE(prompter.boxes.back().caption, QString("Notice"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(s.flat.layers.size(), std::size_t{3});
    // The starts follow from the thicknesses: 0 + 1 = 1 and 1 + 3 = 4.
    QCOMPARE(s.flat.layers[1].start, 1);
    QCOMPARE(s.flat.layers[2].start, 4);
    QCOMPARE(s.flat.layers[0].name, std::string("Bedrock"));
    // Names do not all come back as they were given: "Dirt" loads as "Dirt layer" and "Grass" as
    // "Grass layer", while "Bedrock" stays.
    QCOMPARE(s.flat.layers[1].name, std::string("Dirt layer"));
    QCOMPARE(s.flat.layers[2].name, std::string("Grass layer"));
    // The window opens empty the next time.
    QCOMPARE(label(&d, "LabelMapType"), QString("n/a"));
    QVERIFY(child<QLineEdit>(&d, "Edit2")->text().isEmpty());
  }

  void developmentBuildAsksFirst() {
    AllSettings s;
    LoadDialog d(s, prompter, nullptr, kRelease);
    prompter.open_answer = write("dev.txt", build_settings_report(three_layer_flat(), kDevelopment, "/x/ardoven"));
    child<QPushButton>(&d, "Button3")->click();
    QCOMPARE(label(&d, "LabelVersion"), QString("0.0.0.0"));
    QVERIFY(child<QLabel>(&d, "LabelVersion")->styleSheet().contains(LoadDialog::colour_of(VersionColour::Red).name()));
    prompter.confirm_answers = {false};
    // Puts the result back to rejected, so an Accepted below could only come from this press of
    // Load.
    d.setResult(0);
    child<QPushButton>(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), QString("Configuration file have development version. This may cause the program "
                                           "to crash.\nAre you sure you want to continue?"));
    QVERIFY(d.result() != QDialog::Accepted);
    // Declining leaves the default layers in place; nothing of the file has been copied.
    QCOMPARE(s.flat.layers, FlatmapSettings::default_layers());
    // The records were cleared: Load now refuses.
    child<QPushButton>(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), QString("Settings not loaded"));
    // Confirmed, it loads.
    child<QPushButton>(&d, "Button3")->click();
    prompter.confirm_answers = {true};
    child<QPushButton>(&d, "Button1")->click();
    // The file had to be opened again first, because declining threw its records away.
    QCOMPARE(prompter.last_text(), QString("Loading completed sucsessfuly"));
    QCOMPARE(s.flat.layers.size(), std::size_t{3});
  }

  void loadPutsSettingsIntoTheMainWindow() {
    // Raining, thundering, rain time and game type are set in both the general and the level
    // record, and size and seed in both general and planetoids, so the report does not contradict
    // itself.
    AllSettings file = three_layer_flat();
    file.world_type = 5;
    file.general.map_length = 60;
    file.planetoids.map_width = 40;
    file.planetoids.map_length = 60;
    file.planetoids.seed = file.general.seed;
    file.general.raining = 1;
    file.general.thundering = 1;
    file.general.rain_time = 1234;
    file.general.game_type = 2;
    file.level.raining = 1;
    file.level.thundering = 1;
    file.level.rain_time = 1234;
    file.level.game_type = 2;
    file.planetoids.density = 30;
    const QString path = write("planetoids.txt", build_settings_report(file, kRelease, "/x/ardoven"));
    MainWindow window(prompter);
    // Takes the place of showing the dialog modally. It opens and loads as a user would and
    // returns the real result, by which the window decides whether to take the settings over. The
    // cast to a reference throws if the button opened some other dialog.
    window.run_dialog = [&path](QDialog& d) {
      auto& load = dynamic_cast<LoadDialog&>(d);
      load.open_path(path);
      load.load_clicked();
      return load.result();
    };
    child<QPushButton>(&window, "Button8")->click();
    QCOMPARE(prompter.last_text(), QString("Loading completed sucsessfuly"));
    QCOMPARE(child<QLineEdit>(&window, "Edit1")->text(), QString("40"));
    QCOMPARE(child<QLineEdit>(&window, "Edit2")->text(), QString("60"));
    // 40 x 60 is not square, so the box must be off; left on, it would make the length follow the
    // width.
    QVERIFY(!child<QCheckBox>(&window, "CheckBox1")->isChecked());
    QVERIFY(child<QLineEdit>(&window, "Edit2")->isEnabled());
    QCOMPARE(child<QLineEdit>(&window, "Edit4")->text(), QString("-1234567890123"));
    QCOMPARE(child<QComboBox>(&window, "ComboBox1")->currentIndex(), 5);
    QCOMPARE(child<QComboBox>(&window, "ComboBox2")->currentIndex(), 2);
    QVERIFY(child<QCheckBox>(&window, "CheckBox4")->isChecked());
    // Thundering can be ticked only while raining is on, so the window has to restore raining
    // first for this to hold.
    QVERIFY(child<QCheckBox>(&window, "CheckBox5")->isChecked());
    QVERIFY(child<QCheckBox>(&window, "CheckBox5")->isEnabled());
    QCOMPARE(child<QLineEdit>(&window, "Edit6")->text(), QString("1234"));
    QCOMPARE(window.settings().planetoids.density, std::uint16_t{30});
  }
};

// Creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(LoadWindowTest)
#include "load_window_test.moc"
