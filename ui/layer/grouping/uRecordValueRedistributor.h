#pragma once
// TRecordValueRedistributor: writes a value typed into a group row into the data records of the
// grid's selection (a selected group row stands for the records under it, TGroupHelper's
// selection hook). Each changed record is edited, its column's field written and posted.
//
// Money rounding is RoundMoney. SplitEqually and Redistribute end with the residue: while the
// records' sum differs from the new total, the difference in cents is shared out over the
// records in selection order, the first ones taking the odd cents; so the group's total lands
// exactly on the value typed even when the weights do not add up to the old total.
// Threads: the GUI thread. Errors of the set (a refused post) pass on.

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

class TRecordValueRedistributor {
 public:
  static void SetValue(TCoolGrid& grid, const TCoolGridColumn& column, const Variant& value);
  // The field becomes null.
  static void ClearSelection(TCoolGrid& grid, const TCoolGridColumn& column);
  // Every record gets newTotal ÷ records.
  static void SplitEqually(TCoolGrid& grid, const TCoolGridColumn& column, double newTotal);
  // Every record gets newTotal × its weight ÷ oldTotal; with an old total of 0, an equal share.
  static void Redistribute(TCoolGrid& grid, const TCoolGridColumn& column, TField& weight, double oldTotal,
                           double newTotal);
};

}  // namespace mv
