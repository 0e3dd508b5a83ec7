#include "ui/status_line.h"

#include <QLabel>
#include <QProgressBar>
#include <cmath>

#include "ui/display_font.h"

namespace ardoven::ui {

namespace {
constexpr int kHeight = 22;
constexpr int kLabelTop = 3;
constexpr int kLabelHeight = kHeight - kLabelTop;

QLabel* make_label(QWidget* parent, const char* name, int left, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(left, kLabelTop, width, kLabelHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The counters leave 8 pixels per digit: the narrow display font fits.
  label->setFont(display_font(10));
  return label;
}
}  // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar1");
  setFixedSize(962, kHeight);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("ProgressBar1");
  progress_->setGeometry(0, 2, 210, kHeight - 2);
  progress_->setTextVisible(false);
  // Maximum 0 would show Qt's busy indicator: the idle bar is an empty one.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  label5_ = make_label(this, "Label5", 215, 120);
  label6_ = make_label(this, "Label6", 620, 8);
  label7_ = make_label(this, "Label7", 600, 100);
  label9_ = make_label(this, "Label9", 580, 220);
  time_left_ = make_label(this, "LabelTimeLeft", 448, 130);
  label4_ = make_label(this, "Label4", 815, 962 - 815);
  label4_->setText("Ardoven v0.8.0.0");
}

void StatusLine::place(QLabel* label, const StatusLabel& from) {
  const QString text = QString::fromStdString(from.text);
  // A width of 0 means "as wide as the text".
  const int width = from.width > 0 ? from.width : label->fontMetrics().horizontalAdvance(text) + 4;
  label->setGeometry(from.left, kLabelTop, width, kLabelHeight);
  label->setText(text);
}

void StatusLine::show_model(const ProgressModel& model) {
  // The busy state (maximum 0 with a job running) is the busy indicator on
  // purpose; an idle bar is empty.
  if (model.progress_max <= 0) {
    progress_->setRange(0, model.busy ? 0 : 1);
    progress_->setValue(0);
  } else {
    // QProgressBar holds ints: scale very large counts down together.
    std::int64_t max = model.progress_max, pos = std::min(model.progress_position, model.progress_max);
    while (max > std::numeric_limits<int>::max()) {
      max /= 2;
      pos /= 2;
    }
    progress_->setRange(0, static_cast<int>(max));
    progress_->setValue(static_cast<int>(pos));
  }
  place(label5_, model.label5);
  place(label6_, model.label6);
  // "out of " is placed right after the counter; its width follows its text.
  StatusLabel l7 = model.label7;
  l7.width = 0;
  place(label7_, l7);
  place(label9_, model.label9);
  if (timing_ && model.label5.text == "Generated chunk") {
    time_left_->setText(
        time_left_text(static_cast<double>(elapsed_.elapsed()) / 1000.0, model.progress_position, model.progress_max));
  } else {
    time_left_->clear();
  }
}

void StatusLine::job_started() {
  elapsed_.start();
  timing_ = true;
}

void StatusLine::job_ended() {
  timing_ = false;
  time_left_->clear();
}

QString StatusLine::time_left_text(double elapsed_seconds, std::int64_t position, std::int64_t maximum) {
  // Too early to say anything sensible.
  if (position <= 0 || maximum <= 0 || position >= maximum || elapsed_seconds < 1.0) return {};
  const double left = elapsed_seconds * static_cast<double>(maximum - position) / static_cast<double>(position);
  if (left < 60) return QString("about %1 s left").arg(std::max(1, static_cast<int>(std::ceil(left))));
  if (left < 3600) return QString("about %1 min left").arg(static_cast<int>(std::ceil(left / 60)));
  return QString("about %1 h %2 min left")
      .arg(static_cast<int>(left / 3600))
      .arg(static_cast<int>(std::fmod(left, 3600) / 60));
}

}  // namespace ardoven::ui
