#pragma once
// The commit-progress window "Сохранение слоя <layer>" (TfrmLayerCommitProgress): three rows of
// a label and a bar for the root layer, its nested layers and deeper ones, the elapsed time, the
// Stop button and a status bar with the counters (TCommitProgressModel says what each shows).
//
// It takes the records of one save's channel on the GUI thread, a few times a second, and
// shows itself with the first step it shows. Stop sets the channel's cancel flag: the save stops
// at its next report. Until the save ends the window cannot be closed; once it ended (the last
// record, or the channel's end flag should that record be late) Stop is disabled, the timer
// stops, and the window closes at once when neither it nor a box shown over it is the active
// window, else when they lose activation to another window or the user closes it. The window deletes itself on closing. GUI thread only; it
// touches nothing of the saving side but the channel.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "engine/layer/uCommitProgressModel.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace mv {

class TfrmLayerCommitProgress : public QWidget {
 public:
  explicit TfrmLayerCommitProgress(std::shared_ptr<TCommitProgressChannel> channel);

  const TCommitProgressModel& Model() const { return model_; }
  // Takes and shows what the channel holds now (the poll timer calls it too).
  void TakeRecords();
  // Stop: asks the save to stop at its next report.
  void Stop();
  bool Finished() const { return model_.Finished(); }

  QLabel* RowLabel(int row) const { return labels_[static_cast<size_t>(row)]; }
  QProgressBar* RowBar(int row) const { return bars_[static_cast<size_t>(row)]; }
  QLabel* PanelLabel(int panel) const { return panels_[static_cast<size_t>(panel)]; }
  QLabel* TimeLabel() const { return labTime_; }
  QPushButton* StopButton() const { return btStop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Render();
  void SaveEnded();
  void ShowElapsed();
  // Whether the activation went to a window other than this one and the boxes shown over it.
  bool Left() const;

  std::shared_ptr<TCommitProgressChannel> channel_;
  TCommitProgressModel model_;
  std::array<QLabel*, TCommitProgressModel::kRows> labels_{};
  std::array<QProgressBar*, TCommitProgressModel::kRows> bars_{};
  std::array<QLabel*, TCommitProgressModel::kPanels> panels_{};
  QLabel* labTime_ = nullptr;
  QPushButton* btStop_ = nullptr;
  QStatusBar* sb_ = nullptr;
  QTimer poll_;
  QTimer tmElapsed_;
  QElapsedTimer started_;
  bool shown_ = false;
};

}  // namespace mv
