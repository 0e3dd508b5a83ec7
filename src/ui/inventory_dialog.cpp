/*
 * Edits inventory slots in working_, a copy of the record that is stored after check_inventory has
 * passed it on OK. A click on a slot button goes to select_slot, which sets selected_; the item
 * list, the spin boxes and Clear then act on that slot. Changes go into working_ first, and
 * show_slot and show_selected redraw the button and the detail controls from it. While
 * show_selected fills those controls, showing_ keeps their signals from being taken as user input.
 * load() copies the record and draws the slots, so it comes before showing the window.
 */
#include "ui/inventory_dialog.h"

#include <QListWidget>
#include <QSpinBox>
#include <algorithm>

#include "settings/block_names.h"
#include "settings/item_names.h"
#include "ui/field_rules.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"

namespace ardoven::ui {

using namespace form;

namespace {

constexpr int kSlotWidth = 56;
constexpr int kSlotHeight = 50;
// Column pitch: 56 pixels of button and a gap of 3. Rows likewise have 50 and a gap of 4.
constexpr int kSlotStep = 59;
constexpr int kRowStep = 54;
constexpr int kDown = 42;      // the controls below the grid
constexpr int kHotBarGap = 6;  // the hot bar sits a little apart, as in the game
constexpr int kHelmet = kArmourSlotLast;

// Indexes the table without a check, so the slot must be one of the four from kArmourSlotFirst on.
QString armour_name(int slot) {
  static const char* const kNames[] = {"Boots", "Leggings", "Chestplate", "Helmet"};
  return kNames[slot - kArmourSlotFirst];
}

QString slot_place(int slot) {
  if (slot < 9) return "hot bar";
  if (slot < kInventorySlots) return "main inventory";
  return armour_name(slot).toLower();
}

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// An item name on at most two lines of a slot button: whole words on the
// first while they fit, the rest cut with an ellipsis.
QString two_lines(const QFontMetrics& metrics, const QString& name, int width) {
  // split() returns at least one element, even for an empty name, so front() is valid.
  const QStringList words = name.split(' ');
  QString first = words.front();
  qsizetype used = 1;
  while (used < words.size() && metrics.horizontalAdvance(first + ' ' + words[used]) <= width) {
    first += ' ' + words[used++];
  }
  const QString rest = words.mid(used).join(' ');
  // Matters when the first word alone is wider than the button; the loop above never measures it.
  first = metrics.elidedText(first, Qt::ElideRight, width);
  return rest.isEmpty() ? first : first + '\n' + metrics.elidedText(rest, Qt::ElideRight, width);
}

// What the count and damage of an item may be; a block with named kinds
// shows the kind of its damage value.
QString limits_text(const ItemKind& kind, int damage) {
  QString text =
      kind.max_stack == 1 ? QString("Count 1 (does not stack)") : "Count 1.." + QString::number(kind.max_stack);
  text += kind.max_damage == 0 ? QString(", damage 0 only") : ", damage 0.." + QString::number(kind.max_damage);
  // The id test comes first, so the block tables are not asked about other items.
  if (kind.id < kNamedBlockCount && block_data_count(kind.id) > 1) {
    text += ": " + text_of(block_data_name(kind.id, damage));
  }
  return text;
}

}  // namespace

InventoryDialog::InventoryDialog(std::vector<InventoryItem>& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("inventory");
  setWindowTitle("Inventory settings");
  setFixedSize(660, 466 + kDown);

  auto slot_button = [this](QWidget* box, int slot, int x, int y) {
    const QByteArray name = "Slot" + QByteArray::number(slot);
    auto* b = button(box, name.constData(), "", x, y, kSlotWidth, kSlotHeight);
    QFont small = b->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    b->setFont(small);
    // A click toggles a checkable button by itself; select_slot then sets all the check marks
    // again, so clicking the chosen slot leaves it checked.
    b->setCheckable(true);
    // Dialog buttons are auto-default unless told otherwise, and Enter could then press a slot.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, slot] { select_slot(slot); });
    slot_buttons_[slot] = b;
  };
  auto* armour = group(this, "Armour", 8, 8, 84, 206 + kDown);
  for (int slot = kHelmet; slot >= kArmourSlotFirst; --slot) {
    // Counts down from the helmet, which gets y 20; the next piece sits at 74.
    slot_button(armour, slot, 14, 20 + (kHelmet - slot) * kRowStep);
  }
  auto* slots = group(this, "Inventory", 100, 8, 552, 206 + kDown);
  for (int slot = 0; slot < kInventorySlots; ++slot) {
    // Slot 9 gives 9 / 9 - 1 = 0, the top row, and slot 35 gives row 2. Slot 3 is in the hot bar,
    // row 3, at x 8 + 3 * 59 = 185 and y 20 + 162 + 6 = 188.
    const int row = slot < 9 ? 3 : slot / 9 - 1;  // main inventory rows 9..35 on top, hot bar below
    slot_button(slots, slot, 8 + (slot % 9) * kSlotStep, 20 + row * kRowStep + (row == 3 ? kHotBarGap : 0));
  }

  label(this, "Search:", 8, 222 + kDown);
  search_ = edit(this, "Edit1", "", 70, 222 + kDown, 250);
  search_->setPlaceholderText("item name or id");
  // No key rule, so any character may be typed; the filter is here to make Enter move on instead
  // of pressing OK.
  FieldRules::install(search_, {})->set_enter_moves_on(true);
  items_ = named(new QListWidget(this), "ListBox1");
  items_->setGeometry(8, 250 + kDown, 312, 170);
  for (const ItemKind& kind : item_kinds()) {
    auto* row = new QListWidgetItem(text_of(kind.name) + " (" + QString::number(kind.id) + ")", items_);
    // The id travels with the row, so neither choosing nor finding an item has to parse the label.
    row->setData(Qt::UserRole, static_cast<int>(kind.id));
  }

  slot_label_ = label(this, "", 332, 222 + kDown, "Label1");
  label(this, "Count:", 332, 252 + kDown);
  count_ = named(new QSpinBox(this), "SpinBox1");
  count_->setGeometry(400, 250 + kDown, 100, 24);
  label(this, "Damage:", 332, 282 + kDown);
  damage_ = named(new QSpinBox(this), "SpinBox2");
  damage_->setGeometry(400, 280 + kDown, 100, 24);
  auto* clear = button(this, "Button3", "Clear", 540, 250 + kDown, 100);
  limits_ = label(this, "", 332, 310 + kDown, "Label2");
  limits_->setWordWrap(true);
  limits_->resize(320, 40);
  auto* presets = group(this, "Presets", 332, 356 + kDown, 320, 64);
  auto* empty = button(presets, "Button4", "Empty", 10, 26, 95);
  auto* starter = button(presets, "Button5", "Starter", 112, 26, 95);
  auto* builder = button(presets, "Button6", "Builder", 214, 26, 95);
  auto* ok = button(this, "Button1", "OK", 476, 432 + kDown, 85);
  auto* cancel = button(this, "Button2", "Cancel", 567, 432 + kDown, 85);
  // Leaves OK as the auto-default button for Enter.
  for (QPushButton* b : {clear, empty, starter, builder, cancel}) b->setAutoDefault(false);

  connect(search_, &QLineEdit::textChanged, this, &InventoryDialog::filter_items);
  // The selection, not the current row: the list makes its first row current
  // when it gets the focus, which must not fill the slot.
  connect(items_, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> chosen = items_->selectedItems();
    if (!showing_ && !chosen.isEmpty()) choose_item(chosen.front()->data(Qt::UserRole).toInt());
  });
  connect(count_, &QSpinBox::valueChanged, this, &InventoryDialog::count_changed);
  connect(damage_, &QSpinBox::valueChanged, this, &InventoryDialog::damage_changed);
  connect(clear, &QPushButton::clicked, this, &InventoryDialog::clear_clicked);
  connect(empty, &QPushButton::clicked, this, [this] { apply_preset(InventoryPreset::Empty); });
  connect(starter, &QPushButton::clicked, this, [this] { apply_preset(InventoryPreset::Starter); });
  connect(builder, &QPushButton::clicked, this, [this] { apply_preset(InventoryPreset::Builder); });
  connect(ok, &QPushButton::clicked, this, &InventoryDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void InventoryDialog::load() {
  // Comes first, because show_slot reads working_. Clearing the search also brings back rows
  // hidden by an earlier filter.
  working_ = record_;
  search_->clear();
  for (const auto& [slot, b] : slot_buttons_) show_slot(slot);
  select_slot(0);
}

// Null means the slot is empty. The pointer leads into working_ and must not be kept across an
// insertion, a removal or a new assignment of the vector.
InventoryItem* InventoryDialog::entry_at(int slot) {
  auto it = std::find_if(working_.begin(), working_.end(), [slot](const InventoryItem& e) { return e.slot == slot; });
  return it == working_.end() ? nullptr : &*it;
}

void InventoryDialog::show_slot(int slot) {
  // at() throws for a number without a button, so callers pass known slots.
  QPushButton* b = slot_buttons_.at(slot);
  const InventoryItem* e = entry_at(slot);
  if (!e) {
    b->setText(slot >= kArmourSlotFirst ? b->fontMetrics().elidedText(armour_name(slot), Qt::ElideRight, kSlotWidth - 8)
                                        : QString());
    b->setToolTip("Slot " + QString::number(slot) + " (" + slot_place(slot) + "): empty");
    return;
  }
  const QString name = text_of(item_name_of_id(e->item_id));
  // Up to three lines: the count, then the name on one or two, each within 56 - 8 = 48 pixels.
  b->setText(QString::number(e->count) + "\n" + two_lines(b->fontMetrics(), name, kSlotWidth - 8));
  b->setToolTip(text_of(inventory_text({*e})));
}

void InventoryDialog::select_slot(int slot) {
  // Ignores a number that has no button, so selected_ always has one once this has run.
  if (!slot_buttons_.contains(slot)) return;
  selected_ = slot;
  for (const auto& [s, b] : slot_buttons_) b->setChecked(s == slot);
  show_selected();
}

// The list, the spin boxes and the texts for the chosen slot.
void InventoryDialog::show_selected() {
  // Changing a spin box range can clamp its value and emit valueChanged. Going from a slot with 64
  // items to one whose item stacks to 1 would do so with selected_ already on the new slot, and
  // the handler would write to the wrong entry.
  showing_ = true;
  const InventoryItem* e = entry_at(selected_);
  const ItemKind* kind = e ? item_kind(e->item_id) : nullptr;
  QString where = "Slot " + QString::number(selected_) + " (" + slot_place(selected_) + "): ";
  // Drops the former slot's choice, so that an empty slot shows none and clicking the same item
  // again counts as a new selection.
  items_->clearSelection();
  items_->setCurrentRow(-1);
  if (kind) {
    for (int row = 0; row < items_->count(); ++row) {
      if (items_->item(row)->data(Qt::UserRole).toInt() == kind->id) items_->setCurrentRow(row);
    }
    slot_label_->setText(where + text_of(kind->name));
    // The range goes before the value, which would otherwise be clamped to the limits of the slot
    // shown before.
    count_->setRange(1, kind->max_stack);
    count_->setValue(e->count);
    damage_->setRange(0, kind->max_damage);
    damage_->setValue(e->damage);
    limits_->setText(limits_text(*kind, e->damage));
  } else {
    slot_label_->setText(where + "empty");
    count_->setRange(0, 0);
    damage_->setRange(0, 0);
    limits_->setText("Choose an item from the list to put it into this slot.");
  }
  slot_label_->adjustSize();
  count_->setEnabled(kind != nullptr);
  damage_->setEnabled(kind != nullptr && kind->max_damage > 0);
  showing_ = false;
}

// Puts the item into the selected slot, adding an entry if there is none. Choosing the item
// already there changes neither count nor damage.
void InventoryDialog::choose_item(int id) {
  const ItemKind* kind = item_kind(id);
  if (!kind) return;
  InventoryItem* e = entry_at(selected_);
  if (!e) {
    working_.push_back({kind->id, 0, 1, static_cast<std::uint8_t>(selected_)});
  } else if (e->item_id != kind->id) {
    // Another item: its count within the new stack size, its damage from new.
    e->item_id = kind->id;
    // A count of 64 becomes 16 for an item that stacks to 16; a smaller count is kept.
    e->count = static_cast<std::uint8_t>(std::min<int>(e->count, kind->max_stack));
    e->damage = 0;
  }
  show_slot(selected_);
  show_selected();
}

void InventoryDialog::count_changed(int value) {
  InventoryItem* e = entry_at(selected_);
  // The entry is missing when the slot is empty, and there is nothing to store then.
  if (showing_ || !e) return;
  e->count = static_cast<std::uint8_t>(value);
  show_slot(selected_);
}

void InventoryDialog::damage_changed(int value) {
  InventoryItem* e = entry_at(selected_);
  if (showing_ || !e) return;
  e->damage = static_cast<std::int16_t>(value);
  if (const ItemKind* kind = item_kind(e->item_id)) limits_->setText(limits_text(*kind, value));  // the kind follows
}

void InventoryDialog::clear_clicked() {
  // Removes every entry with this slot number, whereas entry_at finds just the first.
  std::erase_if(working_, [this](const InventoryItem& e) { return e.slot == selected_; });
  show_slot(selected_);
  show_selected();
}

void InventoryDialog::apply_preset(InventoryPreset preset) {
  // Replaces the whole working copy, not just the selected slot. The selection stays, and Cancel
  // still leaves the record as it was.
  working_ = inventory_preset(preset);
  for (const auto& [slot, b] : slot_buttons_) show_slot(slot);
  show_selected();
}

void InventoryDialog::filter_items(const QString& text) {
  const QString key = text.trimmed();
  for (int row = 0; row < items_->count(); ++row) {
    QListWidgetItem* item = items_->item(row);
    // The name is compared without the " (id)" part of the label, and the id from its first digit:
    // "26" finds 26 and 260 but not 126, unless a name contains it.
    const bool match = key.isEmpty() || item->text().section(" (", 0, 0).contains(key, Qt::CaseInsensitive) ||
                       QString::number(item->data(Qt::UserRole).toInt()).startsWith(key);
    // Hidden rows stay in the list, so show_selected can still find a slot's item while a filter
    // is on.
    item->setHidden(!match);
  }
}

void InventoryDialog::ok_clicked() {
  // The check works on a second copy and that copy is stored, so after an error both working_ and
  // the record are as before and editing can go on.
  std::vector<InventoryItem> checked = working_;
  const CheckMessages messages = check_inventory(checked);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  record_ = std::move(checked);
  accept();
}

}  // namespace ardoven::ui
