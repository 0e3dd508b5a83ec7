/*
 * Edits the layers of a flat map in working_, a copy that replaces the record's layers once OK has
 * passed check_flat_layers. The vector runs from the bottom layer at index 0 upward, while the
 * list shows the top layer first, so row_of and select_row convert between the two. Deleting,
 * moving, resizing or inserting below the top calls recompute_starts, because a layer starts where
 * the one beneath it ends. While filling_ is set, signals caused by the code's own writes to the
 * controls are ignored. load() has to run before the window is used, since the other methods count
 * on at least one layer.
 */
#include "ui/flatmap_dialog.h"

#include <QListWidget>

#include "settings/block_names.h"
#include "settings/text.h"
#include "settings/validation.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

namespace {
constexpr int kTop = 127;  // the highest level a layer may reach
constexpr int kNameChars = 26;
}  // namespace

FlatmapDialog::FlatmapDialog(FlatmapSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("flatmap");
  setWindowTitle("Flatmap settings");
  setFixedSize(520, 330);
  list_ = named(new QListWidget(this), "ListBox1");
  list_->setGeometry(10, 10, 200, 270);
  up_ = button(this, "ButtonUp", QString::fromUtf8("\u25B2"), 216, 100, 30, 30);
  down_ = button(this, "ButtonDown", QString::fromUtf8("\u25BC"), 216, 136, 30, 30);
  label(this, "Layer name:", 256, 10);
  name_ = edit(this, "Edit3", "", 256, 30, 250);
  name_->setMaxLength(kNameChars);
  label(this, "Starting altitude:", 256, 58);
  start_ = edit(this, "Edit4", "", 256, 78, 100);
  // Read-only because the altitude follows from the widths below; recompute_starts works it out.
  start_->setReadOnly(true);
  label(this, "Layer width:", 370, 58);
  width_ = edit(this, "Edit5", "", 370, 78, 100);
  // Five digits give at most 99999, so toInt() in width_left cannot overflow.
  width_->setMaxLength(5);
  label(this, "Layer material:", 256, 106);
  material_ = combo(this, "ComboBox3", items_of(kFlatMaterials), 256, 126, 250);
  label(this, "Material data:", 256, 156);
  data_ = combo(this, "ComboBox1", {}, 256, 176, 250);
  add_ = button(this, "ButtonAdd", "Add", 256, 214, 58);
  insert_ = button(this, "ButtonInsert", "Insert", 320, 214, 58);
  delete_ = button(this, "ButtonDelete", "Delete", 384, 214, 58);
  clear_ = button(this, "ButtonClear", "Clear", 448, 214, 58);
  auto* ok = button(this, "ButtonOK", "OK", 330, 292, 85);
  auto* cancel = button(this, "ButtonCancel", "Cancel", 421, 292, 85);

  // Name and width are stored when their field loses the focus, not while typing, so a half-typed
  // width is never judged.
  FieldRules::install(name_, {}, [this](QLineEdit&) { name_left(); })->set_enter_moves_on(true);
  FieldRules::install(width_, digit_key, [this](QLineEdit&) { width_left(); })->set_enter_moves_on(true);
  keep_digits(width_);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!filling_ && row >= 0) select_row(row);
  });
  connect(material_, &QComboBox::currentIndexChanged, this, [this](int) {
    if (filling_ || working_.empty()) return;
    FlatLayer& layer = working_[static_cast<std::size_t>(selected_)];
    layer.block = block_id_of_name(material_->currentText().toStdString());
    // Rebuilding the data list is muted by filling_, so the connection below does not store the
    // result. The next line does: a value the new material lacks has become 0, and an empty list,
    // whose index is -1, also gives 0.
    fill_data_list(layer.block, layer.block_data);
    layer.block_data = static_cast<std::uint8_t>(std::max(0, data_->currentIndex()));
  });
  connect(data_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_ || working_.empty() || index < 0) return;
    working_[static_cast<std::size_t>(selected_)].block_data = static_cast<std::uint8_t>(index);
  });
  connect(add_, &QPushButton::clicked, this, &FlatmapDialog::add_clicked);
  connect(insert_, &QPushButton::clicked, this, &FlatmapDialog::insert_clicked);
  connect(delete_, &QPushButton::clicked, this, &FlatmapDialog::delete_clicked);
  connect(clear_, &QPushButton::clicked, this, &FlatmapDialog::clear_clicked);
  connect(up_, &QPushButton::clicked, this, &FlatmapDialog::move_up_clicked);
  connect(down_, &QPushButton::clicked, this, &FlatmapDialog::move_down_clicked);
  connect(ok, &QPushButton::clicked, this, &FlatmapDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The defaults stand in for an empty record, as bottom and top layer are read without a check
// elsewhere. The record itself stays as it was until OK.
void FlatmapDialog::load() {
  working_ = record_.layers;
  if (working_.empty()) working_ = FlatmapSettings::default_layers();
  name_counter_ = 1;
  refill(static_cast<int>(working_.size()) - 1);
}

void FlatmapDialog::refill(int select_index) {
  filling_ = true;
  list_->clear();
  // Counts down so that the top layer lands in row 0: of four layers, index 3 is row 0 and index 0
  // is row 3.
  for (int i = static_cast<int>(working_.size()) - 1; i >= 0; --i) {
    auto* item = new QListWidgetItem(QString::fromStdString(working_[static_cast<std::size_t>(i)].name), list_);
    if (i == 0) item->setForeground(Qt::gray);  // the bedrock row cannot be edited
  }
  filling_ = false;
  select_row(row_of(select_index));
}

// Takes a list row, not a layer index, and clamps it to the list. With four layers, row 1 selects
// layer 2. The list may already be on that row when its own signal led here; filling_ stops a
// second round.
void FlatmapDialog::select_row(int row) {
  const int n = static_cast<int>(working_.size());
  row = std::clamp(row, 0, n - 1);
  selected_ = n - row - 1;
  filling_ = true;
  list_->setCurrentRow(row);
  filling_ = false;
  show_layer();
}

void FlatmapDialog::fill_data_list(int block, int value) {
  // show_layer calls this with filling_ already set, so the former value is put back instead of
  // false.
  const bool was = filling_;
  filling_ = true;
  data_->clear();
  const int count = block_data_count(block);
  for (int d = 0; d < count; ++d) data_->addItem(QString::fromUtf8(std::string(block_data_name(block, d)).c_str()));
  data_->setCurrentIndex(value >= 0 && value < count ? value : 0);
  filling_ = was;
}

void FlatmapDialog::show_layer() {
  const FlatLayer& layer = working_[static_cast<std::size_t>(selected_)];
  filling_ = true;
  name_->setText(QString::fromStdString(layer.name));
  start_->setText(QString::number(layer.start));
  width_->setText(QString::number(layer.width));
  const int material =
      material_->findText(QString::fromUtf8(std::string(block_name_of_id(layer.block)).c_str()), Qt::MatchFixedString);
  // A block without an entry in the list shows the first material; the layer keeps its own block,
  // because the signal is muted here.
  material_->setCurrentIndex(material >= 0 ? material : 0);
  fill_data_list(layer.block, layer.block_data);
  filling_ = false;

  const int top = static_cast<int>(working_.size()) - 1;
  const bool bottom = selected_ == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{name_, width_, material_, data_}) w->setEnabled(!bottom);
  delete_->setEnabled(!bottom);
  up_->setEnabled(!bottom && selected_ != top);
  // Index 1 cannot go down either, as that would swap it with the bottom layer.
  down_->setEnabled(!bottom && selected_ != 1);
}

bool FlatmapDialog::full() const {
  const FlatLayer& top = working_.back();
  return top.start + top.width >= kTop;
}

QString FlatmapDialog::next_name() { return "Layer " + QString::number(name_counter_++); }

// Works upward from `from`, each start being the start plus width of the layer below. Index 0 has
// none below it and keeps its start, hence the lower bound of 1. Layers below `from` must already
// be right.
void FlatmapDialog::recompute_starts(int from) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 1)); i < working_.size(); ++i) {
    working_[i].start = working_[i - 1].start + working_[i - 1].width;
  }
}

void FlatmapDialog::add_clicked() {
  if (full()) {
    prompter_.notice(this, "You cannot add more layers, bacause the map is full");
    return;
  }
  const FlatLayer& top = working_.back();
  working_.push_back({top.start + top.width, 1, 1, 0, next_name().toStdString()});
  refill(static_cast<int>(working_.size()) - 1);
}

void FlatmapDialog::insert_clicked() {
  if (full()) {
    prompter_.notice(this, "You cannot add more layers, bacause the map os full");
    return;
  }
  const FlatLayer& top = working_.back();
  const int room = kTop - (top.start + top.width);
  if (selected_ == static_cast<int>(working_.size()) - 1) {
    working_.push_back({top.start + top.width, 0, 0, 0, next_name().toStdString()});
    refill(static_cast<int>(working_.size()) - 1);
    return;
  }
  // A copy of the layer above the selected one; cut to the room left, so
  // that no layer ever reaches above the top of the map.
  FlatLayer copy = working_[static_cast<std::size_t>(selected_ + 1)];
  copy.name = next_name().toStdString();
  copy.width = std::min(copy.width, room);
  working_.insert(working_.begin() + selected_ + 1, copy);
  recompute_starts(selected_ + 1);
  refill(selected_ + 1);
}

void FlatmapDialog::delete_clicked() {
  if (selected_ == 0) return;
  working_.erase(working_.begin() + selected_);
  recompute_starts(selected_);
  // The layer above drops into the freed index and is selected. After deleting the top one, index
  // 3 of four, the minimum picks the new top, index 2.
  refill(std::min(selected_, static_cast<int>(working_.size()) - 1));
}

void FlatmapDialog::clear_clicked() {
  working_ = FlatmapSettings::default_layers();
  name_counter_ = 1;
  refill(static_cast<int>(working_.size()) - 1);
}

void FlatmapDialog::move_up_clicked() {
  const int i = selected_;
  if (i == 0 || i + 1 >= static_cast<int>(working_.size())) return;
  std::swap(working_[static_cast<std::size_t>(i)], working_[static_cast<std::size_t>(i + 1)]);
  // Starts at the lower of the two swapped layers, since both have changed place. Widths of 3 over
  // a start of 1, then 1, give starts 1 and 4 before the swap, 1 and 2 after it. The total height
  // stays the same, so no room check is needed.
  recompute_starts(i);
  refill(i + 1);
}

void FlatmapDialog::move_down_clicked() {
  const int i = selected_;
  if (i <= 1) return;
  std::swap(working_[static_cast<std::size_t>(i)], working_[static_cast<std::size_t>(i - 1)]);
  recompute_starts(i - 1);
  refill(i - 1);
}

// Updates the one list item in place; a refill would also rewrite the other fields and the
// selection.
void FlatmapDialog::name_left() {
  if (selected_ == 0 || filling_) return;
  FlatLayer& layer = working_[static_cast<std::size_t>(selected_)];
  layer.name = cut_to_chars(name_->text().toStdString(), kNameChars);
  if (QListWidgetItem* item = list_->item(row_of(selected_))) item->setText(QString::fromStdString(layer.name));
}

void FlatmapDialog::width_left() {
  if (selected_ == 0 || filling_) return;
  if (width_->text().isEmpty() || width_->text().toInt() == 0) width_->setText("1");
  FlatLayer& layer = working_[static_cast<std::size_t>(selected_)];
  const int width = width_->text().toInt();
  const FlatLayer& top = working_.back();
  // Only growth is tested, by how far it lifts the top of the whole stack. With the top at 120 and
  // a layer of width 3, typing 10 gives 127 and passes, while 11 gives 128 and is refused.
  if (width > layer.width && top.start + top.width + (width - layer.width) > kTop) {
    prompter_.error(this, "Width is too high for this altitude");
    refocus(*width_);
    return;
  }
  // The layer's own start is unchanged, so the recount begins one above it.
  layer.width = width;
  recompute_starts(selected_ + 1);
}

void FlatmapDialog::ok_clicked() {
  // The check gets a copy, so a refused set of layers leaves the record untouched and the window
  // open.
  FlatmapSettings probe = record_;
  probe.layers = working_;
  if (const CheckMessages m = check_flat_layers(probe); has_error(m)) {
    prompter_.error(this, box_text(first_error(m)));
    return;
  }
  record_.layers = probe.layers;
  accept();
}

}  // namespace ardoven::ui
