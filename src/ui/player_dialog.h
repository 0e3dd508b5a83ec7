#pragma once
// "Player settings": the player's level, experience, score, position,
// hunger, health and line of sight, stored into the level settings on OK.
#include <QDialog>

#include "format/level_settings.h"
#include "settings/validation.h"

class QCheckBox;
class QLineEdit;

namespace ardoven::ui {

class Prompter;

class PlayerDialog : public QDialog {
  Q_OBJECT
 public:
  PlayerDialog(LevelSettings& level, Prompter& prompter, QWidget* parent = nullptr);
  void load();
  void ok_clicked();
  PlayerInput input() const;

 private:
  void position_changed();
  void update_score();

  LevelSettings& level_;
  Prompter& prompter_;
  QLineEdit *level_edit_, *experience_, *score_, *x_, *y_, *z_, *food_, *saturation_, *exhaustion_, *health_, *yaw_,
      *pitch_;
  QCheckBox* position_;
  bool loading_ = false;
};

}  // namespace ardoven::ui
