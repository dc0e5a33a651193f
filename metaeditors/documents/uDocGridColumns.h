#pragma once
// The columns of a document form's grid as the form builds them, before and apart from the
// grid that shows them: the platform's column description (platform/zelmar5/uGridColumnItf.h)
// plus what the document forms add: the copy field lists, the sorted fields, the cell a column
// writes through to, and the title mark with its propagation state and change handler.
// A column's position is its index in the set (from 0); moving one shifts those between.
// Threads: the host's GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/zelmar5/uGridColumnItf.h"

namespace mv::documents {

class TDocColumnSet;

struct TDocColumn {
  TGridColumn grid;
  // Fields copied with the column's cell; the second list is kept beside it.
  std::string copyFields;
  std::string secondCopyFields;
  std::string sortedFields;
  // Editing the column writes the edited text into this column's cell ("" none).
  std::string writeThroughColumn;
  bool titleMark = false;
  // How a mark change travels: 0 none, 1 upward, 2 downward.
  int32_t markState = 0;
  // Called after the title mark changed (through TDocColumnSet::SetTitleMark).
  std::function<void(TDocColumnSet&, TDocColumn&)> onMarkChanged;
};

class TDocColumnSet {
 public:
  TDocColumn& Add();
  int32_t Count() const { return static_cast<int32_t>(columns_.size()); }
  // Raises EIndexOutOfBoundsException outside 0..Count()-1.
  TDocColumn& Items(int32_t index) const;
  // The index of the column of the field `fieldName` (trimmed, without regard to case); -1.
  int32_t IndexOfField(const std::string& fieldName) const;
  TDocColumn* FindField(const std::string& fieldName) const;
  int32_t IndexOf(const TDocColumn& column) const;
  // Moves the column to `position` (clamped to the set).
  void Move(TDocColumn& column, int32_t position);
  // Sets the title mark and, when it changed, calls the column's handler.
  void SetTitleMark(TDocColumn& column, bool mark);

 private:
  std::vector<std::unique_ptr<TDocColumn>> columns_;
};

}  // namespace mv::documents
