#pragma once
// "Flatmap settings": edits a working copy of the flat map's layers and
// writes it back on OK.
#include <QDialog>
#include <vector>

#include "settings/records.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ardoven::ui {

class Prompter;

class FlatmapDialog : public QDialog {
  Q_OBJECT
 public:
  FlatmapDialog(FlatmapSettings& record, Prompter& prompter, QWidget* parent = nullptr);

  // Show: a fresh copy of the layers, the top row selected, new names from 1.
  void load();
  const std::vector<FlatLayer>& working() const { return working_; }
  int selected_index() const { return selected_; }
  void select_row(int row);

  void add_clicked();
  void insert_clicked();
  void delete_clicked();
  void clear_clicked();
  void move_up_clicked();
  void move_down_clicked();
  void ok_clicked();

 private:
  int row_of(int index) const { return static_cast<int>(working_.size()) - index - 1; }
  bool full() const;
  QString next_name();
  void recompute_starts(int from);
  void refill(int select_index);
  void show_layer();
  void fill_data_list(int block, int value);
  void name_left();
  void width_left();

  FlatmapSettings& record_;
  Prompter& prompter_;
  std::vector<FlatLayer> working_;
  int selected_ = 0;
  int name_counter_ = 1;
  bool filling_ = false;

  QListWidget* list_;
  QLineEdit *name_, *start_, *width_;
  QComboBox *material_, *data_;
  QPushButton *add_, *insert_, *delete_, *clear_, *up_, *down_;
};

}  // namespace ardoven::ui
