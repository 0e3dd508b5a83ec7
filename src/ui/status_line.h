#pragma once
// The main window's status line: the progress bar in the first 210 pixels,
// the phase, counter, "out of" and region labels where the progress messages
// put them, an estimate of the time left, and the program's name.
#include <QElapsedTimer>
#include <QWidget>

#include "job/progress_model.h"

class QLabel;
class QProgressBar;

namespace ardoven::ui {

class StatusLine : public QWidget {
  Q_OBJECT
 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // Shows the model's state.
  void show_model(const ProgressModel& model);
  // The estimate starts counting when a job starts and stops when it ends.
  void job_started();
  void job_ended();
  // "about 2 min left" from the elapsed time and the progress; "" when not known.
  static QString time_left_text(double elapsed_seconds, std::int64_t position, std::int64_t maximum);

  QProgressBar* progress() const { return progress_; }

 private:
  static void place(QLabel* label, const StatusLabel& from);
  QProgressBar* progress_;
  QLabel* label4_;
  QLabel* label5_;
  QLabel* label6_;
  QLabel* label7_;
  QLabel* label9_;
  QLabel* time_left_;
  QElapsedTimer elapsed_;
  bool timing_ = false;
};

}  // namespace ardoven::ui
