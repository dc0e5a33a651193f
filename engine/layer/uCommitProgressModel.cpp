/*
 * Turns a stream of save records into what the window displays, with no widget involved. Apply
 * dispatches on the message number: step records go through ShowStep, which picks the row from the
 * nesting depth, and counted ones also refresh the panels. Entering and leaving a level push and
 * pop the outer layer's caption and record ID, so records must be applied in the order they were
 * posted.
 */
#include "engine/layer/uCommitProgressModel.h"

#include <fmt/format.h>

namespace mv {

namespace cp = commit_progress;

TCommitProgressModel::TCommitProgressModel(const std::string& caption)
    : caption_("Сохранение слоя " + caption), currentCaption_(caption) {}

void TCommitProgressModel::Apply(const TLayerCommitProgressCommMsg& record) {
  switch (record.Message) {
    case cp::kSaveFinished:
      ShowStep("Сохранение завершено", 100, 100);
      break;
    case cp::kRecord:
      currentID_ = record.Value;
      // Arg1 counts from zero: Arg1 0 with Arg2 3 reads "1 из 3" while the bar stands at 0 of 3,
      // so the bar shows the records already done.
      ShowStep(fmt::format("Сохранение записи {} из {} [{}]", record.Arg1 + 1, record.Arg2, record.Value),
               record.Arg1, record.Arg2);
      if (record.Kind == 1) ++modified_;
      else if (record.Kind == 2) ++inserted_;
      else if (record.Kind == 3) ++deleted_;
      UpdateCounters();
      break;
    case cp::kDetail:
      currentID_ = record.Value;
      ShowStep(fmt::format("Сохранение детализации ({} из {}) {} [{}]", record.Arg1 + 1, record.Arg2, record.Text,
                           record.Value),
               record.Arg1, record.Arg2);
      ++details_;
      UpdateCounters();
      break;
    case cp::kAttachedLayer:
      ShowStep(fmt::format("Сохранение прикреплённого слоя ({} из {}) {}", record.Arg1 + 1, record.Arg2, record.Text),
               record.Arg1, record.Arg2);
      break;
    case cp::kEnterLevel:
      // Saves the outer layer's caption and record ID before the nested layer overwrites them;
      // kLeaveLevel restores both from here.
      levels_.push_back({currentCaption_, currentID_});
      currentCaption_ = record.Text;
      break;
    case cp::kLeaveLevel:
      // A leave without a matching enter is ignored, since back() on an empty vector is undefined.
      if (levels_.empty()) break;
      currentCaption_ = levels_.back().caption;
      currentID_ = levels_.back().recordID;
      levels_.pop_back();
      break;
    case cp::kError:
      ++errors_;
      UpdateCounters();
      break;
    case cp::kSaveEnded:
      SaveEnded();
      break;
    default:
      break;
  }
}

void TCommitProgressModel::ShowStep(const std::string& text, int32_t position, int32_t maximum) {
  // Depths 0, 1 and 2 give rows 0, 1 and 2; depth 5 is held at row 2, which keeps the index inside
  // rows_.
  const size_t row = levels_.size() < kRows ? levels_.size() : kRows - 1;
  for (size_t below = row + 1; below < kRows; ++below) rows_[below].visible = false;
  rows_[row] = {true, text, position, maximum};
  wantsShow_ = true;
}

void TCommitProgressModel::UpdateCounters() {
  if (errors_ > 0) panels_[0] = fmt::format("Ошибки: {}", errors_);
  panels_[1] = fmt::format("Изменено: {} Добавлено: {} Удалено {}", modified_, inserted_, deleted_);
  if (details_ > 0) panels_[2] = fmt::format("Детализаций: {}", details_);
}

std::string TCommitProgressModel::ElapsedText(uint32_t elapsedMs) {
  constexpr uint32_t kHour = 3'600'000;
  // 3,600,000 ms still reads "60:00"; 3,600,001 ms already takes the long form, "1:00:00".
  if (elapsedMs <= kHour) return fmt::format("{:02}:{:02}", elapsedMs / 60000, elapsedMs / 1000 % 60);
  return fmt::format("{}:{:02}:{:02}", elapsedMs / kHour, elapsedMs / 60000 % 60, elapsedMs / 1000 % 60);
}

}  // namespace mv
