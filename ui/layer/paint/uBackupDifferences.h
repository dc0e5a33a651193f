#pragma once
// What a grid shows of a layer into which a backup copy was merged: a colour per row by its
// difference mark ("Backup_СтатусИД"), and for a changed row (mark 1) the cells whose value
// differs from the current one, with a hint holding both values. The current values come from
// the snapshot layer the merge keeps in the layer's context ("Backup_SourceLayer").
//
// Both layers are held weakly (their stubs): once the grid layer or the snapshot is gone the
// cells get no colour and no hint; the row colours need the grid's dataset only.
// Colours are Windows colour values (red in the low byte).
//
// Threads: the user-interface thread, inside the grid's painting and hint requests.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

inline constexpr int32_t kBackupChangedRowColor = 10415855;     // 239, 238, 158
inline constexpr int32_t kBackupOnlyNowRowColor = 9038719;      // 127, 235, 137
inline constexpr int32_t kBackupOnlyInCopyRowColor = 8956660;   // 244, 170, 136
inline constexpr int32_t kBackupDetailsRowColor = 10546111;     // 191, 235, 160
inline constexpr int32_t kBackupChangedCellColor = 15265694;    // 158, 239, 232
inline constexpr size_t kBackupHintWrapWidth = 100;

// The row colour of a difference mark; -1 (the grid's own) for 0 and unknown marks.
int32_t BackupRowColor(int64_t mark);

// The text broken into lines of at most `width` characters at blanks, tabs and hyphens (a word
// longer than a line stays whole); lines are joined by CR LF.
std::string WrapHintText(std::string_view text, size_t width = kBackupHintWrapWidth);

class TBackupDifferences {
 public:
  // Raises the dataset's field-not-found error when the layer's data lacks "Backup_СтатусИД" or
  // "ID".
  explicit TBackupDifferences(ILayer& layer);

  // The colour of the current row of `set` (the grid's dataset); -1 keeps the grid's own.
  int32_t RowColor(const TStaticSet& set) const;
  // The cell colour of `field` in the current row: kBackupChangedCellColor for a changed row
  // whose value differs as text from the current value, else -1.
  int32_t CellColor(const TStaticSet& set, const std::string& field);
  // The hint of such a cell: the copy's value, "Текущее значение: " and the current value, each
  // wrapped at kBackupHintWrapWidth; empty for any other cell.
  std::string CellHint(const TStaticSet& set, const std::string& field);

 private:
  // The current value of `field` for the row, when the row is changed and the value differs.
  bool Differs(const TStaticSet& set, const std::string& field, std::string& shown, std::string& current);
  ComPtr<ILayer> Snapshot();

  ComPtr<ILayerStub> layer_;
  ComPtr<ILayerStub> snapshot_;
  bool snapshotResolved_ = false;
};

}  // namespace mv
