// The main window: initial values, key rules, Generate's checks, the world
// type's compatibility notices and the status line driven by messages.
#include "ui/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <thread>
#include <vector>

#include "ui/app_messages.h"
#include "ui_test_support.h"
#include "worlds/generate.h"

using namespace ardoven;
using namespace ardoven::ui;
using namespace ardoven::ui::test;

// Checks what the main window does short of running a job: starting values, key filters, the
// checks made on leaving a field or pressing Generate, and the reaction to job messages. init()
// makes a new window and prompter and replaces run_dialog with a hook that notes the dialog's name
// and shows nothing. Job messages are imitated by post(), which sends one through WindowSink and
// delivers it at once. The last two tests leave the window aside and examine the message hook and
// the queue behind it.
class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<RecordingPrompter> prompter;
  // Built on a reference to the prompter, so it is declared after it and destroyed before it.
  std::unique_ptr<MainWindow> window;
  QStringList opened;  // dialogs run_dialog was asked to open

  QLineEdit* edit(const char* name) { return child<QLineEdit>(window.get(), name); }
  QCheckBox* box(const char* name) { return child<QCheckBox>(window.get(), name); }
  QComboBox* list(const char* name) { return child<QComboBox>(window.get(), name); }
  QPushButton* button(const char* name) { return child<QPushButton>(window.get(), name); }
  // Works like a message from a job, but delivers it before returning, so a test can compare the
  // widgets on the next line.
  void post(int number, std::int32_t w, std::int32_t l) {
    WindowSink(window.get()).post(number, w, l);
    QApplication::sendPostedEvents(window.get());
  }

 private Q_SLOTS:
  void init() {
    prompter = std::make_unique<RecordingPrompter>();
    window = std::make_unique<MainWindow>(*prompter);
    opened.clear();
    // Returning 0 means rejected, so the window takes no settings from the dialog it believes was
    // shown.
    window->run_dialog = [this](QDialog& d) {
      opened << d.objectName();
      return 0;
    };
  }
  // The window must go before init() replaces the prompter it still refers to.
  void cleanup() { window.reset(); }

  void initialState() {
    QCOMPARE(window->windowTitle(), QString("Ardoven"));
    QCOMPARE(edit("Edit3")->text(), QString("New map"));
    QCOMPARE(edit("Edit1")->text(), QString("20"));
    QCOMPARE(edit("Edit2")->text(), QString("20"));
    QVERIFY(box("CheckBox1")->isChecked());
    // Off because the map starts out square and the length follows the width.
    QVERIFY(!edit("Edit2")->isEnabled());
    QVERIFY(!box("CheckBox2")->isChecked());
    QCOMPARE(list("ComboBox2")->currentText(), QString("Survival"));
    QCOMPARE(list("ComboBox2")->count(), 3);
    // Thundering depends on raining, which is off at the start.
    QVERIFY(!box("CheckBox5")->isEnabled());
    QCOMPARE(edit("Edit6")->text(), QString("2500"));
    QCOMPARE(edit("Edit7")->text(), QString("8000"));
    QCOMPARE(edit("Edit8")->text(), QString("6"));
    QCOMPARE(edit("Edit9")->text(), QString("0"));
    QVERIFY(button("Button9")->isEnabled());
    QVERIFY(!button("Button13")->isEnabled());
    QCOMPARE(list("ComboBox1")->count(), 8);
    QCOMPARE(list("ComboBox1")->itemText(1), QString("Original Map \"like Vorne\""));
    QCOMPARE(child<QLabel>(window.get(), "Label4")->text(), QString("Ardoven v0.8.0.0"));
    bool ok = false;
    // The SID is drawn at random, so the test asks only that it reads as a signed 64-bit number.
    edit("Edit4")->text().toLongLong(&ok);
    QVERIFY(ok);
    // New SID draws another number.
    const QString first = edit("Edit4")->text();
    button("Button6")->click();
    QVERIFY(edit("Edit4")->text() != first);
  }

  void generateChecks_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("length");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");  // "" when the save dialog is reached
    // An empty field is no number at all and is refused before the range is looked at.
    QTest::newRow("empty width") << ""
                                 << "20" << 0 << "You entered wrong general settings";
    // 5 is both too small and odd, and the expected message shows that the range is checked before
    // evenness. 1025 shows the same at the upper end.
    QTest::newRow("width 5") << "5"
                             << "20" << 0 << "Size of the map must be between 6 and 1024";
    QTest::newRow("width 1025") << "1025"
                                << "20" << 0 << "Size of the map must be between 6 and 1024";
    QTest::newRow("length 4") << "20"
                              << "4" << 0 << "Size of the map must be between 6 and 1024";
    // 21 lies within 6 to 1024, so here evenness is what fails.
    QTest::newRow("width 21") << "21"
                              << "20" << 0 << "You must enter even number in map size section";
    QTest::newRow("length 21") << "20"
                               << "21" << 0 << "You must enter even number in map size section";
    // 48 x 60 passes the general rules; the larger minimum belongs to world type 6 alone among
    // these rows.
    QTest::newRow("biospheres 48 x 60") << "48"
                                        << "60" << 6 << "Size of the BioSphere map must be greater then 50";
    QTest::newRow("forest") << "20"
                            << "20" << 2 << "";
    QTest::newRow("floating islands") << "20"
                                      << "20" << 4 << "";
    // Both limits, 6 and 1024, are themselves allowed.
    QTest::newRow("flat 6 x 1024") << "6"
                                   << "1024" << 0 << "";
  }
  void generateChecks() {
    QFETCH(QString, width);
    QFETCH(QString, length);
    QFETCH(int, type);
    QFETCH(QString, message);
    // The length has to be free of the width, or setting Edit1 would overwrite the value under
    // test.
    box("CheckBox1")->setChecked(false);
    list("ComboBox1")->setCurrentIndex(type);
    // Choosing a world type can bring up notices of its own; they are dropped before the boxes of
    // Generate are counted.
    prompter->clear();
    edit("Edit1")->setText(width);
    edit("Edit2")->setText(length);
    window->generate_clicked();  // the save dialog answers "cancelled"
    if (message.isEmpty()) {
      QVERIFY2(prompter->boxes.empty(), qPrintable(prompter->last_text()));
    } else {
      QCOMPARE(prompter->boxes.size(), std::size_t{1});
      QCOMPARE(prompter->boxes.back().caption, QString("Error"));
      QCOMPARE(prompter->last_text(), message);
    }
    QVERIFY(!window->runner().running());
  }

  void typesWithoutGeneratorAreRefused() {
    for (int type : {3, 5, 6, 7}) {
      // Types whose generator is part of the build are passed over, so the loop checks only those
      // that world_type_available() denies.
      if (world_type_available(type)) continue;
      list("ComboBox1")->setCurrentIndex(type);
      edit("Edit1")->setText("50");
      prompter->clear();
      window->generate_clicked();
      QCOMPARE(prompter->last_text(), QString(kWorldTypeNotBuilt));
    }
  }

  void squareMapMirrorsTheWidth() {
    type_into(edit("Edit1"), "30");
    QCOMPARE(edit("Edit2")->text(), QString("30"));
    box("CheckBox1")->setChecked(false);
    QVERIFY(edit("Edit2")->isEnabled());
    type_into(edit("Edit1"), "40");
    // With the box off, the length keeps the last mirrored value.
    QCOMPARE(edit("Edit2")->text(), QString("30"));
    box("CheckBox1")->setChecked(true);
    // Ticking the box copies the width over at once, without waiting for the next key.
    QCOMPARE(edit("Edit2")->text(), QString("40"));
    QVERIFY(!edit("Edit2")->isEnabled());
  }

  void keyRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // Letters, digits and the underscore pass; the space, slash, dot and exclamation mark are
    // dropped. The rule is for typed keys: the initial "New map" is set by the program and keeps
    // its space.
    QTest::newRow("map name") << "Edit3"
                              << "my map/1_x.!"
                              << "mymap1_x";
    QTest::newRow("width digits only") << "Edit1"
                                       << "3a-4"
                                       << "34";
    // A minus counts only as the first character, so the second one is dropped and the digits
    // around it close up.
    QTest::newRow("sid minus only in front") << "Edit4"
                                             << "-12-3"
                                             << "-123";
    QTest::newRow("sid letters") << "Edit4"
                                 << "1e5"
                                 << "15";
    // 20 characters are just enough for the lowest value, -9223372036854775808, a minus and 19
    // digits.
    QTest::newRow("sid 20 characters") << "Edit4"
                                       << "123456789012345678901234"
                                       << "12345678901234567890";
    QTest::newRow("rain time 8 digits") << "Edit6"
                                        << "1234567890"
                                        << "12345678";
    QTest::newRow("hours 2 digits") << "Edit8"
                                    << "123"
                                    << "12";
    QTest::newRow("minutes digits") << "Edit9"
                                    << "a5"
                                    << "5";
  }
  void keyRules() {
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the whole lookup.
    QLineEdit* e = edit(field.toLatin1().constData());
    type_into(e, keys);
    QCOMPARE(e->text(), expected);
  }

  void sidPasteAndLeave_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // This is 2 to the power of 63, one more than a signed 64-bit number can hold.
    QTest::newRow("above the range") << "9223372036854775808" << true;
    QTest::newRow("lowest") << "-9223372036854775808" << false;
    // Twenty digits fit the length limit of the field, so only the range check on leaving can
    // refuse them.
    QTest::newRow("twenty digits") << "10000000000000000000" << true;
    // An empty SID is accepted on leaving, without a message.
    QTest::newRow("empty") << "" << false;
  }
  void sidPasteAndLeave() {
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QLineEdit* sid = edit("Edit4");
    sid->clear();
    // insert() puts the whole text in at the cursor and so gets past the filter for single keys.
    sid->insert(text);  // as a paste
    prompter->clear();
    leave(sid);
    if (refused) {
      QCOMPARE(prompter->boxes.size(), std::size_t{1});
      QCOMPARE(
          prompter->last_text(),
          QString("You have entered wrong SID.\nSID must be between -9223372036854775808 and 9223372036854775807"));
      // The refused text stays and is selected, so the next key replaces it.
      QCOMPARE(sid->selectedText(), sid->text());
    } else {
      QVERIFY(prompter->boxes.empty());
    }
  }

  void sidPasteRemovesInnerMinus() {
    QLineEdit* sid = edit("Edit4");
    sid->clear();
    sid->insert("12-34");
    // The minus is removed although no key was pressed, so the rule also covers text that is put
    // in as a whole.
    QCOMPARE(sid->text(), QString("1234"));
  }

  void hoursAndMinutesOnLeaving_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("message");
    // A value out of range is reported but left in the field for the user to correct.
    QTest::newRow("hours 24") << "Edit8"
                              << "24"
                              << "24"
                              << "Hours must be between 0 and 23";
    QTest::newRow("hours 23") << "Edit8"
                              << "23"
                              << "23"
                              << "";
    QTest::newRow("minutes 60") << "Edit9"
                                << "60"
                                << "60"
                                << "Minutes must be between 0 and 59";
    // An empty field becomes 0 quietly, with no message.
    QTest::newRow("minutes empty") << "Edit9"
                                   << ""
                                   << "0"
                                   << "";
    QTest::newRow("thunder time empty") << "Edit7"
                                        << ""
                                        << "0"
                                        << "";
  }
  void hoursAndMinutesOnLeaving() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, message);
    QLineEdit* e = edit(field.toLatin1().constData());
    e->setText(text);
    leave(e);
    QCOMPARE(e->text(), after);
    // With no box shown, last_text() is empty and equals the empty message of the quiet rows.
    QCOMPARE(prompter->last_text(), message);
    if (!message.isEmpty()) {
      QCOMPARE(prompter->boxes.back().caption, QString("Error"));
      QCOMPARE(e->selectedText(), e->text());
    }
  }

  void rainingControlsThundering() {
    box("CheckBox4")->setChecked(true);
    QVERIFY(box("CheckBox5")->isEnabled());
    box("CheckBox5")->setChecked(true);
    box("CheckBox4")->setChecked(false);
    // Turning rain off must also untick thundering; merely disabling the box would leave it
    // ticked.
    QVERIFY(!box("CheckBox5")->isChecked());
    QVERIFY(!box("CheckBox5")->isEnabled());
  }

  void worldTypeCompatibility() {
    // Set directly and before the switch, because it is the change of world type that runs the
    // compatibility check.
    window->settings().border.border_kind = 3;
    list("ComboBox1")->setCurrentIndex(7);
    // 3 is replaced by 0, the kind that the notice calls "Normal transition".
    QCOMPARE(window->settings().border.border_kind, std::uint8_t{0});
    QCOMPARE(prompter->boxes.back().caption, QString("Notice"));
    QCOMPARE(prompter->last_text(), QString("You cannot use this type of border with Golden Tunnels type map\nBorder "
                                            "type changed to \"Normal transition\""));
    prompter->clear();
    window->settings().border.border_kind = 1;
    window->settings().biospheres.underwater = 1;
    window->settings().biospheres.skyholes = 1;
    list("ComboBox1")->setCurrentIndex(6);
    // For type 6 the test looks at the two biosphere flags, which are cleared, rather than at the
    // border kind.
    QCOMPARE(window->settings().biospheres.underwater, std::uint8_t{0});
    QCOMPARE(window->settings().biospheres.skyholes, std::uint8_t{0});
    QVERIFY(prompter->last_text().startsWith("You cannot use this type of border with BioSphere underwater map."));
    // The other types change nothing.
    prompter->clear();
    list("ComboBox1")->setCurrentIndex(5);
    QVERIFY(prompter->boxes.empty());
  }

  void settingsButtons_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("flat") << 0 << "flatmap"
                          << ""
                          << "";
    // This type has no dialog, so a notice is expected and the list of opened dialogs stays empty.
    QTest::newRow("original") << 1 << ""
                              << "Notice"
                              << "There are no settings yet.";
    QTest::newRow("forest") << 2 << "forest"
                            << ""
                            << "";
    QTest::newRow("desert") << 3 << "desert"
                            << ""
                            << "";
    QTest::newRow("islands") << 4 << "islands"
                             << ""
                             << "";
    QTest::newRow("planetoids") << 5 << "planet"
                                << ""
                                << "";
    QTest::newRow("biospheres") << 6 << "biosf"
                                << ""
                                << "";
    QTest::newRow("tunnels") << 7 << "tunnels"
                             << ""
                             << "";
  }
  void settingsButtons() {
    QFETCH(int, type);
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    list("ComboBox1")->setCurrentIndex(type);
    // Removes notices caused by choosing the type, so what is left comes from the button.
    prompter->clear();
    button("Button1")->click();
    // Comparing the joined list also shows that no second dialog was opened; an empty text means
    // none at all.
    QCOMPARE(opened.join(","), dialog);
    QCOMPARE(prompter->last_text(), message);
    if (!message.isEmpty()) QCOMPARE(prompter->boxes.back().caption, caption);
  }

  void otherButtons() {
    button("Button2")->click();
    button("Button4")->click();
    button("Button8")->click();
    QCOMPARE(opened.join(","), QString("Border,player,load"));
    button("Button3")->click();
    QCOMPARE(prompter->boxes.back().caption, QString(""));
    QCOMPARE(prompter->last_text(), QString("Not ready yet"));
  }

  void statusLineFollowsTheMessages() {
    post(kMsgWritingRegion, 0, 0);
    post(kMsgBusy, 0, 0);
    QVERIFY(!button("Button9")->isEnabled());
    QVERIFY(!edit("Edit4")->isEnabled());
    QVERIFY(!list("ComboBox2")->isEnabled());
    QVERIFY(button("Button13")->isEnabled());
    auto* bar = child<QProgressBar>(window.get(), "ProgressBar1");
    // A maximum of 0, equal to the minimum, makes QProgressBar show movement without a percentage.
    QCOMPARE(bar->maximum(), 0);  // the busy indicator, on purpose
    QCOMPARE(child<QLabel>(window.get(), "Label5")->text(), QString("Prepearing blocks information"));

    // The chunk count is the second value and becomes the bar's maximum, which ends the busy
    // indicator.
    post(kMsgChunkCount, 1, 400);
    auto* label6 = child<QLabel>(window.get(), "Label6");
    auto* label7 = child<QLabel>(window.get(), "Label7");
    QCOMPARE(bar->maximum(), 400);
    // The label is made wide enough for the three digits of 400, and the next one follows after a
    // gap of 3: 314 + 24 + 3 = 341.
    QCOMPARE(label6->width(), 24);
    QCOMPARE(label6->x(), 314);
    QCOMPARE(label7->x(), 341);
    // The first value chooses the stage: 0 gave the preparation text above, 1 gives "Generated
    // chunk".
    post(kMsgBusy, 1, 0);
    QCOMPARE(child<QLabel>(window.get(), "Label5")->text(), QString("Generated chunk"));
    QCOMPARE(label7->text(), QString("out of 400"));
    // Region coordinates can be negative, so the values must travel as signed numbers.
    post(kMsgGeneratingRegion, -1, 0);
    QCOMPARE(child<QLabel>(window.get(), "Label9")->text(), QString("Generating blocks for region -1, 0"));
    post(kMsgChunksDone, 1, 400);
    QCOMPARE(label6->text(), QString("400"));
    QCOMPARE(bar->value(), 400);

    post(kMsgSpawn, 2, 70);
    // The spawn height is stored one below the posted value: 70 becomes 69.
    QCOMPARE(window->settings().level.spawn_y, std::int64_t{69});
    post(kMsgFileSize, 0, 1000000);
    post(kMsgFileSize, 0, 123456);
    // File sizes add up over the messages: 1000000 + 123456 = 1123456.
    QVERIFY(window->log_lines().back().endsWith("1123456"));
    const QStringList before = window->log_lines();
    post(1400, 5, 5);  // consumed without effect
    QCOMPARE(window->log_lines(), before);
    post(kMsgThreadDone, 1, 0);
    QCOMPARE(window->log_lines().back(), QString("Thread 1 done"));
  }

  void testProviderLogsTwoChunks() {
    window->test_provider_clicked();
    const QStringList log = window->log_lines();
    // Two chunks with two lines each: biomes, then heights.
    QCOMPARE(log.size(), 4);
    QVERIFY(log[0].startsWith("Chunk 0,0 biomes: "));
    // Three words of heading, then one value for each of the 16 x 16 = 256 columns. A space at the
    // line's end would add an empty entry and break the count.
    QCOMPARE(log[0].split(' ').size(), 3 + 256);
    QVERIFY(log[3].startsWith("Chunk 1,0 heights: "));
    // Below sea level there is always water or stone.
    for (const QString& h : log[1].split(' ').mid(3)) QVERIFY(h.toInt() >= 63);
  }

  void appMesHandlesOnlyItsNumbers() {
    int seen = 0;
    AppMes hook([&seen](int, std::int32_t, std::int32_t) { ++seen; });
    QObject target;
    ProgressEvent first(kMsgFirst, 0, 0), last(kMsgLastHandled, 0, 0), after(kMsgLastHandled + 1, 0, 0);
    QEvent other(QEvent::User);
    // The using line makes eventFilter() public in the probe, so it can be called directly without
    // installing the hook or sending events.
    struct Probe : AppMes {
      using AppMes::AppMes;
      using AppMes::eventFilter;
    } probe([&seen](int, std::int32_t, std::int32_t) { ++seen; });
    // True means the event was taken. Both ends of the range belong to it, while the number just
    // after the last one is passed on.
    QVERIFY(probe.eventFilter(&target, &first));
    QVERIFY(probe.eventFilter(&target, &last));
    QVERIFY(!probe.eventFilter(&target, &after));
    // An event of another kind must go on to its receiver, or the hook would swallow events that
    // are not its own.
    QVERIFY(!probe.eventFilter(&target, &other));
    // Two of the four events reached the handler, so a passed-on event must not call it either.
    QCOMPARE(seen, 2);
  }

  void aWorkerPostingFastMeetsOneEventAtATime() {
    // Tunnel planning posts a position for every try, millions on a large
    // map: they must not pile up as events (the window froze and memory
    // grew by gigabytes), and what the window sees must be what was posted.
    window.reset();  // its hook, on the whole application, would take them first
    std::vector<Message> got;
    struct Hook : AppMes {
      using AppMes::AppMes;
    } hook([&got](int number, std::int32_t w, std::int32_t l) { got.push_back({number, w, l}); });
    // Counts the events that announce waiting messages. It returns false so that they still go on
    // to the hook.
    struct EventCounter : QObject {
      int batches = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == MessagesWaitingEvent::event_type()) ++batches;
        return false;
      }
    } counter;
    QObject target;
    target.installEventFilter(&hook);
    // Qt asks the filter installed last first, so the order of these two calls matters: the hook
    // could take an event before it was counted.
    target.installEventFilter(&counter);  // sees each event before the hook
    WindowSink sink(&target);

    constexpr int kPositions = 1000000;
    std::thread worker([&sink] {
      sink.post(kMsgProgressMax, kPositions, 0);
      for (int k = 1; k <= kPositions; ++k) sink.post(kMsgProgressPos, k, 0);
      sink.post(kMsgTunnel, 1, 3);
      // Sent after the tunnel message to show that a position is not merged across another
      // message: the order relative to the tunnel has to stay.
      sink.post(kMsgProgressPos, kPositions + 1, 0);
    });
    // Everything is posted before anything is delivered. With the worker still running, the number
    // of events would depend on timing.
    worker.join();
    QCoreApplication::sendPostedEvents(&target);
    // 1 + 1000000 + 1 + 1 = 1000003 messages were posted, and a single event announced them.
    QCOMPARE(counter.batches, 1);
    // Positions in a row collapse into the last one, so a million become one and four messages
    // remain, in the order posted.
    QCOMPARE(got, (std::vector<Message>{{kMsgProgressMax, kPositions, 0},
                                        {kMsgProgressPos, kPositions, 0},
                                        {kMsgTunnel, 1, 3},
                                        {kMsgProgressPos, kPositions + 1, 0}}));

    // Once taken, the next message brings an event of its own.
    sink.post(kMsgFileSize, 0, 9);
    QCoreApplication::sendPostedEvents(&target);
    // Taking the messages has to clear the mark that an event is under way. If it stayed set, this
    // message would wait without anything to announce it.
    QCOMPARE(counter.batches, 2);
    QCOMPARE(got.back(), (Message{kMsgFileSize, 0, 9}));
  }
};

// As the test class lives in this .cpp file, its generated .moc is included right after the main()
// that this macro supplies.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
