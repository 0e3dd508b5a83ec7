/*
 * Edits the desert map settings, including a list of village names. load() copies the record into
 * the controls and the names into a working list; the name methods change only that list, and
 * ok_clicked() checks a full copy before writing the record. The working list, the list box and
 * the selected index must stay in step: refill() rebuilds the box from the names, and select()
 * moves the index, the highlighted row and the name field together.
 */
#include "ui/desert_dialog.h"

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
constexpr int kNameChars = 15;
constexpr std::size_t kMaxNames = 40;
std::uint8_t flag(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// The name list's own messages, as the shared check words them.
QString names_message(std::vector<std::string> names) { return box_text(first_error(check_village_names(names))); }
}  // namespace

DesertDialog::DesertDialog(DesertSettings& record, Prompter& prompter, QWidget* parent)
    : QDialog(parent), record_(record), prompter_(prompter) {
  setObjectName("desert");
  setWindowTitle("Desert map settings");
  setFixedSize(600, 380);
  cactus_ = check(this, "CheckBoxCactus", "Generate cactus", 10, 10);
  shrubs_ = check(this, "CheckBoxShrubs", "Generate shrubs", 10, 34);
  oases_ = check(this, "CheckBox2", "Generate oazis", 10, 58);
  oasis_label_ = label(this, "Oazis count:", 30, 82, "LabelOases");
  oasis_count_ = edit(this, "Edit1", "5", 130, 82, 60);
  label(this, "Block material under the sand:", 10, 112);
  under_sand_ = combo(this, "ComboBox1", items_of(kUnderSandMaterials), 10, 134, 220);
  pyramids_ = check(this, "CheckBoxPyramids", "Generate pyramids", 10, 166);
  volcano_ = check(this, "CheckBoxVolcano", "Generate volcano", 10, 190);
  // This box and the next cannot be clicked, but load() still fills them and ok_clicked() stores
  // them back, so the record's values survive.
  pyramids_->setEnabled(false);
  volcano_->setEnabled(false);
  heightmap_ = check(this, "CheckBox6", "Generate heightmap preview", 10, 222);
  oases_preview_ = check(this, "CheckBoxOasesPreview", "Generate oasises preview", 30, 246);
  villages_preview_ = check(this, "CheckBoxVillagesPreview", "Generate villages preview", 30, 270);
  only_previews_ = check(this, "CheckBoxOnlyPreviews", "Generate only previews", 30, 294);

  villages_ = check(this, "CheckBox7", "Generate villages", 250, 10);
  auto* types = group(this, "VIllage types", 250, 34, 160, 140);
  ruined_ = check(types, "CheckBoxRuined", "Ruined", 10, 20);
  normal_ = check(types, "CheckBoxNormal", "Normal", 10, 43);
  vegetation_ = check(types, "CheckBoxVegetation", "Normal with vegetation", 10, 66);
  fortified_ = check(types, "CheckBoxFortified", "Fortified village", 10, 89);
  hidden_ = check(types, "CheckBoxHidden", "Hidden village", 10, 112);
  for (QCheckBox* c : {normal_, vegetation_, fortified_, hidden_}) c->setEnabled(false);
  count_label_ = label(this, "Village count:", 250, 182, "LabelVillageCount");
  count_ = edit(this, "Edit3", "", 350, 182, 60);
  // Only displays a number: refill() writes the length of the name list here, and ok_clicked()
  // does not read it.
  count_->setEnabled(false);
  auto* names = group(this, "Village names", 420, 10, 172, 290);
  list_ = named(new QListWidget(names), "ListBox1");
  list_->setGeometry(10, 20, 152, 170);
  name_label_ = label(names, "Name:", 10, 196, "LabelName");
  name_ = edit(names, "Edit4", "", 10, 218, 152);
  name_->setMaxLength(kNameChars);
  new_ = button(names, "Button3", "New", 10, 252, 72);
  delete_ = button(names, "Button4", "Delete", 90, 252, 72);
  auto* ok = button(this, "Button1", "OK", 416, 342, 85);
  auto* cancel = button(this, "Button2", "Cancel", 507, 342, 85);

  // The name is stored when the field is left, not at each key press.
  FieldRules::install(name_, {}, [this](QLineEdit& f) { name_left(f); })->set_enter_moves_on(true);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Clearing the list reports row -1, and changes made by the code itself come with filling_
    // set; neither is a choice by the user.
    if (!filling_ && row >= 0) select(row);
  });
  connect(oases_, &QCheckBox::toggled, this, &DesertDialog::oases_changed);
  connect(villages_, &QCheckBox::toggled, this, &DesertDialog::villages_changed);
  connect(heightmap_, &QCheckBox::toggled, this, &DesertDialog::heightmap_changed);
  connect(new_, &QPushButton::clicked, this, &DesertDialog::new_clicked);
  connect(delete_, &QPushButton::clicked, this, &DesertDialog::delete_clicked);
  connect(ok, &QPushButton::clicked, this, &DesertDialog::ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DesertDialog::load() {
  const DesertSettings& d = record_;
  cactus_->setChecked(d.cactus != 0);
  shrubs_->setChecked(d.shrubs != 0);
  oases_->setChecked(d.oases != 0);
  oasis_count_->setText(QString::number(d.oasis_count));
  const int i = under_sand_->findText(QString::fromUtf8(std::string(block_name_of_id(d.under_sand_block)).c_str()));
  under_sand_->setCurrentIndex(i >= 0 ? i : 0);
  pyramids_->setChecked(d.pyramids != 0);
  volcano_->setChecked(d.volcano != 0);
  villages_->setChecked(d.villages != 0);
  ruined_->setChecked(d.ruined != 0);
  normal_->setChecked(d.normal != 0);
  vegetation_->setChecked(d.normal_vegetation != 0);
  fortified_->setChecked(d.fortified != 0);
  hidden_->setChecked(d.hidden != 0);
  heightmap_->setChecked(d.heightmap_preview != 0);
  oases_preview_->setChecked(d.oases_preview != 0);
  villages_preview_->setChecked(d.villages_preview != 0);
  only_previews_->setChecked(d.only_previews != 0);
  // A working copy: adding, renaming or deleting names reaches the record only through OK, so
  // Cancel drops the changes.
  names_ = d.village_names;
  selected_ = 0;
  counter_ = 1;
  refill();
  // These three are called directly because setChecked() emits nothing when a box already has the
  // wanted state.
  villages_changed();
  oases_changed();
  heightmap_changed();
}

void DesertDialog::refill() {
  // Row changes caused by the rebuild must not reach select(), which would overwrite selected_
  // before it is used below.
  filling_ = true;
  list_->clear();
  for (const std::string& n : names_) list_->addItem(QString::fromStdString(n));
  filling_ = false;
  count_->setText(QString::number(names_.size()));
  // Brings the index into range: with 3 names, 5 becomes 2. With no names the bounds are 0 and 0,
  // and select() returns at once.
  select(std::clamp(selected_, 0, std::max(0, static_cast<int>(names_.size()) - 1)));
}

// Expects an index within names_, which callers must ensure. The row is set with filling_ on so
// that the list's signal does not call this method a second time.
void DesertDialog::select(int index) {
  if (names_.empty()) return;
  selected_ = index;
  filling_ = true;
  list_->setCurrentRow(index);
  filling_ = false;
  name_->setText(QString::fromStdString(names_[static_cast<std::size_t>(index)]));
}

void DesertDialog::name_left(QLineEdit& field) {
  if (names_.empty()) return;
  // An empty name is refused: the stored one stays, and the focus goes back to the field for
  // another try.
  if (field.text().isEmpty()) {
    refocus(field);
    prompter_.error(this, names_message({""}));
    return;
  }
  // A reference into the working list, so the assignment below renames the entry itself; the list
  // row is then updated without a rebuild.
  std::string& name = names_[static_cast<std::size_t>(selected_)];
  name = cut_to_chars(field.text().toStdString(), kNameChars);
  if (QListWidgetItem* item = list_->item(selected_)) item->setText(QString::fromStdString(name));
}

void DesertDialog::new_clicked() {
  if (names_.size() >= kMaxNames) {
    // A made-up list of 41 names, one over the limit, is passed in just to get the shared check's
    // wording; names_ is not touched.
    prompter_.error(this, names_message(std::vector<std::string>(kMaxNames + 1, "v")));
    return;
  }
  // The counter goes up with each new name and does not fall on deletion, so after "New village1"
  // is deleted the next one is "New village2". load() starts it at 1 again.
  names_.push_back("New village" + std::to_string(counter_++));
  selected_ = static_cast<int>(names_.size()) - 1;
  refill();
}

void DesertDialog::delete_clicked() {
  // The last name cannot be deleted, so the erase below leaves at least one entry to select.
  if (names_.size() <= 1) {
    prompter_.error(this, names_message({}));
    return;
  }
  names_.erase(names_.begin() + selected_);
  // Deleting the last of three names (index 2) leaves two, so the selection moves to index 1.
  // Deleting any other keeps the index, which now points to the name that followed.
  if (selected_ >= static_cast<int>(names_.size())) selected_ = static_cast<int>(names_.size()) - 1;
  refill();
}

void DesertDialog::villages_changed() {
  const bool on = villages_->isChecked();
  // Of the village types only the ruined one follows the villages box; the constructor greys the
  // other four, and they stay so.
  for (QWidget* w : std::initializer_list<QWidget*>{ruined_, count_label_, list_, name_label_, name_, new_, delete_}) {
    w->setEnabled(on);
  }
}

void DesertDialog::oases_changed() {
  oasis_label_->setEnabled(oases_->isChecked());
  oasis_count_->setEnabled(oases_->isChecked());
}

void DesertDialog::heightmap_changed() {
  // The three options under the heightmap box are greyed without it but keep their ticks, and OK
  // stores them as they stand.
  for (QCheckBox* c : {oases_preview_, villages_preview_, only_previews_}) c->setEnabled(heightmap_->isChecked());
}

void DesertDialog::ok_clicked() {
  DesertSettings updated = record_;
  updated.cactus = flag(cactus_);
  updated.shrubs = flag(shrubs_);
  updated.oases = flag(oases_);
  updated.under_sand_block = block_id_of_name(under_sand_->currentText().toStdString());
  updated.pyramids = flag(pyramids_);
  updated.volcano = flag(volcano_);
  updated.villages = flag(villages_);
  updated.ruined = flag(ruined_);
  updated.normal = flag(normal_);
  updated.normal_vegetation = flag(vegetation_);
  updated.fortified = flag(fortified_);
  updated.hidden = flag(hidden_);
  updated.heightmap_preview = flag(heightmap_);
  updated.oases_preview = flag(oases_preview_);
  updated.villages_preview = flag(villages_preview_);
  updated.only_previews = flag(only_previews_);
  updated.village_names = names_;
  // The oasis count is passed only as text, beside the copy that holds all the other choices.
  const CheckMessages messages = check_desert_input(oasis_count_->text().toStdString(), updated);
  if (has_error(messages)) {
    prompter_.error(this, box_text(first_error(messages)));
    return;
  }
  // Reached only without an error, so the record changes as a whole or not at all.
  record_ = updated;
  accept();
}

}  // namespace ardoven::ui
