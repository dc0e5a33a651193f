/*
 * Slips closures in front of one column's display, tick and toggle handlers and its field's text
 * handler, each testing whether the set stands on a group row before it falls back to the saved
 * handler or the field itself. The constructor saves the old handlers before replacing them and
 * the destructor puts them back, since the closures hold a pointer to this object. Typed text and
 * clicks reach the callbacks before the field changes, so a listener can still read the old value
 * there.
 */
#include "ui/layer/grouping/uColumnEventsWrapper.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "ui/layer/grouping/uGroupTree.h"

namespace mv {

namespace {

constexpr int kChecked = 1;
constexpr int kUnchecked = 0;
constexpr int kGrayed = 8;

bool OnGroupRow(const TField& field) { return field.DataSet() && TGroupHelper::IsGroupRow(*field.DataSet()); }

bool IsCheckColumn(const TCoolGridColumn& column) { return HasOrdinal(column.description.editStyle, 0); }

}  // namespace

TColumnEventsWrapper::TColumnEventsWrapper(TCoolGrid& grid, const TGroupHelper& helper, TCoolGridColumn& column,
                                           TextChanged textChanged, CheckChanged checkChanged)
    : grid_(grid),
      helper_(helper),
      column_(column),
      field_(grid.GetActiveDataSet() ? grid.GetActiveDataSet()->FindField(column.FieldName()) : nullptr),
      textChanged_(std::move(textChanged)),
      checkChanged_(std::move(checkChanged)) {
  TGridColumn& description = column_.description;
  previousText_ = description.displayText;
  previousTicked_ = description.ticked;
  previousToggle_ = description.toggle;
  // The node column shows the group headings of the grouping helper itself.
  if (!SameText(column_.FieldName(), kGroupNodeField))
    description.displayText = [this](TField& field) { return CellText(field); };
  description.ticked = [this](TField& field, int item) {
    // Only a full tick counts: in a group of 5 records a value of 5 gives true, while 3 is kGrayed
    // and gives false.
    if (item < 0 && IsCheckColumn(column_) && OnGroupRow(field)) return GroupRowCheckState(field) == kChecked;
    return previousTicked_ ? previousTicked_(field, item) : field.AsBoolean();
  };
  description.toggle = [this](TField& field, int item, int state, bool controlDown) {
    if (OnGroupRow(field)) checkChanged_(column_, state);
    if (previousToggle_) previousToggle_(field, item, state, controlDown);
    else field.SetAsBoolean(state != 0);
    TStaticSet& set = *field.DataSet();
    // The previous toggle handler may have posted already, so Post runs only while a change is
    // still open.
    if (set.State() == DataSetState::Edit || set.State() == DataSetState::Insert || set.State() == DataSetState::SetKey)
      set.Post();
  };
  if (!field_) return;
  previousSetText_ = field_->OnSetText;
  field_->OnSetText = [this](TField& field, const std::string& text) {
    if (OnGroupRow(field)) textChanged_(column_, text);
    if (previousSetText_) previousSetText_(field, text);
    else field.SetAsString(text);
  };
}

TColumnEventsWrapper::~TColumnEventsWrapper() {
  TGridColumn& description = column_.description;
  description.displayText = previousText_;
  description.ticked = previousTicked_;
  description.toggle = previousToggle_;
  TStaticSet* set = grid_.GetActiveDataSet();
  // The pointer is only compared, not followed, until the grid's present set is seen to hold that
  // same field; after a change of set it may no longer be valid.
  if (field_ && set && set->FindField(column_.FieldName()) == field_) field_->OnSetText = previousSetText_;
}

int TColumnEventsWrapper::GroupRowCheckState(TField& field) {
  try {
    // The row's value is taken as the sum of its records' 0 and 1 ticks: with a counter of 4, a
    // value of 4 gives 1, 0 or null gives 0 and 2 gives 8.
    const int64_t value = field.IsNull() ? 0 : field.AsInteger();
    if (value == 0) return kUnchecked;
    return value == field.DataSet()->FieldByName(kGroupCounterField).AsInteger() ? kChecked : kGrayed;
  } catch (const std::exception&) {
    throw EBaseException("TColumnEventsWrapper", "Не удалось определить CheckState в фиктивной записи для поля " + field.FieldName(),
                         "OnGetCheckState");
  }
}

bool TColumnEventsWrapper::GroupsAtRowLevel(TField& field) const {
  const std::vector<std::string>& grouping = grid_.GroupingFields();
  const auto at = std::find_if(grouping.begin(), grouping.end(),
                               [&](const std::string& name) { return SameText(name, field.FieldName()); });
  if (at == grouping.end()) return false;
  const int64_t level = Get_Data(field.DataSet()->FieldByName(kGroupNodeField).AsInteger(), TInfoType::Level);
  // With grouping A, B, C and a row of level 1, A (0) and B (1) pass and C (2) does not.
  return at - grouping.begin() <= level;
}

std::string TColumnEventsWrapper::CellText(TField& field) const {
  if (OnGroupRow(field)) {
    if (column_.description.totalKind != ColumnTotalKind::None) return helper_.GroupRowText(field);
    if (!GroupsAtRowLevel(field)) return {};
  }
  return previousText_ ? previousText_(field) : field.DisplayText();
}

}  // namespace mv
