#pragma once
// "Inventory settings": the player's starting inventory as the game shows
// it, 27 main slots above the 9 of the hot bar, with the four armour slots
// beside them. Choosing a slot shows its item, count and damage; the item
// list is searched by name or id. OK stores the working copy into the record,
// Cancel leaves the record as it was.
#include <QDialog>
#include <map>
#include <vector>

#include "format/entities.h"
#include "settings/checks/inventory.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace ardoven::ui {

class Prompter;

class InventoryDialog : public QDialog {
  Q_OBJECT
 public:
  InventoryDialog(std::vector<InventoryItem>& record, Prompter& prompter, QWidget* parent = nullptr);
  // The working copy from the record; slot 0 chosen; the search emptied.
  void load();
  void select_slot(int slot);
  int selected_slot() const { return selected_; }
  // The item of the chosen slot; a new entry holds one.
  void choose_item(int id);
  void clear_clicked();
  void apply_preset(InventoryPreset preset);
  void ok_clicked();
  const std::vector<InventoryItem>& working() const { return working_; }

 private:
  InventoryItem* entry_at(int slot);
  void show_slot(int slot);
  void show_selected();
  void filter_items(const QString& text);
  void count_changed(int value);
  void damage_changed(int value);

  std::vector<InventoryItem>& record_;
  Prompter& prompter_;
  std::vector<InventoryItem> working_;
  int selected_ = 0;
  std::map<int, QPushButton*> slot_buttons_;
  QLineEdit* search_;
  QListWidget* items_;
  QSpinBox *count_, *damage_;
  QLabel *slot_label_, *limits_;
  bool showing_ = false;
};

}  // namespace ardoven::ui
