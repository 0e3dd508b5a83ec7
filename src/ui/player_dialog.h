#pragma once
// "Player settings": the player's level, experience, score, position,
// hunger, health, line of sight and starting inventory, stored into the level
// settings on OK.
#include <QDialog>
#include <functional>
#include <vector>

#include "format/level_settings.h"
#include "settings/validation.h"

class QCheckBox;
class QLineEdit;

namespace ardoven::ui {

class InventoryDialog;
class Prompter;

class PlayerDialog : public QDialog {
  Q_OBJECT
 public:
  PlayerDialog(LevelSettings& level, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();
  PlayerInput input() const;
  // "Inventory settings": the inventory dialog on this dialog's copy of the
  // inventory, which OK of this dialog stores.
  void inventory_clicked();
  const std::vector<InventoryItem>& inventory() const { return inventory_; }
  InventoryDialog& inventory_dialog() { return *inventory_dialog_; }
  // Runs the inventory dialog modally; tests replace it.
  std::function<int(QDialog&)> run_dialog;

 private:
  void position_changed();
  void update_score();

  LevelSettings& level_;
  Prompter& prompter_;
  QLineEdit *level_edit_, *experience_, *score_, *x_, *y_, *z_, *food_, *saturation_, *exhaustion_, *health_, *yaw_,
      *pitch_;
  QCheckBox* position_;
  std::vector<InventoryItem> inventory_;
  InventoryDialog* inventory_dialog_;
  bool loading_ = false;
};

}  // namespace ardoven::ui
