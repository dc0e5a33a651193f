#pragma once
// What the commit-progress window shows, kept apart from any widget: the records of a
// TCommitProgressChannel applied in order give three rows (text and bar), the status panels
// with the counters, the red mark after an error and the finished state.
//
// Rows: the root layer's reports show on row 0; a nested layer's (after kEnterLevel) on row 1;
// deeper levels share row 2. Showing a row hides the rows below it. A detail or attached-layer
// report is made by the saving layer, so it shows on that layer's row. kLeaveLevel on the root
// level changes nothing. Panels: 0 "Ошибки: N" once an error came, 1 the counts of modified,
// inserted and deleted rows, 2 "Детализаций: N" once a detail came. The first report that
// shows a row asks for the window (WantsShow).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uCommitProgressChannel.h"

namespace mv {

struct TCommitProgressRow {
  bool visible = false;
  std::string text;
  int32_t position = 0;
  int32_t maximum = 100;
};

class TCommitProgressModel {
 public:
  static constexpr int kRows = 3;
  static constexpr int kPanels = 3;

  explicit TCommitProgressModel(const std::string& caption);

  const std::string& Caption() const { return caption_; }
  // Applies one record (kSaveEnded included).
  void Apply(const TLayerCommitProgressCommMsg& record);
  void SaveEnded() { finished_ = true; }

  const TCommitProgressRow& Row(int index) const { return rows_[static_cast<size_t>(index)]; }
  const std::string& Panel(int index) const { return panels_[static_cast<size_t>(index)]; }
  bool Finished() const { return finished_; }
  bool HadErrors() const { return errors_ > 0; }
  bool WantsShow() const { return wantsShow_; }
  int32_t Depth() const { return static_cast<int32_t>(levels_.size()); }

  // The elapsed time as the window shows it: minutes:seconds up to one hour inclusive
  // (60:00), hours:minutes:seconds above.
  static std::string ElapsedText(uint32_t elapsedMs);

 private:
  void ShowStep(const std::string& text, int32_t position, int32_t maximum);
  void UpdateCounters();

  struct TLevel {
    std::string caption;
    int32_t recordID;
  };

  std::string caption_;
  std::string currentCaption_;
  int32_t currentID_ = 0;
  std::vector<TLevel> levels_;
  std::array<TCommitProgressRow, kRows> rows_;
  std::array<std::string, kPanels> panels_;
  int32_t modified_ = 0, inserted_ = 0, deleted_ = 0, details_ = 0, errors_ = 0;
  bool finished_ = false;
  bool wantsShow_ = false;
};

}  // namespace mv
