#pragma once
// What the administrator's comparison grid shows of a comparison level (uComparisonLayer.h): the
// tree of a record's competing changes, and the cells a change touches. The grid's hooks
// (refdata/qt) ask these for each row and cell; they read the datasets and, for the tree, fold
// and unfold a record's group.
//
// Threads: the GUI thread.

#include <cstdint>
#include <string>

#include "refdata/uComparisonLayer.h"

namespace mv::requests {

// The tree column's colours: a group's head row and the rows folded under it.
inline constexpr uint32_t kGroupHeadColor = 0x00848484;
inline constexpr uint32_t kGroupRowColor = 0x00F9F9F9;

// Node state of the current row: 2 expanded ("_AutoGroupDataCounter" 0), 1 collapsed (1), 0 none.
int32_t GroupNodeState(TStaticSet& data);

// Kind 2 unfolds the current row's group (the following rows of its NaturalKey are shown), kind 1
// folds it; any other kind does nothing. Filtering is off while the rows are walked and comes
// back as it was.
void ExpandCollapseGroup(TStaticSet& data, int32_t kind);

// The cell colour of `fieldName` on the current row, given the colour it has (`incoming`): the
// tree column by head or folded row; a value edited and not yet kept, or a value that differs from
// the change's old value (modifications and changes of records not stored), the changed-cell
// colour; else `incoming`.
uint32_t ComparisonCellColor(const ComparisonScope& scope, const std::string& fieldName, uint32_t incoming);

// The old-value text of the cell (a modification's old value of the field, wrapped), or empty.
std::string ComparisonOldValueHint(const ComparisonScope& scope, const std::string& fieldName);

}  // namespace mv::requests
