#pragma once
// Selecting changes in the administrator's comparison: a tick on a comparison row ("Выбор")
// becomes the decision ("Состояние") of its change row, the record's result row and result change
// row are recomputed from the selected changes, and the tick goes down to the result rows of the
// record's detail levels (detail fields of types 14 and 19 that are properties, AGGREGATIONTYPE 2).
//
// Rules of one tick (mark 1) or untick (mark 0) on the current row:
//   - an inserted record's row decides only its own change row;
//   - a row of no request number (the result row; a request's row has one, with or without a
//     personal account) decides every change of its record and marks every row of its group;
//   - a request's change decides its change row; a tick also selects the result change row and
//     unticks the other selected modifications of the record that change one of its fields (two
//     competing values of one field cannot both be accepted); an untick leaves the result row
//     ticked while another request change of the record stays ticked.
// The result change row's field-change rows are then rebuilt: a selected deletion wins (status 1,
// the old values), else the selected modifications are merged (status 2; a field that two of them
// change takes the later one's new value), else nothing (status 0, the stored values).
//
// The result rows and their field-change rows are the comparison's own: they are written in memory
// only and kept from the requests' save, which writes the decisions of the requests' change rows.
//
// The dataset's state (filtering, the current row, its update bracket) is given back and the
// handler on "Выбор" detached while the tick is written, however it ends.
//
// Threads: the thread that drives the comparison's grid.

#include <string>

#include "refdata/uComparisonLayer.h"

namespace mv::requests {

// Applies `mark` to the current row of the scope's level.
void SetComparisonSelection(const ComparisonScope& scope, int32_t mark);

// The administrator's resolution on the current row goes into its change row's
// "ПримечаниеАдминистратора".
void SetComparisonResolution(const ComparisonScope& scope, const std::string& text);

}  // namespace mv::requests
