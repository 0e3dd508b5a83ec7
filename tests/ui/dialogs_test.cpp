// The settings dialogs: their handlers, enabling rules, checks and messages.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include "ui/biospheres_dialog.h"
#include "ui/border_dialog.h"
#include "ui/desert_dialog.h"
#include "ui/flatmap_dialog.h"
#include "ui/forest_dialog.h"
#include "ui/inventory_dialog.h"
#include "ui/islands_dialog.h"
#include "ui/planetoids_dialog.h"
#include "ui/player_dialog.h"
#include "ui/tunnels_dialog.h"
#include "ui_test_support.h"

using namespace ardoven;
using namespace ardoven::ui;
using namespace ardoven::ui::test;

namespace {

// These wrappers fix the widget type and look a widget up by its object name. The names tested
// here, such as Edit5 or CheckBox1, therefore belong to the dialogs' interface: renaming one there
// breaks the tests at run time, not at compile time.
QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
QCheckBox* box(QWidget* w, const char* name) { return child<QCheckBox>(w, name); }
QComboBox* list(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
QPushButton* button(QWidget* w, const char* name) { return child<QPushButton>(w, name); }
QSpinBox* spin(QWidget* w, const char* name) { return child<QSpinBox>(w, name); }

// Chooses the list row of an item, as a click on it does.
void choose(QWidget* w, const QString& row) {
  auto* items = child<QListWidget>(w, "ListBox1");
  const QList<QListWidgetItem*> found = items->findItems(row, Qt::MatchExactly);
  // The match covers the whole row text, so the id belongs to it, as in "Torch (50)". Zero or
  // several matches abort the whole run, since the rest of the test would work on the wrong item.
  if (found.size() != 1) qFatal("no single row %s", qPrintable(row));
  items->setCurrentItem(found.front());
}

// Sets a field's text and leaves it, as a user would.
void enter(QLineEdit* field, const QString& text) {
  // setText changes the text without key presses, so key filters do not see it. The leave after it
  // is what brings on the corrections and checks a dialog makes when a field is left.
  field->setText(text);
  leave(field);
}

// Layers are kept from the bottom up, so the result reads upwards too: the default map gives 0, 1,
// 61, 64.
std::vector<int> starts(const std::vector<FlatLayer>& layers) {
  std::vector<int> out;
  for (const auto& l : layers) out.push_back(l.start);
  return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. Each test builds its own settings record and dialog, calls load() to fill the
// widgets from the record, works on the widgets, and then compares the record, the dialog's
// working copy and the boxes caught by the prompter. The prompter is the one object the tests
// share.
class DialogsTest : public QObject {
  Q_OBJECT
  RecordingPrompter prompter;

 private Q_SLOTS:
  // Qt Test calls init before each test and before each data row, so a message from one row cannot
  // satisfy the check of the next.
  void init() { prompter.clear(); }

  // ---- Flat map layers ----

  void flatAddNamesAndStacks() {
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    // The four default layers end with grass at 64, one block wide. The first new layer therefore
    // starts at 64 + 1 = 65 and the second at 66.
    d.add_clicked();
    d.add_clicked();
    const auto& w = d.working();
    QCOMPARE(w.size(), std::size_t{6});
    QCOMPARE(w[4].name, std::string("Layer 1"));
    QCOMPARE(w[4].start, 65);
    QCOMPARE(w[4].width, 1);
    QCOMPARE(w[4].block, 1);
    QCOMPARE(w[5].name, std::string("Layer 2"));
    QCOMPARE(w[5].start, 66);
    // The list shows the map from the top down while working() runs from the bottom up: with six
    // layers, row 0 is index 5, the layer just added.
    QCOMPARE(child<QListWidget>(&d, "ListBox1")->currentRow(), 0);
    // Cancel keeps the record; a new Show restarts the names at 1.
    d.reject();
    QCOMPARE(record.layers, FlatmapSettings::default_layers());
    d.load();
    d.add_clicked();
    QCOMPARE(d.working().back().name, std::string("Layer 1"));
    button(&d, "ButtonOK")->click();
    QCOMPARE(record.layers.size(), std::size_t{5});
  }

  // The rows change one width of the default layers, whose widths from the bottom are 1, 60, 3 and
  // 1. Row numbers count from the top of the list: 0 is grass, 1 dirt, 2 stone, 3 bedrock. An
  // empty message means that no box may appear.
  void flatWidthRules_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<std::vector<int>>("expected_starts");
    // Stone starts at 1, so dirt moves to 1 + 100 = 101 and grass to 101 + 3 = 104. The layers
    // above a changed one keep their widths and are stacked again on top of it.
    QTest::newRow("stone 60 to 100") << 2 << "100"
                                     << ""
                                     << "100" << std::vector<int>{0, 1, 101, 104};
    // Grass starts at 64, and 64 + 100 = 164 lies above the map. It is the top layer, so its width
    // shows in no start: here the message is the proof of the refusal. The field keeps the refused
    // text.
    QTest::newRow("grass too wide") << 0 << "100"
                                    << "Width is too high for this altitude"
                                    << "100" << std::vector<int>{0, 1, 61, 64};
    // A width of 0 is raised to 1 without a message, so the layer does not vanish: dirt then
    // starts at 1 + 1 = 2 and grass at 5.
    QTest::newRow("zero becomes one") << 2 << "0"
                                      << ""
                                      << "1" << std::vector<int>{0, 1, 2, 5};
    QTest::newRow("empty becomes one") << 1 << ""
                                       << ""
                                       << "1" << std::vector<int>{0, 1, 61, 62};
    QTest::newRow("narrower") << 2 << "10"
                              << ""
                              << "10" << std::vector<int>{0, 1, 11, 14};
  }
  void flatWidthRules() {
    QFETCH(int, row);
    QFETCH(QString, width);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(std::vector<int>, expected_starts);
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(row);
    // The width takes effect when the field is left, so the text is entered and the field left
    // before anything is compared.
    enter(edit(&d, "Edit5"), width);
    QCOMPARE(prompter.last_text(), message);
    QCOMPARE(edit(&d, "Edit5")->text(), shown);
    QCOMPARE(starts(d.working()), expected_starts);
  }

  // The letter is dropped and the digits around it are kept. Of the six digits typed, the field
  // takes the first five.
  void flatWidthKeys() {
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(1);
    type_into(edit(&d, "Edit5"), "12a3456");
    QCOMPARE(edit(&d, "Edit5")->text(), QString("12345"));
  }

  void flatFullMapRefusesNewLayers() {
    FlatmapSettings record;
    // The two layers fill the map to its limit of 127 levels: 1 + 126 = 127. Add and insert each
    // refuse with a text of their own, and the working copy keeps its two layers.
    record.layers = {{0, 1, 7, 0, "Bedrock"}, {1, 126, 1, 0, "Stone layer"}};
    FlatmapDialog d(record, prompter);
    d.load();
    d.add_clicked();
    QCOMPARE(prompter.last_text(), QString("You cannot add more layers, bacause the map is full"));
    d.insert_clicked();
    QCOMPARE(prompter.last_text(), QString("You cannot add more layers, bacause the map os full"));
    QCOMPARE(prompter.boxes.back().caption, QString("Notice"));
    QCOMPARE(d.working().size(), std::size_t{2});
  }

  void flatInsertCopiesTheLayerAbove() {
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(2);  // stone
    // The copy lands between stone and dirt, at index 2. It is 3 wide and takes over start 61,
    // which pushes the old dirt layer to 64 and grass to 67.
    d.insert_clicked();
    const auto& w = d.working();
    QCOMPARE(w.size(), std::size_t{5});
    QCOMPARE(w[2].name, std::string("Layer 1"));
    QCOMPARE(w[2].block, 3);  // a copy of the dirt layer
    QCOMPARE(w[2].width, 3);
    QCOMPARE(starts(w), (std::vector<int>{0, 1, 61, 64, 67}));
    // On the top row a new empty top layer is appended.
    d.select_row(0);
    // There is no layer above the top row to copy. The new one starts where grass ends, at 67 + 1
    // = 68, and has width 0 until the user sets it.
    d.insert_clicked();
    QCOMPARE(d.working().back().width, 0);
    QCOMPARE(d.working().back().start, 68);
  }

  void flatInsertNeverReachesAboveTheMap() {
    FlatmapSettings record;
    // The stack ends at 61 + 64 = 125, so 127 - 125 = 2 levels are free. The copy starts at 61
    // with width 2, the old dirt layer moves to 63, and 63 + 64 = 127 just fits.
    record.layers = {{0, 1, 7, 0, "Bedrock"}, {1, 60, 1, 0, "Stone"}, {61, 64, 3, 0, "Dirt"}};
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(1);  // stone: the copy of the 64-wide dirt layer gets the 2 levels left
    d.insert_clicked();
    const auto& top = d.working().back();
    QCOMPARE(top.start + top.width, 127);
  }

  // The bottom layer is fixed: its name, width, material and place cannot be changed. The layer
  // above it may not move down, as that would swap it with the bottom one.
  void flatBottomRowAndArrows() {
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(3);  // bedrock
    QVERIFY(!edit(&d, "Edit3")->isEnabled());
    QVERIFY(!edit(&d, "Edit5")->isEnabled());
    QVERIFY(!list(&d, "ComboBox3")->isEnabled());
    QVERIFY(!button(&d, "ButtonDelete")->isEnabled());
    QVERIFY(!button(&d, "ButtonUp")->isEnabled());
    d.select_row(2);  // index 1: no move down
    QVERIFY(button(&d, "ButtonUp")->isEnabled());
    QVERIFY(!button(&d, "ButtonDown")->isEnabled());
    d.select_row(0);  // the top: no move up
    QVERIFY(!button(&d, "ButtonUp")->isEnabled());
    QVERIFY(button(&d, "ButtonDown")->isEnabled());
    // Moving the dirt layer up: the starts follow, the selection too.
    d.select_row(1);
    d.move_up_clicked();
    QCOMPARE(d.working()[3].name, std::string("Dirt layer"));
    // Grass slides under dirt: it now starts at 61, and dirt, 3 wide, starts at 61 + 1 = 62.
    QCOMPARE(starts(d.working()), (std::vector<int>{0, 1, 61, 62}));
    QCOMPARE(d.selected_index(), 3);
    // No row is selected again before this call. It undoes the first move because the selection
    // went along with the dirt layer.
    d.move_down_clicked();
    QCOMPARE(d.working(), FlatmapSettings::default_layers());
    // Delete and Clear.
    d.select_row(1);
    d.delete_clicked();
    // Deleting dirt closes the gap, so grass drops from 64 to 61. Clear then brings the default
    // layers back instead of leaving an empty list.
    QCOMPARE(starts(d.working()), (std::vector<int>{0, 1, 61}));
    d.clear_clicked();
    QCOMPARE(d.working(), FlatmapSettings::default_layers());
  }

  void flatMaterialAndName() {
    FlatmapSettings record;
    FlatmapDialog d(record, prompter);
    d.load();
    d.select_row(0);
    // Choosing a material refills the second list with that block's kinds. The order matters: the
    // kind has to be picked after the material, here the fifteenth of 16 wool kinds, which is
    // stored as data 14.
    list(&d, "ComboBox3")->setCurrentText("Wool");
    QCOMPARE(list(&d, "ComboBox1")->count(), 16);
    list(&d, "ComboBox1")->setCurrentIndex(14);
    enter(edit(&d, "Edit3"), "Red wool roof");
    button(&d, "ButtonOK")->click();
    QCOMPARE(record.layers.back().block, 35);
    QCOMPARE(record.layers.back().block_data, std::uint8_t{14});
    QCOMPARE(record.layers.back().name, std::string("Red wool roof"));
    // A block that is not in the list shows "Air"; its data list has one item.
    record.layers.back().block = 55;  // redstone wire
    d.load();
    QCOMPARE(list(&d, "ComboBox3")->currentText(), QString("Air"));
    QCOMPARE(list(&d, "ComboBox1")->currentText(), QString("Item data not available"));
  }

  // ---- Player ----

  void playerScoreFormula() {
    LevelSettings level;
    PlayerDialog d(level, prompter);
    d.load();
    type_into(edit(&d, "Edit1"), "3");
    type_into(edit(&d, "Edit2"), "50");
    // The two scores fit a base of 192 for level 3 and 64 points for the whole step to the next
    // level: 50% adds 32 and gives 224, and 12.5% adds 8 and gives 200.
    QCOMPARE(edit(&d, "Edit3")->text(), QString("224"));
    type_into(edit(&d, "Edit2"), "12.5");  // the point becomes a comma
    QCOMPARE(edit(&d, "Edit2")->text(), QString("12,5"));
    QCOMPARE(edit(&d, "Edit3")->text(), QString("200"));  // 192 + round(8.0)
    edit(&d, "Edit1")->setText("101");                    // out of range: the score stays
    QCOMPARE(edit(&d, "Edit3")->text(), QString("200"));
    // The valid level is typed again because the field still holds 101, which OK would refuse. The
    // score then returns to 224, the value that is stored.
    type_into(edit(&d, "Edit1"), "3");
    type_into(edit(&d, "Edit2"), "50");
    button(&d, "ButtonOK")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(level.xp_total, 224);
    // The field holds a percentage and the record a fraction: 50 is stored as 0.5.
    QCOMPARE(static_cast<double>(level.xp_progress), 0.5);
    QCOMPARE(level.xp_level, 3);
  }

  // Each row spoils one field and leaves the others as loaded, so the message can come from that
  // field alone. Most of the values lie just past a limit, such as 0 and 128 for a height of 1 to
  // 127.
  void playerChecks_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("level") << "Edit1"
                           << "101"
                           << "Level must be between 0 and 100";
    // The upper limit is excluded here: 100% would already be the next level, so 100 itself is
    // refused, although the message names it as the end of the range.
    QTest::newRow("experience") << "Edit2"
                                << "100"
                                << "Experience must be between 0 and 100";
    QTest::newRow("score") << "Edit3"
                           << "1000001"
                           << "Score must be between 0 and 1000000";
    QTest::newRow("y 0") << "Edit5"
                         << "0"
                         << "Y position must be between 1 and 127";
    QTest::newRow("y 128") << "Edit5"
                           << "128"
                           << "Y position must be between 1 and 127";
    QTest::newRow("food") << "Edit7"
                          << "21"
                          << "Food level must be between 0 and 20";
    QTest::newRow("health") << "Edit10"
                            << "21"
                            << "Health level must be between 0 and 20";
    // The fraction is written with a comma, the form the field itself gives a typed point. Half a
    // degree past the limit is enough for a refusal.
    QTest::newRow("yaw") << "Edit11"
                         << "-360,5"
                         << "Players Yaw must be between -360 and 360";
    QTest::newRow("pitch") << "Edit12"
                           << "90,1"
                           << "Players Pitch must be between -90 and 90";
    // An empty message makes the test skip its checks of result and record, so this row claims one
    // thing: text with two commas brings up no box.
    QTest::newRow("experience comma") << "Edit2"
                                      << "1,2,3"
                                      << "";
  }
  void playerChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    LevelSettings level;
    const LevelSettings before = level;
    PlayerDialog d(level, prompter);
    d.load();  // change position stays off: Y is checked all the same
    // setText is needed here: the key filter of a field might stop such text from being typed,
    // while the check behind OK must catch it in whatever way it got there.
    edit(&d, field.toLatin1().constData())->setText(text);
    button(&d, "ButtonOK")->click();
    QCOMPARE(prompter.last_text(), message);
    if (!message.isEmpty()) {
      QCOMPARE(prompter.boxes.back().caption, QString("Error"));
      QVERIFY(d.result() != QDialog::Accepted);
      // A refused OK must leave the record as it was. The level is compared as a sample, which
      // matters most in the row that sets the level itself.
      QCOMPARE(level.xp_level, before.xp_level);
    }
  }

  // Two layers of input handling are tested: what a field takes key by key, and what it falls back
  // to when it is left without a usable number.
  void playerKeysAndLeaving() {
    LevelSettings level;
    PlayerDialog d(level, prompter);
    d.load();
    type_into(edit(&d, "Edit12"), "12-3");  // "-" only in front
    QCOMPARE(edit(&d, "Edit12")->text(), QString("123"));
    type_into(edit(&d, "Edit11"), "-4.5");
    QCOMPARE(edit(&d, "Edit11")->text(), QString("-4,5"));
    // Edit4 is enabled only while this box is ticked, so it is ticked for the typing and cleared
    // again afterwards. Of the eleven digits typed, the field keeps the sign and the first nine.
    box(&d, "CheckBox1")->setChecked(true);
    type_into(edit(&d, "Edit4"), "-12345678901");
    QCOMPARE(edit(&d, "Edit4")->text(), QString("-123456789"));
    box(&d, "CheckBox1")->setChecked(false);
    // Each case names a field, the text it is left with and the text that must stand there
    // afterwards. The fallback differs by field: height returns to 64, health and food to 20, the
    // others to 0. A lone minus sign counts as no number.
    struct Case {
      const char* field;
      const char* text;
      const char* after;
    };
    for (const Case& c : {Case{"Edit5", "", "64"}, Case{"Edit10", "", "20"}, Case{"Edit7", "", "20"},
                          Case{"Edit6", "-", "0"}, Case{"Edit12", "", "0"}, Case{"Edit1", "", "0"}}) {
      enter(edit(&d, c.field), c.text);
      QCOMPARE(edit(&d, c.field)->text(), QString(c.after));
    }
    // Position fields are enabled only with "Change position"; stored only then.
    QVERIFY(!edit(&d, "Edit4")->isEnabled());
    box(&d, "CheckBox1")->setChecked(true);
    QVERIFY(edit(&d, "Edit4")->isEnabled());
    edit(&d, "Edit4")->setText("-100");
    edit(&d, "Edit5")->setText("70");
    button(&d, "ButtonOK")->click();
    QCOMPARE(static_cast<double>(level.pos_x), -100.0);
    QCOMPARE(static_cast<double>(level.pos_y), 70.0);
    // The yaw is the "-4,5" typed near the start of this test. It has to survive the steps in
    // between and be read with its comma as -4.5.
    QCOMPARE(static_cast<double>(level.yaw), -4.5);
  }

  // The second round loads what the first one stored. Saturation and exhaustion must come out as 5
  // and 1 again, so a store that added to them, or reset them on a second pass, would show up
  // here.
  void playerOkTwiceKeepsHunger() {
    LevelSettings level;
    PlayerDialog d(level, prompter);
    for (int i = 0; i < 2; ++i) {
      d.load();
      button(&d, "ButtonOK")->click();
    }
    QCOMPARE(level.food_saturation, 5.0);
    QCOMPARE(level.food_exhaustion, 1.0);
    QVERIFY(prompter.boxes.empty());
  }

  // ---- Inventory ----

  // The grid, the item list and the limits of the chosen item.
  void inventorySlotsItemsAndLimits() {
    std::vector<InventoryItem> record;
    InventoryDialog d(record, prompter);
    d.load();
    QCOMPARE(d.windowTitle(), QString("Inventory settings"));
    // The slots are not numbered without a gap: 0 to 35 and 100 to 103 exist, which makes 36 + 4 =
    // 40 buttons. The two loops test the edges of both ranges, and the count after them rules out
    // strays.
    for (int slot : {0, 8, 9, 35, 100, 103}) QVERIFY(d.findChild<QPushButton*>("Slot" + QString::number(slot)));
    for (int slot : {36, 99, 104}) QVERIFY(!d.findChild<QPushButton*>("Slot" + QString::number(slot)));
    QCOMPARE(d.findChildren<QPushButton*>(QRegularExpression("^Slot")).size(), qsizetype{40});
    QVERIFY(!spin(&d, "SpinBox1")->isEnabled());

    // The slot comes first, because a chosen item goes into the selected slot. The slot buttons
    // also exclude each other: checking one leaves the other unchecked.
    button(&d, "Slot9")->click();
    QCOMPARE(d.selected_slot(), 9);
    QVERIFY(button(&d, "Slot9")->isChecked());
    QVERIFY(!button(&d, "Slot0")->isChecked());
    // The filter ignores case and matches inside a name. Rows that do not match are hidden and
    // stay in the list, which is why the loop below has to ask isHidden() and cannot rely on
    // count().
    type_into(edit(&d, "Edit1"), "PICK");
    auto* items = child<QListWidget>(&d, "ListBox1");
    QStringList shown;
    for (int row = 0; row < items->count(); ++row) {
      if (!items->item(row)->isHidden()) shown << items->item(row)->text();
    }
    QCOMPARE(shown, (QStringList{"Iron Pickaxe (257)", "Wooden Pickaxe (270)", "Stone Pickaxe (274)",
                                 "Diamond Pickaxe (278)", "Golden Pickaxe (285)"}));
    choose(&d, "Stone Pickaxe (274)");
    // An item is written as id, damage, count and slot: one undamaged stone pickaxe in slot 9. A
    // newly chosen item starts with a count of 1.
    QCOMPARE(d.working(), (std::vector<InventoryItem>{{274, 0, 1, 9}}));
    QCOMPARE(spin(&d, "SpinBox1")->maximum(), 1);
    QCOMPARE(spin(&d, "SpinBox2")->maximum(), 131);
    // A spin box holds a value to its own range, so 500 becomes 131. This works only if the dialog
    // set the maximum when the item was chosen.
    spin(&d, "SpinBox2")->setValue(500);  // held at the tool's durability
    QCOMPARE(d.working().front().damage, std::int16_t{131});
    QVERIFY(child<QLabel>(&d, "Label2")->text().contains("does not stack"));

    // Another item keeps the slot; its count fits the new stack, its damage starts over.
    choose(&d, "Torch (50)");
    // A torch stacks to 64, so 70 is cut to 64. The pickaxe's damage of 131 must not be carried
    // over, and the damage field is disabled because a torch has none.
    spin(&d, "SpinBox1")->setValue(70);
    QCOMPARE(d.working(), (std::vector<InventoryItem>{{50, 0, 64, 9}}));
    QVERIFY(!spin(&d, "SpinBox2")->isEnabled());
    // The button's text has several lines, of which the first is the count.
    QCOMPARE(button(&d, "Slot9")->text().section('\n', 0, 0), QString("64"));

    // Blocks with kinds: the damage is the kind, named beside it.
    button(&d, "Slot103")->click();
    QCOMPARE(child<QLabel>(&d, "Label1")->text(), QString("Slot 103 (helmet): empty"));
    type_into(edit(&d, "Edit1"), "35");
    choose(&d, "Wool (35)");
    spin(&d, "SpinBox2")->setValue(14);
    // Wool has 16 kinds, numbered from 0, so the highest damage value is 15. For such a block the
    // number selects a colour and does not mean wear.
    QCOMPARE(spin(&d, "SpinBox2")->maximum(), 15);
    QVERIFY(child<QLabel>(&d, "Label2")->text().endsWith("Red color"));

    button(&d, "Slot9")->click();
    button(&d, "Button3")->click();  // Clear empties the chosen slot only
    QCOMPARE(d.working(), (std::vector<InventoryItem>{{35, 14, 1, 103}}));
    QVERIFY(!spin(&d, "SpinBox1")->isEnabled());

    // Until OK, the edits live in working() alone. The record is still empty here although a
    // pickaxe, a torch and wool have been placed.
    QVERIFY(record.empty());  // nothing stored before OK
    button(&d, "Button1")->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(record, (std::vector<InventoryItem>{{35, 14, 1, 103}}));
    QVERIFY(prompter.boxes.empty());
  }

  void inventoryPresetsCancelAndOk() {
    std::vector<InventoryItem> record = {{1, 0, 5, 20}};
    InventoryDialog d(record, prompter);
    d.load();
    button(&d, "Button6")->click();  // Builder
    // A preset replaces the whole working list and is not merged into it: the item that was in
    // slot 20 is gone and its button has no text.
    QCOMPARE(d.working(), inventory_preset(InventoryPreset::Builder));
    QCOMPARE(button(&d, "Slot20")->text(), QString());
    button(&d, "Button2")->click();  // Cancel
    QCOMPARE(record, (std::vector<InventoryItem>{{1, 0, 5, 20}}));

    d.load();
    // The count of 5 is back on the button, which shows that load() starts again from the record
    // and drops the preset chosen before Cancel.
    QCOMPARE(button(&d, "Slot20")->text().section('\n', 0, 0), QString("5"));
    button(&d, "Button5")->click();  // Starter
    button(&d, "Button1")->click();
    QCOMPARE(record, inventory_preset(InventoryPreset::Starter));
    d.load();
    button(&d, "Button4")->click();  // Empty
    button(&d, "Button1")->click();
    QVERIFY(record.empty());
  }

  // The player dialog's button opens the inventory on its own copy, which its
  // OK stores and its Cancel drops.
  void playerInventoryButton() {
    LevelSettings level;
    PlayerDialog d(level, prompter);
    // run_dialog is the hook through which the player dialog runs the inventory. The replacement
    // presses Starter and OK at once and hands back the result, so the test does not wait in a
    // modal loop for a user.
    d.run_dialog = [](QDialog& inventory) {
      button(&inventory, "Button5")->click();
      button(&inventory, "Button1")->click();
      return inventory.result();
    };
    d.load();
    button(&d, "ButtonInventory")->click();
    // Two copies stand between a click and the record. The inventory's OK passes the items to the
    // player dialog, and the player dialog's OK passes them to the level. That is why the level is
    // still empty here.
    QCOMPARE(d.inventory(), inventory_preset(InventoryPreset::Starter));
    QVERIFY(level.inventory.empty());
    button(&d, "ButtonCancel")->click();
    QVERIFY(level.inventory.empty());

    d.load();
    // After Cancel, load() must also throw away the player dialog's own copy, or the items would
    // slip into the level at the next OK.
    QVERIFY(d.inventory().empty());
    button(&d, "ButtonInventory")->click();
    button(&d, "ButtonOK")->click();
    QCOMPARE(level.inventory, inventory_preset(InventoryPreset::Starter));
    QVERIFY(prompter.boxes.empty());
  }

  // ---- Floating islands ----

  void islands_data() {
    QTest::addColumn<QString>("density");
    QTest::addColumn<QString>("trees");
    QTest::addColumn<QString>("message");  // empty: stored
    QTest::newRow("defaults") << "50"
                              << "4"
                              << "";
    QTest::newRow("extremes") << "95"
                              << "0"
                              << "";
    // A tree count of 16 is still allowed, so the density of 4 alone causes the refusal.
    QTest::newRow("density 4") << "4"
                               << "16"
                               << "Islands density must be between 5 and 95";
    // Both fields are wrong, and one message is expected: density is checked first, and the first
    // failure ends the checking.
    QTest::newRow("density 96, trees 17") << "96"
                                          << "17"
                                          << "Islands density must be between 5 and 95";
    QTest::newRow("trees 17") << "5"
                              << "17"
                              << "Trees per chunk must be between 0 and 16";
    QTest::newRow("empty density") << ""
                                   << "4"
                                   << "You have entered wrong number";
  }
  void islands() {
    QFETCH(QString, density);
    QFETCH(QString, trees);
    QFETCH(QString, message);
    IslandsSettings record;
    // The copy serves the refused rows. CheckBox1 is cleared in each row, so a refusal that had
    // already stored the caves flag would make the records differ.
    const IslandsSettings before = record;
    IslandsDialog d(record, prompter);
    QCOMPARE(d.windowTitle(), QString("Floating islands settings"));
    d.load();
    QVERIFY(child<QCheckBox>(&d, "CheckBox1")->isChecked());
    QVERIFY(child<QCheckBox>(&d, "CheckBox2")->isChecked());
    child<QCheckBox>(&d, "CheckBox1")->setChecked(false);
    edit(&d, "Edit1")->setText(density);
    edit(&d, "Edit2")->setText(trees);
    button(&d, "Button1")->click();
    if (!message.isEmpty()) {
      // The whole list of messages is compared, so a second box after the first would fail the
      // test too.
      QCOMPARE(prompter.texts(), QStringList{message});
      QCOMPARE(prompter.boxes.back().caption, QString("Error"));
      QCOMPARE(record, before);
      QVERIFY(d.result() != QDialog::Accepted);
    } else {
      QVERIFY(prompter.boxes.empty());
      QCOMPARE(d.result(), int(QDialog::Accepted));
      QCOMPARE(QString::number(record.island_density), density);
      QCOMPARE(QString::number(record.tree_density), trees);
      QCOMPARE(record.caves, 0);
      QCOMPARE(record.plants, 1);
    }
  }

  void islandsCancelKeepsTheRecord() {
    IslandsSettings record;
    IslandsDialog d(record, prompter);
    d.load();
    edit(&d, "Edit1")->setText("70");
    child<QCheckBox>(&d, "CheckBox2")->setChecked(false);
    button(&d, "Button2")->click();
    QCOMPARE(record, IslandsSettings());
  }

  // ---- Forest map ----

  void forest() {
    ForestSettings record;
    ForestDialog d(record, prompter);
    QCOMPARE(d.windowTitle(), QString("Forest map settings"));
    d.load();
    QCOMPARE(edit(&d, "Edit1")->text(), QString("8"));
    QCOMPARE(list(&d, "ComboBox1")->currentIndex(), 1);
    QVERIFY(box(&d, "CheckBox1")->isChecked());
    const ForestSettings before = record;
    // The sum check comes after the range checks; the dialog stays open.
    edit(&d, "Edit2")->setText("70");
    edit(&d, "Edit3")->setText("31");
    button(&d, "Button1")->click();
    QCOMPARE(prompter.texts(), QStringList{"Birch trees and big oaks together cannot be more than 100%"});
    QCOMPARE(prompter.boxes.back().caption, QString("Error"));
    QCOMPARE(record, before);
    QVERIFY(d.result() != QDialog::Accepted);
    prompter.clear();
    // The percentages still add up to 101 while the tree count goes to 33. The range message being
    // the only one shows that the ranges are checked before the sum.
    edit(&d, "Edit1")->setText("33");
    button(&d, "Button1")->click();
    QCOMPARE(prompter.texts(), QStringList{"Trees per chunk must be between 1 and 32"});
    prompter.clear();
    // Both values sit on their limits and must pass: 32 trees is the maximum, and 70 + 30 is
    // exactly 100.
    edit(&d, "Edit1")->setText("32");
    edit(&d, "Edit3")->setText("30");
    list(&d, "ComboBox1")->setCurrentIndex(3);
    box(&d, "CheckBox1")->setChecked(false);
    button(&d, "Button1")->click();
    QVERIFY(prompter.boxes.empty());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(
        (QList<int>{record.tree_density, record.birch_percent, record.big_percent, record.clearings, record.plants}),
        (QList<int>{32, 70, 30, 3, 0}));
    // Cancel keeps the record.
    d.load();
    edit(&d, "Edit1")->setText("5");
    button(&d, "Button2")->click();
    QCOMPARE(record.tree_density, 32);
  }

  // ---- Planetoids ----

  void planetoids_data() {
    // Wrong input is met in two ways. A refused row has an empty stored list, its box is captioned
    // "Error" and the record stays as it was. A corrected row lists the values that must be
    // stored, and its boxes are captioned "Notice".
    QTest::addColumn<int>("map_type");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("min_radius");
    QTest::addColumn<QString>("max_radius");
    QTest::addColumn<QString>("density");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("stored");  // ground, distance, min, max, density
    QTest::newRow("ground 70") << 1 << "70"
                               << "5"
                               << "10"
                               << "20"
                               << "50" << QStringList{"Ground level must be between 0 and 64"} << QList<int>{};
    QTest::newRow("ground -3 water") << 1 << "-3"
                                     << "5"
                                     << "10"
                                     << "20"
                                     << "50" << QStringList{"Ground level must be between 0 and 64 in that type of map"}
                                     << QList<int>{};
    // With map type 0 the ground field is hidden, so the user could not mend a wrong value there.
    // It is not refused: the level is stored as 0 without a message.
    QTest::newRow("ground -3 open sky") << 0 << "-3"
                                        << "5"
                                        << "10"
                                        << "20"
                                        << "50" << QStringList{} << QList<int>{0, 5, 10, 20, 50};
    // The maximum is corrected before the minimum: 50 becomes 33, and then 40, now above the
    // maximum, becomes 33 as well. Both notices appear, in that order, and the corrected values
    // are stored by the same OK.
    QTest::newRow("radii too big") << 1 << "40" << "10" << "40" << "50" << "50"
                                   << QStringList{"Maximum planet radius is too big for this settings.\nMaximum "
                                                  "planet radius changed to 33.",
                                                  "Minimum planet radius is too big for this settings.\nMinimum "
                                                  "planet radius changed to 33."}
                                   << QList<int>{40, 10, 33, 33, 50};
    // The radius is kept in one byte: 300 - 256 = 44. That is still above the minimum of 10, so no
    // message follows.
    QTest::newRow("radius 300 keeps its low byte") << 0 << "0"
                                                   << "5"
                                                   << "10"
                                                   << "300"
                                                   << "50" << QStringList{} << QList<int>{0, 5, 10, 44, 50};
    // The density notice comes before the distance notice. The density rises from 3 to 5 and the
    // distance from 2 to 4, and both are stored.
    QTest::newRow("density and distance corrected")
        << 0 << "0"
        << "2"
        << "10"
        << "20"
        << "3"
        << QStringList{"Planet density changed to minimum (5%)",
                       "Minimum planet distance must be larger, than 4.\nChanged to minimum (4)."}
        << QList<int>{0, 4, 10, 20, 5};
  }
  void planetoids() {
    QFETCH(int, map_type);
    QFETCH(QString, ground);
    QFETCH(QString, distance);
    QFETCH(QString, min_radius);
    QFETCH(QString, max_radius);
    QFETCH(QString, density);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, stored);
    PlanetoidsSettings record;
    const PlanetoidsSettings before = record;
    PlanetoidsDialog d(record, prompter);
    d.load();
    list(&d, "ComboBox1")->setCurrentIndex(map_type);
    // isVisibleTo asks whether the field would be seen if the dialog were on screen, so the test
    // need not show the dialog. The map type has to be set first, since it decides about the
    // field.
    QCOMPARE(edit(&d, "Edit5")->isVisibleTo(&d), map_type != 0);
    edit(&d, "Edit5")->setText(ground);
    edit(&d, "Edit1")->setText(distance);
    edit(&d, "Edit2")->setText(min_radius);
    edit(&d, "Edit3")->setText(max_radius);
    edit(&d, "Edit4")->setText(density);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.texts(), messages);
    if (stored.isEmpty()) {
      QCOMPARE(record, before);
      QVERIFY(d.result() != QDialog::Accepted);
      QCOMPARE(prompter.boxes.back().caption, QString("Error"));
    } else {
      QCOMPARE(d.result(), int(QDialog::Accepted));
      QCOMPARE(
          (QList<int>{record.ground_level, record.min_distance, record.min_radius, record.max_radius, record.density}),
          stored);
      for (const Box& b : prompter.boxes) QCOMPARE(b.caption, QString("Notice"));
    }
  }

  // ---- Golden tunnels ----

  void tunnelsRoundTunnelsFollow() {
    TunnelsSettings record;
    TunnelsDialog d(record, prompter);
    d.load();
    QVERIFY(box(&d, "CheckBox1")->isChecked());
    QVERIFY(!edit(&d, "Edit2")->isEnabled());
    // While CheckBox1 is ticked, the tunnels are round and each vertical radius copies its
    // partner: Edit2 follows Edit1 and Edit4 follows Edit3. The two followers are disabled but
    // still stored, as 12 and 25.
    type_into(edit(&d, "Edit1"), "12");
    type_into(edit(&d, "Edit3"), "25");
    QCOMPARE(edit(&d, "Edit2")->text(), QString("12"));
    QCOMPARE(edit(&d, "Edit4")->text(), QString("25"));
    button(&d, "Button1")->click();
    QCOMPARE(record.min_radius_v, 12);
    QCOMPARE(record.max_radius_v, 25);
    box(&d, "CheckBox1")->setChecked(false);
    QVERIFY(edit(&d, "Edit2")->isEnabled());
  }

  void tunnelsChecks_data() {
    // Each row sets one field and the two light options and leaves the rest as loaded. Most of the
    // values lie one step outside the range that their message names.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lights");
    QTest::addColumn<bool>("skyholes");
    QTest::addColumn<QString>("message");
    QTest::newRow("radius 4") << "Edit1"
                              << "4" << true << false << "Tunnel radius mus be between 5 and 30";
    QTest::newRow("max radius 31") << "Edit3"
                                   << "31" << true << false << "Tunnel radius mus be between 5 and 30";
    QTest::newRow("percent 96") << "Edit5"
                                << "96" << true << false << "Percent of round tunnels must be between 5 and 95";
    QTest::newRow("light density 4") << "Edit6"
                                     << "4" << true << false << "Lightsource density must be between 5 and 95";
    QTest::newRow("density 100") << "Edit7"
                                 << "100" << true << false << "Tunnel density must be between 5 and 95";
    QTest::newRow("skyholes 201") << "Edit8"
                                  << "201" << true << true << "Skyholes density must be between 5 and 200";
    // The density of 50 is valid. The refusal comes from having both light sources and skyholes
    // switched off, which is why the other rows keep at least one of them on.
    QTest::newRow("pitch black") << "Edit7"
                                 << "50" << false << false
                                 << "You must use the generation of light sourse or skyholes,\nor the tunnels will be "
                                    "pitch black.";
    QTest::newRow("empty") << "Edit7"
                           << "" << true << false << "You have entered wrong number";
    // A radius of 20 is within 5 to 30 and fails only against the loaded maximum of 15. The next
    // row shows that equal radii are accepted.
    QTest::newRow("min 20 above max 15") << "Edit1"
                                         << "20" << true << false
                                         << "Minimum tunnel radius must not be greater than maximum radius";
    QTest::newRow("min 15 max 15") << "Edit1"
                                   << "15" << true << false << "";
  }
  void tunnelsChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, lights);
    QFETCH(bool, skyholes);
    QFETCH(QString, message);
    TunnelsSettings record;
    TunnelsDialog d(record, prompter);
    d.load();
    box(&d, "CheckBox6")->setChecked(lights);
    box(&d, "CheckBox2")->setChecked(skyholes);
    edit(&d, field.toLatin1().constData())->setText(text);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), message);
    // The check works in both directions: a message must keep the dialog from being accepted, and
    // no message must mean that it was.
    QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
  }

  void tunnelsLightBlocksAndEnabling() {
    TunnelsSettings record;
    record.light_blocks = {89, 50};
    record.light_sources = 0;
    // Light sources are off in this record, and OK refuses settings with neither light sources nor
    // skyholes. The skyholes keep the click at the end from being turned down.
    record.skyholes = 1;
    TunnelsDialog d(record, prompter);
    d.load();
    auto* blocks = child<QListWidget>(&d, "ListBox1");
    QVERIFY(!blocks->isEnabled());
    QVERIFY(blocks->item(0)->isSelected());
    QVERIFY(blocks->item(4)->isSelected());
    QVERIFY(!blocks->item(1)->isSelected());
    QVERIFY(!edit(&d, "Edit6")->isEnabled());
    QVERIFY(edit(&d, "Edit8")->isEnabled());
    QVERIFY(!box(&d, "CheckBox3")->isEnabled());
    button(&d, "Button1")->click();
    // The list of blocks is disabled throughout, yet its selection is kept and stored. Switching
    // light sources off must not lose the blocks chosen for them.
    QCOMPARE(record.light_blocks, (std::vector<std::uint8_t>{89, 50}));
  }

  // ---- BioSpheres ----

  void biospheresChecks_data() {
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<bool>("no_biome");
    QTest::addColumn<QString>("message");
    // A width of 5 is in range but odd, and in the next row 12 is even but out of range. Each row
    // breaks one rule, so the two messages cannot be confused.
    QTest::newRow("width 5") << "5"
                             << "100" << false << "Bridge width must be even number";
    QTest::newRow("width 12") << "12"
                              << "100" << false << "Bridge width must be between 4 and 10";
    QTest::newRow("width empty") << ""
                                 << "100" << false << "Unknown error";
    QTest::newRow("distance 19") << "4"
                                 << "19" << false << "Distance must be between 20 and 300";
    QTest::newRow("no biome") << "4"
                              << "100" << true << "You must choose to generate at least one of the biomes";
    // Both values are the largest allowed, a width of 10 and a distance of 300, so this row fails
    // if either limit is made exclusive.
    QTest::newRow("accepted") << "10"
                              << "300" << false << "";
  }
  void biospheresChecks() {
    QFETCH(QString, width);
    QFETCH(QString, distance);
    QFETCH(bool, no_biome);
    QFETCH(QString, message);
    BiospheresSettings record;
    BorderSettings border;
    BiospheresDialog d(record, border, prompter);
    d.load();
    edit(&d, "Edit1")->setText(width);
    edit(&d, "Edit2")->setText(distance);
    if (no_biome) {
      // CheckBox5 to CheckBox12 are the eight biome boxes. All eight must be cleared, as a single
      // biome left ticked satisfies the rule.
      for (int i = 5; i <= 12; ++i) box(&d, qPrintable(QString("CheckBox%1").arg(i)))->setChecked(false);
    }
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), message);
    if (message.isEmpty()) {
      QCOMPARE(record.bridge_width, std::uint8_t(width.toInt()));
      QCOMPARE(record.min_distance, distance.toInt());
    }
  }

  void biospheresOriginalGenerator() {
    BiospheresSettings record;
    // Bridges off and ellipsoids on are the opposite of what "Original generator" forces, so a
    // change and its undoing can both be seen on the boxes.
    record.make_bridges = 0;
    record.ellipsoids = 1;
    BorderSettings border;
    BiospheresDialog d(record, border, prompter);
    d.remember_from(record);
    d.load();
    // 120 is typed after load() and is not in the record. When it returns further down, it must
    // have been remembered at the moment CheckBox1 was ticked.
    edit(&d, "Edit2")->setText("120");
    box(&d, "CheckBox1")->setChecked(true);
    QCOMPARE(edit(&d, "Edit2")->text(), QString("150"));
    QVERIFY(box(&d, "CheckBox4")->isChecked());
    // While the option is on, bridges are not just ticked but locked, so the user cannot take away
    // what the generator requires.
    QVERIFY(!box(&d, "CheckBox4")->isEnabled());
    QVERIFY(!box(&d, "CheckBox13")->isChecked());
    box(&d, "CheckBox1")->setChecked(false);
    QCOMPARE(edit(&d, "Edit2")->text(), QString("120"));
    QVERIFY(!box(&d, "CheckBox4")->isChecked());
    QVERIFY(box(&d, "CheckBox13")->isChecked());
    // Stored with "Original generator": bridges, 150, no ellipsoids.
    box(&d, "CheckBox1")->setChecked(true);
    button(&d, "Button1")->click();
    QCOMPARE(record.grid_spheres, std::uint8_t{1});
    QCOMPARE(record.min_distance, 150);
    QCOMPARE(record.make_bridges, std::uint8_t{1});
    QCOMPARE(record.ellipsoids, std::uint8_t{0});
    QVERIFY(prompter.boxes.empty());
  }

  void biospheresUnderwaterNeedsNormalBorder() {
    BiospheresSettings record;
    BorderSettings border;
    border.border_kind = 1;
    BiospheresDialog d(record, border, prompter);
    d.load();
    QVERIFY(!box(&d, "CheckBox14")->isEnabled());
    // The tick is refused at once and taken back, with a message. Waiting for OK would leave
    // CheckBox14 enabled for an option that is not allowed.
    box(&d, "CheckBox2")->setChecked(true);
    QCOMPARE(prompter.last_text(), QString("You cannot use this option with selected type of border"));
    QVERIFY(!box(&d, "CheckBox2")->isChecked());
    // The border record changes while the dialog is open, with no second load(). The next tick
    // succeeds because the dialog looks at the border itself and keeps no copy from loading time.
    border.border_kind = 0;
    box(&d, "CheckBox2")->setChecked(true);
    QVERIFY(box(&d, "CheckBox14")->isEnabled());
    box(&d, "CheckBox14")->setChecked(true);
    list(&d, "ComboBox3")->setCurrentText("Obsidian");
    button(&d, "Button1")->click();
    QCOMPARE(record.underwater, std::uint8_t{1});
    QCOMPARE(record.skyholes, std::uint8_t{1});
    // The outer block is picked by its name in the list and stored by its id: "Obsidian" is 49.
    QCOMPARE(record.outer_block, std::uint8_t{49});
  }

  // ---- Desert ----

  void desertOasisCount_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << "0"
                       << "Oasis count must be between 1 and 100";
    QTest::newRow("101") << "101"
                         << "Oasis count must be between 1 and 100";
    // A negative count is read as a number and fails the range, while "abc" in the next row is no
    // number and gets another message.
    QTest::newRow("-3") << "-3"
                        << "Oasis count must be between 1 and 100";
    QTest::newRow("abc") << "abc"
                         << "Unknown error";
    QTest::newRow("100") << "100"
                         << "";
  }
  void desertOasisCount() {
    QFETCH(QString, count);
    QFETCH(QString, message);
    DesertSettings record;
    DesertDialog d(record, prompter);
    d.load();
    box(&d, "CheckBox2")->setChecked(false);  // checked whatever "Generate oazis" says
    edit(&d, "Edit1")->setText(count);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), message);
    if (message.isEmpty()) QCOMPARE(record.oasis_count, 100);
  }

  void desertNeedsAVillageType() {
    DesertSettings record;
    DesertDialog d(record, prompter);
    d.load();
    QVERIFY(!box(&d, "CheckBox7")->isChecked());
    // This is the one village type ticked after load(), so clearing it leaves none. The refusal
    // must also leave the record's flag at 1.
    box(&d, "CheckBoxRuined")->setChecked(false);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), QString("You must choose at least one type of village"));
    QCOMPARE(record.ruined, std::uint8_t{1});
  }

  void desertVillageNames() {
    DesertSettings record;
    DesertDialog d(record, prompter);
    d.load();
    d.new_clicked();
    d.new_clicked();
    // The record has nine names, at index 0 to 8, so the new ones land at 9 and 10. The last one
    // added is selected, and Edit3 shows the new total of 11.
    QCOMPARE(d.names()[9], std::string("New village1"));
    QCOMPARE(d.names()[10], std::string("New village2"));
    QCOMPARE(d.selected(), 10);
    QCOMPARE(edit(&d, "Edit3")->text(), QString("11"));
    d.reject();
    QCOMPARE(record.village_names.size(), std::size_t{9});
    d.load();
    d.new_clicked();
    // The numbering begins again at 1, because load() drops both the added names and the counter
    // behind them.
    QCOMPARE(d.names().back(), std::string("New village1"));

    // A pasted name keeps its first 15 characters; an empty one is refused.
    d.load();
    d.select(2);
    // insert() adds at the cursor, as a paste does. Without clearing the field first, the old name
    // would use up part of the 15 characters.
    edit(&d, "Edit4")->clear();
    edit(&d, "Edit4")->insert("ABCDEFGHIJKLMNOPQRST");
    leave(edit(&d, "Edit4"));
    QCOMPARE(d.names()[2], std::string("ABCDEFGHIJKLMNO"));
    // The refused empty text must not reach the list: the name set just before stays at index 2.
    enter(edit(&d, "Edit4"), "");
    QCOMPARE(prompter.last_text(), QString("Name of the village can't be empty"));
    QCOMPARE(d.names()[2], std::string("ABCDEFGHIJKLMNO"));

    // Deleting two of nine stores seven; the last name cannot go.
    d.load();
    d.select(8);
    d.delete_clicked();
    QCOMPARE(d.selected(), 7);  // the last one went: the new last is selected
    // Deleting from the front keeps the selection at 0, where the second name has moved up.
    // Together with the case above, this shows the rule: the index stays unless it now lies past
    // the end.
    d.select(0);
    d.delete_clicked();
    QCOMPARE(d.selected(), 0);
    QCOMPARE(d.names()[0], std::string("al-Akhdhar"));
    button(&d, "Button1")->click();
    // 9 - 2 = 7. The count is stored in a field of its own beside the names, so both are checked
    // to stay in step.
    QCOMPARE(record.village_names.size(), std::size_t{7});
    QCOMPARE(record.village_count, 7);
    d.load();
    while (d.names().size() > 1) d.delete_clicked();
    // The loop above stops with one name left. This further call must be refused with a message,
    // since the list may not become empty.
    d.delete_clicked();
    QCOMPARE(prompter.last_text(), QString("You can't delete the last village name.\nIf you don't want any villages, "
                                           "uncheck an option \"Generate villages\""));
    while (d.names().size() < 40) d.new_clicked();
    // The list has been filled to 40, the largest number allowed, so this call is the first one
    // over the limit.
    d.new_clicked();
    QCOMPARE(prompter.last_text(), QString("You can't add more than 40 villages"));
  }

  void desertEnabling() {
    DesertSettings record;
    DesertDialog d(record, prompter);
    d.load();
    QVERIFY(!child<QListWidget>(&d, "ListBox1")->isEnabled());
    // CheckBox7 switches between two ways of describing villages: it enables the list of names and
    // disables the choice of a type.
    box(&d, "CheckBox7")->setChecked(true);
    QVERIFY(child<QListWidget>(&d, "ListBox1")->isEnabled());
    QVERIFY(!box(&d, "CheckBoxNormal")->isEnabled());
    box(&d, "CheckBox2")->setChecked(false);
    QVERIFY(!edit(&d, "Edit1")->isEnabled());
    QVERIFY(!box(&d, "CheckBoxOasesPreview")->isEnabled());
    // The preview was disabled by clearing CheckBox2. It comes back although that box is still
    // off, so either box is enough to enable it.
    box(&d, "CheckBox6")->setChecked(true);
    QVERIFY(box(&d, "CheckBoxOasesPreview")->isEnabled());
  }

  // ---- Border ----

  void borderChecks_data() {
    // The rows pair a border kind, given as a row of ComboBox1, with one spoiled field. There are
    // three void fields with their own limits: Edit2 goes up to 63, Edit3 and Edit4 up to 127.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The wall thickness is checked although kind 2 is chosen, a kind for which the wall group is
    // hidden.
    QTest::newRow("thickness 17 with void") << 2 << "Edit1"
                                            << "17"
                                            << "Wall thickness must be between 1 and 16";
    QTest::newRow("thickness empty") << 1 << "Edit1"
                                     << ""
                                     << "You have entered wrong number";
    QTest::newRow("void 0") << 2 << "Edit3"
                            << "0"
                            << "Void thickness must be between 1 and 127";
    QTest::newRow("wall void 64") << 0 << "Edit2"
                                  << "64"
                                  << "Void thickness must be between 1 and 63";
    QTest::newRow("castle void 0") << 3 << "Edit4"
                                   << "0"
                                   << "Void thickness behind a castle wall must be between 1 and 127";
    QTest::newRow("castle void 10") << 3 << "Edit4"
                                    << "10"
                                    << "";
  }
  void borderChecks() {
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    AllSettings s;
    BorderDialog d(s, prompter);
    d.load();
    list(&d, "ComboBox1")->setCurrentIndex(kind);
    edit(&d, field.toLatin1().constData())->setText(text);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), message);
    if (message.isEmpty()) {
      QCOMPARE(s.border.border_kind, std::uint8_t(kind));
      QCOMPARE(s.border.castle_void_width, std::uint8_t{10});
    } else {
      // The kind was changed before OK as well, so comparing the whole border with the defaults
      // shows that a refusal stores no part of it.
      QCOMPARE(s.border, BorderSettings{});
    }
  }

  void borderMaterialShown_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bedrock") << 7 << "Bedrock";
    // Block 22 has no row in this list. The dialog then shows "Stone" instead of an empty choice.
    QTest::newRow("lapis block is not listed") << 22 << "Stone";
    QTest::newRow("glass pane") << 102 << "Glass Pane";
  }
  void borderMaterialShown() {
    QFETCH(int, block);
    QFETCH(QString, shown);
    AllSettings s;
    s.border.wall_block = static_cast<std::uint8_t>(block);
    BorderDialog d(s, prompter);
    d.load();
    QCOMPARE(list(&d, "ComboBox2")->currentText(), shown);
  }

  void borderCastleWithTunnelsStaysOpen() {
    AllSettings s;
    s.world_type = 7;
    BorderDialog d(s, prompter);
    d.load();
    list(&d, "ComboBox1")->setCurrentIndex(3);
    // The result is set to a known value before the click, so an "Accepted" afterwards could come
    // from this OK alone.
    d.setResult(0);
    button(&d, "Button1")->click();
    QCOMPARE(prompter.last_text(), QString("You cannot use this type of border with Golden Tunnels type map"));
    QVERIFY(d.result() != QDialog::Accepted);
    QCOMPARE(s.border.border_kind, std::uint8_t{0});
  }

  void borderTurnsOffUnderwater() {
    AllSettings s;
    s.biospheres.underwater = 1;
    s.biospheres.skyholes = 1;
    BorderDialog d(s, prompter);
    d.load();
    // Loading sets the widgets too, and that must not count as a choice by the user: with border
    // kind 0 no message may appear yet.
    QVERIFY(prompter.boxes.empty());
    list(&d, "ComboBox1")->setCurrentIndex(2);
    // No button has been pressed. Choosing the border kind changes the BioSpheres settings at
    // once, which is why this dialog is given all settings and not the border alone.
    QCOMPARE(s.biospheres.underwater, std::uint8_t{0});
    QCOMPARE(s.biospheres.skyholes, std::uint8_t{0});
    QCOMPARE(prompter.boxes.back().caption, QString("Notice"));
    QCOMPARE(prompter.last_text(), QString("You cannot use this type of border with BioSpheres underwater option.\n"
                                           "BioSphere underwater option changed to default."));
    QVERIFY(child<QWidget>(&d, "GroupVoid")->isVisibleTo(&d));
    QVERIFY(!child<QWidget>(&d, "GroupWall")->isVisibleTo(&d));
  }

  void borderCastleHandlers() {
    AllSettings s;
    s.border.border_kind = 3;
    s.border.rails = 1;
    s.border.interior = 1;
    s.border.loopholes = 1;
    BorderDialog d(s, prompter);
    d.load();
    QVERIFY(list(&d, "ComboBox4")->isEnabled());
    // The boxes form chains: switching interior off disables CheckBox5 and ComboBox4, and
    // switching towers off disables CheckBox3 and CheckBox6 and also clears the tick of CheckBox3.
    box(&d, "CheckBox4")->setChecked(false);  // interior off
    QVERIFY(!box(&d, "CheckBox5")->isEnabled());
    QVERIFY(!list(&d, "ComboBox4")->isEnabled());
    box(&d, "CheckBox2")->setChecked(false);  // towers off
    QVERIFY(!box(&d, "CheckBox3")->isChecked());
    QVERIFY(!box(&d, "CheckBox3")->isEnabled());
    QVERIFY(!box(&d, "CheckBox6")->isEnabled());
    box(&d, "CheckBox7")->setChecked(true);
    QVERIFY(edit(&d, "Edit4")->isEnabled());
    // Edit4 takes digits only, so "2x0" becomes "20". The box ticked just before enables the field
    // and must come first.
    type_into(edit(&d, "Edit4"), "2x0");
    QCOMPARE(edit(&d, "Edit4")->text(), QString("20"));
    button(&d, "Button1")->click();
    QCOMPARE(s.border.towers, std::uint8_t{0});
    // The record began with rails at 1. With interior and towers off it has to be stored as 0, so
    // an option made unavailable is not kept from the old record.
    QCOMPARE(s.border.rails, std::uint8_t{0});
    QCOMPARE(s.border.castle_void, std::uint8_t{1});
    QCOMPARE(s.border.castle_void_width, std::uint8_t{20});
  }
};

// QTEST_MAIN supplies main(), which creates the application object that widgets need and runs the
// slots of DialogsTest. The class has Q_OBJECT but stands in a source file, so its moc output is
// included at the end, where the class is already defined.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
