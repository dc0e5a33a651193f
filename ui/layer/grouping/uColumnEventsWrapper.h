#pragma once
// TColumnEventsWrapper: takes over one grid column's cell text, typed text, check state and check
// click while its grid is grouped, so that group rows show their totals and what is typed or
// clicked in a group row reaches the grouping manager. Records that are not group rows keep the
// column's previous behaviour. Destroying the wrapper puts the previous handlers back.
//
// On a group row:
//   text        a column without a total shows nothing, unless it groups at the row's level or
//               above; a total column shows the group's total (TGroupHelper::GroupRowText);
//   typed text  the manager hears it first (textChanged), then the field takes it as before;
//   check state 1 when every record of the group is ticked (the field's value equals the row's
//               "_AutoGroupDataCounter"), 0 when none is, 8 otherwise;
//   check click the manager hears it first (checkChanged), then the field takes it as before and
//               the row is posted.
// Threads: the GUI thread.

#include <functional>
#include <string>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

class TGroupHelper;

class TColumnEventsWrapper {
 public:
  using TextChanged = std::function<void(TCoolGridColumn&, const std::string& text)>;
  using CheckChanged = std::function<void(TCoolGridColumn&, int state)>;

  TColumnEventsWrapper(TCoolGrid& grid, const TGroupHelper& helper, TCoolGridColumn& column, TextChanged textChanged,
                       CheckChanged checkChanged);
  ~TColumnEventsWrapper();
  TColumnEventsWrapper(const TColumnEventsWrapper&) = delete;
  TColumnEventsWrapper& operator=(const TColumnEventsWrapper&) = delete;

  // The check state of the group row the field's set reads (0, 1 or 8).
  static int GroupRowCheckState(TField& field);

 private:
  std::string CellText(TField& field) const;
  bool GroupsAtRowLevel(TField& field) const;

  TCoolGrid& grid_;
  const TGroupHelper& helper_;
  TCoolGridColumn& column_;
  TField* field_;
  TextChanged textChanged_;
  CheckChanged checkChanged_;
  std::function<std::string(TField&)> previousText_;
  TField::SetTextHandler previousSetText_;
  std::function<bool(TField&, int)> previousTicked_;
  std::function<void(TField&, int, int, bool)> previousToggle_;
};

}  // namespace mv
