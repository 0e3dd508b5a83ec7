// Jobs driven from the main window (a whole flat map, Stop, a job that cannot
// start, rewriting a map), a real modal box, the preview window, the splash
// shape and the display font.
#include <zlib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "job/map_folder.h"
#include "ui/app_messages.h"
#include "ui/display_font.h"
#include "ui/main_window.h"
#include "ui/preview_window.h"
#include "ui/quit_signals.h"
#include "ui/splash_window.h"
#include "ui/status_line.h"
#include "ui_test_support.h"
#include "worlds/desert/desert_preview.h"

using namespace ardoven;
using namespace ardoven::ui;
using namespace ardoven::ui::test;
namespace fs = std::filesystem;

// Drives the main window through real generation jobs and compares message boxes, widget states,
// log lines and files on disk. init() gives a test a new window, a RecordingPrompter that answers
// dialogs from preset values, and a temporary folder to write into. A job goes on after
// generate_clicked() returns, so tests spin wait_until() until the job_finished signal has raised
// the finished counter. The later tests start no job and call the message box, preview window,
// splash shape, font loader and time-left text directly.
class JobTest : public QObject {
  Q_OBJECT
  std::unique_ptr<RecordingPrompter> prompter;
  // Declared after prompter because the window is built on a reference to it: members are
  // destroyed in reverse order, so the window goes first.
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<QTemporaryDir> dir;
  // Counts job_finished signals since init(), including those of aborted jobs.
  int finished = 0;

  QPushButton* button(const char* name) { return child<QPushButton>(window.get(), name); }
  fs::path folder() const { return dir->path().toStdString(); }
  // Sets just the width; the length follows it while the map is square, so size 6 gives 6 x 6 = 36
  // chunks. A failed QVERIFY in here returns from this helper and not from the test that called
  // it.
  void generate(int size) {
    child<QLineEdit>(window.get(), "Edit1")->setText(QString::number(size));
    // Compared against a snapshot rather than 1, because several tests run two jobs on the same
    // window.
    const int before = finished;
    window->generate_clicked();
    QVERIFY(wait_until([&] { return finished > before || !window->runner().running(); }));
    // An idle runner satisfies the wait above but not this one, which asks for the signal itself.
    // A job that was refused at the start is therefore recorded as a failure here. Tests that
    // expect a refusal call generate_clicked() directly.
    QVERIFY(wait_until([&] { return finished > before; }, 120000));
  }
  // The state the window must return to however a job ended: completed, stopped or failed to
  // start. Generate (Button9) is available, Stop (Button13) is not, and both status labels are
  // empty.
  void expect_idle() {
    QVERIFY(button("Button9")->isEnabled());
    QVERIFY(!button("Button13")->isEnabled());
    QVERIFY(child<QLineEdit>(window.get(), "Edit4")->isEnabled());
    QVERIFY(child<QLabel>(window.get(), "Label5")->text().isEmpty());
    QVERIFY(child<QLabel>(window.get(), "Label9")->text().isEmpty());
    QVERIFY(!window->progress().busy);
    QVERIFY(window->isEnabled());
  }

 private Q_SLOTS:
  void init() {
    prompter = std::make_unique<RecordingPrompter>();
    window = std::make_unique<MainWindow>(*prompter);
    dir = std::make_unique<QTemporaryDir>();
    // Stands for the file picked in the save dialog. The job takes its folder and makes the map in
    // a subfolder named after the map, so this answer leads to "New map/level.dat" below the
    // temporary folder.
    prompter->save_answer = QDir(dir->path()).filePath("level.dat");
    finished = 0;
    connect(window.get(), &MainWindow::job_finished, this, [this] { ++finished; });
  }
  // The window goes first: its destructor waits for a running job, which may still be writing into
  // the folder that QTemporaryDir deletes when it is destroyed. It also has to be gone before
  // init() replaces the prompter it refers to.
  void cleanup() {
    window.reset();
    dir.reset();
  }

  void wholeFlatJob() {
    generate(6);
    QCOMPARE(prompter->boxes.size(), std::size_t{1});
    QCOMPARE(prompter->boxes.back().caption, QString("Generation"));
    const QString text = prompter->last_text();
    // The elapsed time and the speed differ from run to run, so the text is matched in fixed
    // pieces.
    QVERIFY2(text.startsWith("Map generation complete\nTime, spend on generation: "), qPrintable(text));
    QVERIFY2(text.contains("36 chunks, "), qPrintable(text));
    QVERIFY(text.contains(" chunks per second, "));
    QVERIFY(fs::exists(folder() / "New map" / "level.dat"));
    QVERIFY(fs::exists(folder() / "New map" / "settings.txt"));
    // A region file covers 32 x 32 chunks, so a 6 x 6 map fits into this single one.
    QVERIFY(fs::exists(folder() / "New map" / "region" / "r.0.0.mcr"));
    expect_idle();

    // The log in the order the job wrote it.
    const QStringList log = window->log_lines();
    // Gives the first line that starts with the prefix, or -1. "Path:" does not match the "Raw
    // path:" line, since the comparison is at the line start and case-sensitive.
    auto index = [&log](const QString& prefix) {
      for (int i = 0; i < log.size(); ++i)
        if (log[i].startsWith(prefix)) return i;
      return -1;
    };
    const int raw = index("Raw path:"), path = index("Path:"), count = index("Thread number=1  Chunk count=36"),
              size = index("Added file size "), done = index("Thread 1 done"), time = index("Time:");
    // Checking raw alone is enough to catch a missing line: the chain below wants each index
    // greater than the one before, and a line that was not found has -1, which cannot exceed a raw
    // of 0 or more.
    QVERIFY(raw >= 0);
    QVERIFY(raw < path && path < count && count < size && size < done && done < time);
    QVERIFY(window->settings().level.size_on_disk > 0);
  }

  void generateCorrectsWhatTheDialogsWould() {
    // As after loading a file with a density the Planetoids dialog corrects.
    child<QComboBox>(window.get(), "ComboBox1")->setCurrentIndex(5);
    // Written straight into the settings, past the dialog that would have corrected it, so
    // Generate has to do the correction.
    window->settings().planetoids.density = 3;
    generate(6);
    // The notice comes before the job and the completion box after it, hence front() here and
    // last_text() below.
    QCOMPARE(prompter->boxes.front().caption, QString("Notice"));
    QCOMPARE(prompter->boxes.front().text, QString("Planet density changed to minimum (5%)"));
    // The corrected value is stored in the window's settings, 3 becoming 5, and is not just used
    // for this one job.
    QCOMPARE(window->settings().planetoids.density, std::uint16_t{5});
    QVERIFY(prompter->last_text().startsWith("Map generation complete"));
  }

  void rewritingAMapAsksFirst() {
    generate(6);
    prompter->clear();
    prompter->confirm_answers = {false};
    // Called directly because a declined job sends no job_finished, and generate() would wait for
    // one.
    window->generate_clicked();
    QCOMPARE(prompter->last_text(), QString("Map already exists. Are you sure you want to rewrite it?"));
    QVERIFY(!window->runner().running());
    prompter->confirm_answers = {true};
    generate(6);
    QVERIFY(window->log_lines().contains("File exists and directory exists"));
    QVERIFY(prompter->last_text().startsWith("Map generation complete"));
  }

  // The notices of the library, as the command line shows them: a desert too
  // small for any oasis or village says so after the job.
  void desertWithoutSitesSaysWhy() {
    child<QComboBox>(window.get(), "ComboBox1")->setCurrentIndex(3);
    window->settings().desert.villages = 1;
    generate(6);
    // Guards the indexes below: size() is unsigned, so size() - 3 would wrap round to a huge index
    // with fewer boxes. Counting from the end allows for other notices before the job.
    QVERIFY(prompter->boxes.size() >= 3);
    const auto& boxes = prompter->boxes;
    QVERIFY(boxes[boxes.size() - 3].text.startsWith("Map generation complete"));
    QCOMPARE(boxes[boxes.size() - 2].caption, QString("Notice"));
    QVERIFY2(boxes[boxes.size() - 2].text.startsWith("No place for an oasis was found on this map: oases need "),
             qPrintable(boxes[boxes.size() - 2].text));
    QCOMPARE(boxes.back().caption, QString("Notice"));
    QVERIFY2(boxes.back().text.startsWith("No place for a village was found on this map: villages need "),
             qPrintable(boxes.back().text));
    QVERIFY(boxes.back().text.endsWith("; try a larger map or another SID"));
  }

  // Only previews over a map: the question says the region files go, and the
  // end says only previews were made.
  void onlyPreviewsOverAMap() {
    child<QComboBox>(window.get(), "ComboBox1")->setCurrentIndex(3);
    // With no oases asked for, the notice about missing oases does not follow the job, and the
    // completion box stays the last one for last_text().
    window->settings().desert.oases = 0;
    generate(6);
    // The first job must really write a region file, or the empty folder at the end would prove
    // nothing.
    QVERIFY(fs::exists(folder() / "New map" / "region" / "r.0.0.mcr"));
    window->settings().desert.only_previews = 1;
    prompter->clear();
    prompter->confirm_answers = {false};
    window->generate_clicked();
    QCOMPARE(prompter->last_text(),
             QString("Only previews are made: the region files of the existing map will be removed and none "
                     "written.\nMap already exists. Are you sure you want to rewrite it?"));
    prompter->confirm_answers = {true};
    generate(6);
    QVERIFY2(prompter->last_text().startsWith("Map generation complete"), qPrintable(prompter->last_text()));
    QVERIFY(prompter->last_text().endsWith("\nOnly previews were made: the map has no region files"));
    // The folder itself has to survive, as is_empty() throws for a path that does not exist.
    QVERIFY(fs::is_empty(folder() / "New map" / "region"));
  }

  void stopDuringAJob() {
    // 256 x 256 is 65536 chunks, enough work for the job to be still running when Stop is pressed.
    child<QLineEdit>(window.get(), "Edit1")->setText("256");
    window->generate_clicked();
    QVERIFY(window->runner().running());
    // The runner is running as soon as the click returns, but the window turns busy only when the
    // job's messages are delivered, so the button states are read after this wait.
    QVERIFY(wait_until([&] { return window->progress().busy; }));
    QVERIFY(button("Button13")->isEnabled());
    QVERIFY(!button("Button9")->isEnabled());
    // click() does nothing on a disabled button, so the check that Stop is enabled has to hold
    // first.
    button("Button13")->click();
    QVERIFY(wait_until([&] { return finished == 1; }, 120000));
    QCOMPARE(prompter->boxes.back().caption, QString("Generation"));
    QVERIFY(prompter->last_text().startsWith("Map generation aborted\nTime, spend on generation: "));
    QVERIFY(window->log_lines().contains("Termination done"));
    // There was no map before this job, so an abort takes away the whole map folder and not just
    // the files in it.
    QVERIFY(!fs::exists(folder() / "New map"));
    expect_idle();
  }

  void closingTheWindowStopsTheJob() {
    child<QLineEdit>(window.get(), "Edit1")->setText("256");
    window->generate_clicked();
    QVERIFY(window->runner().running());
    // Lets the job get as far as reporting its progress range, so that the window is closed on
    // work under way and not on a job that has barely begun.
    QVERIFY(wait_until([&] { return window->progress().progress_max > 0; }));
    window.reset();  // waits for the job's end; nothing is left behind
    QVERIFY(!fs::exists(folder() / "New map" / "level.dat"));
    QVERIFY(!fs::exists(folder() / "New map"));
  }

  // SIGTERM (and SIGHUP, SIGINT) as the command line handles them: stop the
  // job, let it remove what it wrote, then quit with 128 + the signal.
  void aStopSignalStopsTheJobCleansUpAndQuits() {
    // Must exist before the signal is raised; without a handler SIGTERM would end the test process
    // itself.
    QuitSignals signals;
    connect(&signals, &QuitSignals::received, window.get(), &MainWindow::quit_on_signal);
    child<QLineEdit>(window.get(), "Edit1")->setText("256");
    window->generate_clicked();
    QVERIFY(window->runner().running());
    // Waits until the job has written something into its staging folder. Otherwise the check that
    // the map folder is gone could pass because it was never made.
    QVERIFY(wait_until([&] { return fs::exists(folder() / "New map" / ".ardoven-staging" / "settings.txt"); }));
    QTimer guard;  // a quit that never comes fails instead of hanging
    guard.setSingleShot(true);
    // The value -1 cannot be mistaken for the expected exit code, which is 128 + 15 = 143 for
    // SIGTERM.
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(120000);
    ::raise(SIGTERM);
    // The signal was raised before this loop started, and QCoreApplication::exit() has no effect
    // without a running loop. The quit therefore has to come from something handled inside exec(),
    // after the job has ended.
    QCOMPARE(QCoreApplication::exec(), 128 + SIGTERM);
    QCOMPARE(finished, 1);
    QVERIFY(!fs::exists(folder() / "New map"));
    QVERIFY(prompter->boxes.empty());  // nobody is left to read one
  }

  // The window completes a swap that an interrupted job left half-done and
  // says so, as the command line does, before it asks about rewriting.
  void aHalfReplacedMapIsCompletedAndSaidSo() {
    generate(6);
    const fs::path map = folder() / "New map";
    const fs::path staging = map / ".ardoven-staging";
    // Builds by hand what an interrupted swap leaves: a staging folder with the new level.dat, and
    // a journal whose one step, moving that file into the map, is still to be done.
    fs::create_directories(staging / "region");
    std::ofstream(staging / "level.dat") << "the new level";
    // The temporary stream is closed at the end of the statement, so the journal is complete on
    // disk before Generate reads it.
    std::ofstream(staging / "swap.journal") << encode_swap_journal({{SwapStep::Kind::Move, "level.dat"}});
    prompter->clear();
    // Declining the rewrite leaves the completed map alone, so its level.dat can be compared with
    // the staged text.
    prompter->confirm_answers = {false};
    window->generate_clicked();
    QCOMPARE(prompter->boxes.size(), std::size_t{2});
    QCOMPARE(prompter->boxes[0].caption, QString("Notice"));
    QCOMPARE(prompter->boxes[0].text, QString("Finished replacing the map that an interrupted job left half-replaced"));
    QCOMPARE(prompter->boxes[1].text, QString("Map already exists. Are you sure you want to rewrite it?"));
    std::ifstream level(map / "level.dat");
    QCOMPARE(std::string(std::istreambuf_iterator<char>(level), {}), std::string("the new level"));
    // Once the swap is completed the staging folder goes with its journal, so the same step is not
    // carried out a second time.
    QVERIFY(!fs::exists(staging));
    QVERIFY(window->log_lines().contains("Finished replacing the map that an interrupted job left half-replaced"));

    // A journal that cannot be used is refused, and nothing starts.
    fs::create_directories(staging);
    // The same encoder wrote the journal accepted above, so what is refused here is the path,
    // which leads out of the staging folder, and not the format.
    std::ofstream(staging / "swap.journal") << encode_swap_journal({{SwapStep::Kind::Move, "../elsewhere"}});
    prompter->clear();
    window->generate_clicked();
    QCOMPARE(prompter->boxes.size(), std::size_t{1});
    QCOMPARE(prompter->boxes[0].caption, QString("Error"));
    QVERIFY2(prompter->last_text().contains("its journal"), qPrintable(prompter->last_text()));
    QVERIFY(!window->runner().running());
    // A refusal changes nothing on disk: the journal is still where it was.
    QVERIFY(fs::exists(staging / "swap.journal"));
  }

  void aJobThatCannotStartLeavesTheBusyState() {
    // The chosen place is a file: no map folder can be made in it.
    const fs::path file = folder() / "not-a-folder";
    std::ofstream(file) << "x";
    // The parent of this path is a regular file, so creating "New map" beneath it fails.
    prompter->save_answer = QString::fromStdString((file / "level.dat").string());
    window->generate_clicked();
    // Checked without waiting, because the failure is reported before generate_clicked() returns.
    QVERIFY(!window->runner().running());
    QCOMPARE(prompter->boxes.size(), std::size_t{1});
    QCOMPARE(prompter->boxes.back().caption, QString("Error"));
    QVERIFY2(prompter->last_text().startsWith("Cannot create the folder"), qPrintable(prompter->last_text()));
    // The job's messages reach the window as events. Any still queued are delivered now, so that
    // one arriving late cannot turn the busy state back on unnoticed.
    QApplication::processEvents();
    expect_idle();
    QCOMPARE(finished, 0);
  }

  void aRealModalBox() {
    QtPrompter real;
    QString seen;
    // confirm() blocks in an event loop of its own, so the answer has to be arranged beforehand.
    // The zero timer fires inside that loop, finds the box as the active modal widget and presses
    // Cancel, which makes confirm() return false.
    QTimer::singleShot(0, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = box->windowTitle() + "|" + box->text();
      box->button(QMessageBox::Cancel)->click();
    });
    const bool ok = real.confirm(nullptr, "Confirmation", "Map already exists. Are you sure you want to rewrite it?");
    QVERIFY(!ok);
    QCOMPARE(seen, QString("Confirmation|Map already exists. Are you sure you want to rewrite it?"));
  }

  void previewFromMessagesAndSaved() {
    WindowSink sink(window.get());
    sink.post(kMsgPreviewSize, 4, 3);
    // The first value packs the column into the high 16 bits and the row into the low 16, with
    // rows counted from the bottom. The colour has red in its lowest byte. In a picture 3 high,
    // row 0 lands at y = 3 - 1 - 0 = 2 and row 2 at y = 0.
    sink.post(kMsgPreviewPixel, (1 << 16) | 0, 0x0000FF);  // red, column 1, bottom row
    sink.post(kMsgPreviewPixel, (3 << 16) | 2, 0xFF0000);  // blue, column 3, top row
    sink.post(kMsgPreviewShow, 0, 0);
    // Posted messages wait in the event queue; this delivers them now, without running an event
    // loop.
    QApplication::sendPostedEvents(window.get());
    PreviewWindow& preview = window->preview();
    QVERIFY(preview.isVisible());
    QCOMPARE(preview.picture().size(), QSize(4, 3));
    QCOMPARE(preview.picture().pixel(1, 2), qRgb(255, 0, 0));
    QCOMPARE(preview.picture().pixel(3, 0), qRgb(0, 0, 255));
    const QString file = QDir(dir->path()).filePath("preview.bmp");
    // save_to() answers with a text, and an empty one means the file was saved.
    QCOMPARE(preview.save_to(file), QString());
    QImage saved(file);
    QCOMPARE(saved.size(), QSize(4, 3));
    QCOMPARE(saved.pixel(1, 2), qRgb(255, 0, 0));
    QFile bmp(file);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // QImage recognises a format by the file's content, so another format under this name could
    // load as well. The signature "BM" shows that it really is a bitmap.
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    preview.close_clicked();
    QVERIFY(preview.picture().isNull());
  }

  // "Legend" shows what each colour of the desert preview means.
  void previewLegend() {
    PreviewWindow& preview = window->preview();
    preview.show_preview();
    QVERIFY(!preview.legend()->isVisible());
    child<QPushButton>(&preview, "Button3")->click();
    QVERIFY(preview.legend()->isVisible());
    int rows = 0;
    for (const PreviewLegendEntry& entry : kPreviewLegend) {
      // Raised before use, so swatches are numbered from 1: the first entry belongs to "Swatch1".
      ++rows;
      auto* swatch = preview.legend()->findChild<QLabel*>("Swatch" + QString::number(rows));
      QVERIFY(swatch != nullptr);
      const QColor colour = swatch->pixmap().toImage().pixelColor(3, 3);
      // Legend colours keep red in the lowest byte, as the preview messages do: 0xFF0000 becomes
      // QColor(0, 0, 255), blue.
      QCOMPARE(colour, QColor(static_cast<int>(entry.colour & 0xFF), static_cast<int>((entry.colour >> 8) & 0xFF),
                              static_cast<int>((entry.colour >> 16) & 0xFF)));
      bool described = false;
      // The describing labels are not looked up by name, so the text is searched for among all
      // labels of the legend.
      for (const QLabel* l : preview.legend()->findChildren<QLabel*>()) described |= l->text() == entry.text;
      QVERIFY2(described, entry.text);
    }
    // A colour added to or removed from kPreviewLegend needs this count changed too.
    QCOMPARE(rows, 9);
    QVERIFY(preview.legend()->findChildren<QLabel*>().first()->text().startsWith("At the bottom the map"));
    preview.close_clicked();
    QVERIFY(!preview.legend()->isVisible());
  }

  void previewWindowSize_data() {
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("expected");
    // The margins add 28 to the width and 88 to the height. Here that is 78 x 138, below the
    // smallest window of 245 x 200, which wins.
    QTest::newRow("small picture") << QSize(100, 100) << QSize(50, 50) << QSize(245, 200);
    // 300 + 28 = 328 and 200 + 88 = 288. The smaller request is raised to this size, and the
    // larger one in the next row is cut down to it.
    QTest::newRow("picture plus margins") << QSize(100, 100) << QSize(300, 200) << QSize(328, 288);
    QTest::newRow("too large a request") << QSize(2000, 2000) << QSize(300, 200) << QSize(328, 288);
    // 2028 x 2088 would hold the picture with its margins, but the window stops at 800 x 600.
    QTest::newRow("huge picture") << QSize(100, 100) << QSize(2000, 2000) << QSize(800, 600);
  }
  void previewWindowSize() {
    QFETCH(QSize, requested);
    QFETCH(QSize, picture);
    QFETCH(QSize, expected);
    QCOMPARE(PreviewWindow::bounded_size(requested, picture), expected);
  }

  void splashShapeLeavesOutWhite() {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    // One step away from white still counts as part of the shape; only exact white is left out.
    picture.setPixel(2, 0, qRgb(254, 255, 255));
    picture.setPixel(3, 1, qRgb(10, 200, 30));
    const QRegion shape = SplashWindow::shape_of(picture);
    // The two neighbouring pixels in the top row join into one rectangle, and the single pixel at
    // (3, 1) is the second.
    QCOMPARE(shape.rectCount(), 2);
    QVERIFY(shape.contains(QPoint(1, 0)) && shape.contains(QPoint(2, 0)) && shape.contains(QPoint(3, 1)));
    QVERIFY(!shape.contains(QPoint(0, 0)) && !shape.contains(QPoint(3, 0)) && !shape.contains(QPoint(0, 1)));
  }

  void displayFont() {
#ifndef ARDOVEN_EMBEDDED_FONT
    // QSKIP returns from the test, so nothing below runs in a build without the font.
    QSKIP("built without an embedded display font (ARDOVEN_DISPLAY_FONT empty)");
#endif
    QCOMPARE(load_display_font(), QString());
    QVERIFY(!display_family().isEmpty());
    // QFontInfo tells which font was really chosen. QFont would just repeat the requested family,
    // even where another had been substituted.
    const QFontInfo shown(display_font(10));
    QCOMPARE(shown.family().toLower(), display_family().toLower());
    QVERIFY(shown.styleName().contains("Condensed"));
    // 5003 bytes that shrink to very few, so inflating has to produce far more than it was given.
    // The different ending shows whether the tail arrived.
    const QByteArray text = QByteArray(5000, 'x') + "end";
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray z(static_cast<qsizetype>(size), '\0');
    QCOMPARE(compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                       static_cast<uLong>(text.size()), 9),
             Z_OK);
    // compressBound() gave an upper limit, and compress2() has since put the real length into
    // size; the unused bytes after it are cut off.
    z.resize(static_cast<qsizetype>(size));
    QCOMPARE(inflate_zlib(z), text);
    QVERIFY(inflate_zlib(z.left(z.size() / 2)).isEmpty());  // cut short
    QVERIFY(inflate_zlib("not zlib").isEmpty());
  }

  void timeLeft_data() {
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<QString>("text");
    // The estimate is elapsed * (maximum - position) / position, so position 0 has no answer and
    // gives an empty text.
    QTest::newRow("nothing done") << 10.0 << qint64(0) << qint64(100) << "";
    // Half is done, but after half a second the speed says too little for an estimate.
    QTest::newRow("too early") << 0.5 << qint64(50) << qint64(100) << "";
    QTest::newRow("half way") << 10.0 << qint64(50) << qint64(100) << "about 10 s left";
    // 60 s for 25 of 100 leaves 60 * 75 / 25 = 180 s, or 3 min. The next row leaves 3600 * 90 / 10
    // = 32400 s, which is 9 h 0 min.
    QTest::newRow("minutes") << 60.0 << qint64(25) << qint64(100) << "about 3 min left";
    QTest::newRow("hours") << 3600.0 << qint64(10) << qint64(100) << "about 9 h 0 min left";
    QTest::newRow("done") << 10.0 << qint64(100) << qint64(100) << "";
  }
  void timeLeft() {
    QFETCH(double, elapsed);
    QFETCH(qint64, position);
    QFETCH(qint64, maximum);
    QFETCH(QString, text);
    QCOMPARE(StatusLine::time_left_text(elapsed, position, maximum), text);
  }
};

// Supplies main() with a QApplication. Because the Q_OBJECT class is declared in a .cpp file, its
// generated .moc has to be included after it.
QTEST_MAIN(JobTest)
#include "job_test.moc"
