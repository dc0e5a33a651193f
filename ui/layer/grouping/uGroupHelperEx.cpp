/*
 * Joins a grid, its set and a TGroupHelper so that an edit in a group row becomes one event per
 * changed column. The column wrappers report typed text and clicks, which gather in edits_ until
 * the row is posted; the set's after-action hook then hands them to ApplyFictiveEdits, which fires
 * the events and may refresh the totals. While that runs, reentry_ keeps the posts it causes away
 * from the helper. Finalize undoes the constructor's work on the hooks and wrappers.
 */
#include "platform/zelmar5/uSetScopes.h"
#include "ui/layer/grouping/uGroupHelperEx.h"

#include <array>
#include <string_view>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "ui/layer/grouping/uSetValueInFictiveRecord.h"

namespace mv {

namespace {

// Set actions whose previous handlers run on group rows too.
constexpr std::array<int, 9> kActionsOnAnyRecord{SetAction::Open, SetAction::Close, SetAction::Refresh,
                                                 SetAction::Post, SetAction::CommitUpdates, SetAction::CancelUpdates,
                                                 SetAction::Filter, 14, 15};

}  // namespace

TGroupHelperEx::TGroupHelperEx(TCoolGrid& grid) : grid_(&grid), set_(grid.GetActiveDataSet()) {
  if (!set_) throw EBaseException("TGroupHelperEx", "У грида нет набора данных", "Create");
  // Attach fills an empty sort hook with its own, so the copy taken here and put back afterwards
  // leaves the hook as it was, even if that was empty.
  auto sort = grid.OnSortByColumns;
  auto modifyStatus = grid.OnModifyStatus;
  // Copied before Attach, which fills empty action hooks: copied later, they could hold the
  // helper's own handlers, and the helper would then run twice per action.
  previousBefore_ = set_->BeforeAction;
  previousAfter_ = set_->AfterAction;
  helper_.Attach(grid);
  attached_ = true;
  grid.OnSortByColumns = std::move(sort);
  grid.OnModifyStatus = std::move(modifyStatus);
  set_->BeforeAction = [this](TStaticSet& set, int action) { BeforeOperation(set, action); };
  set_->AfterAction = [this](TStaticSet& set, int action) { AfterOperation(set, action); };
  TCoolGridColumns& columns = grid.GetActiveColumns();
  // Attach has already added the node column, so it gets a wrapper too.
  for (int32_t i = 0; i < columns.Count(); ++i)
    wrappers_.push_back(std::make_unique<TColumnEventsWrapper>(
        grid, helper_, columns.Column(i), [this](TCoolGridColumn& c, const std::string& text) { FictiveTextChanged(c, text); },
        [this](TCoolGridColumn& c, int state) { FictiveCheckChanged(c, state); }));
  ConnectController(kFictiveRecordChangedEvent, MakeCom<TSetValueInFictiveRecordExternal>(*this));
}

TGroupHelperEx::~TGroupHelperEx() {
  if (attached_) Finalize();
}

std::string TGroupHelperEx::GetGroupingColumns() { return CommaText(grid_->GroupingFields()); }

void TGroupHelperEx::SetGroupingColumns(const std::string& fields) { grid_->SetGroupingFields(ReadCommaList(fields)); }

void TGroupHelperEx::SetColumnController(const std::string& fieldName, ComPtr<IUnknown> controller) {
  ComPtr<IController> typed = controller ? controller.As<IController>() : ComPtr<IController>();
  if (typed) columnControllers_[fieldName] = typed;
  else columnControllers_.erase(fieldName);
}

ComPtr<IController> TGroupHelperEx::GetColumnController(const std::string& fieldName) {
  const auto found = columnControllers_.find(fieldName);
  return found == columnControllers_.end() ? ComPtr<IController>() : found->second;
}

void TGroupHelperEx::Finalize() {
  if (attached_) {
    attached_ = false;
    // The grouping is removed while the grid is still registered, because GroupingChanged ignores
    // a grid that Detach has dropped and the group rows would stay in the set.
    if (!grid_->GroupingFields().empty()) grid_->SetGroupingFields({});
    helper_.Detach(*grid_);
    grid_->OnGroupingChanged = nullptr;
    grid_->OnForSelection = nullptr;
    if (grid_->GetActiveDataSet() == set_) {
      set_->BeforeAction = previousBefore_;
      set_->AfterAction = previousAfter_;
    }
    wrappers_.clear();
    edits_.clear();
    columnControllers_.clear();
  }
  TEventedObject::Finalize();
}

ComPtr<IControllerDelegate> TGroupHelperEx::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kFictiveRecordChangedEvent))
    return MakeCom<TBoolResultControllerDelegate>(kFictiveRecordChangedEvent, kRegroupResult, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TGroupHelperEx::EnumConnectionPoints() {
  static constexpr std::string_view kEvents[] = {kFictiveRecordChangedEvent};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

const PropertyTable& TGroupHelperEx::Properties() const {
  static const PropertyTable table = PropertyTable(TEventedObject::Properties())
      .Add<TGroupHelperEx>("GroupingColumns", pkString, [](TGroupHelperEx& m) { return m.GetGroupingColumns(); },
                           [](TGroupHelperEx& m, const Variant& v) { m.SetGroupingColumns(v.AsString()); });
  return table;
}

std::string TGroupHelperEx::MapPropName(const std::string& name) {
  return SameText(name, "ПоляГруппировки") ? "GroupingColumns" : TEventedObject::MapPropName(name);
}

// --- group-row edits ------------------------------------------------------------------------

ComPtr<IParamValues> TGroupHelperEx::EditEntry(TCoolGridColumn& column, bool& created) {
  // A column has one entry until the edits are applied or dropped, so typing twice in a cell
  // changes the same entry and created is true only the first time.
  ComPtr<IParamValues>& entry = edits_[column.FieldName()];
  created = !entry;
  if (created) {
    entry = MakeCom<TParamValues>();
    entry->Set_Value("Колонка", Variant(column.ObjectHandle()));
    entry->Set_Value("Запись", Variant(static_cast<int64_t>(set_->CurrentRecord())));
  }
  return entry;
}

void TGroupHelperEx::FictiveTextChanged(TCoolGridColumn& column, const std::string& text) {
  bool created = false;
  ComPtr<IParamValues> entry = EditEntry(column, created);
  // The wrapper calls this before the field changes, so the first call sees the real old value.
  // Typing 120 and then 130 over 100 keeps 100 as the old value and 130 as the new text.
  if (created) entry->Set_Value("СтароеЗначение", set_->FieldByName(column.FieldName()).Value());
  entry->Set_AsString("НовоеЗначениеТекст", text);
}

void TGroupHelperEx::FictiveCheckChanged(TCoolGridColumn& column, int state) {
  bool created = false;
  EditEntry(column, created)->Set_AsInteger("НовоеЗначениеЧек", state);
}

bool TGroupHelperEx::PassesToPrevious(TStaticSet& set, int action) {
  return std::find(kActionsOnAnyRecord.begin(), kActionsOnAnyRecord.end(), action) != kActionsOnAnyRecord.end() ||
         !TGroupHelper::IsGroupRow(set);
}

void TGroupHelperEx::BeforeOperation(TStaticSet& set, int action) {
  if (previousBefore_ && PassesToPrevious(set, action)) previousBefore_(set, action);
  // Records written while group-row edits are spread keep their place (hidden under a closed group).
  if (!reentry_) helper_.BeforeOperation(set, action);
}

void TGroupHelperEx::AfterOperation(TStaticSet& set, int action) {
  if (previousAfter_ && PassesToPrevious(set, action)) previousAfter_(set, action);
  // Previous handlers have had their turn by now even for posts made during a spread; only the
  // helper's share is skipped.
  if (reentry_) return;
  if (action != SetAction::Post) return helper_.AfterOperation(set, action);
  reentry_ = true;
  try {
    if (TGroupHelper::IsGroupRow(set)) {
      // A group row is no record to save, so its post must not leave a pending change.
      set.SetUpdateStatus(UpdateStatus::Unmodified);
      if (!edits_.empty()) ApplyFictiveEdits(set);
    } else if (!grid_->GroupingFields().empty()) {
      helper_.RefreshGroup(*grid_, true);
    }
  } catch (...) {
    // A failed spread drops its edits, so the next post does not apply them again.
    edits_.clear();
    reentry_ = false;
    throw;
  }
  edits_.clear();
  reentry_ = false;
}

void TGroupHelperEx::ApplyFictiveEdits(TStaticSet& set) {
  const auto edits = std::move(edits_);
  edits_.clear();
  // All new values are read before the first event, since a listener may move the set off the
  // group row or change it.
  for (const auto& [fieldName, entry] : edits) entry->Set_Value("НовоеЗначение", set.FieldByName(fieldName).Value());
  bool regroup = false;
  {
    // Declared first, so it is destroyed last: the position comes back after the update bracket
    // has closed.
    TPositionGuard position(set);
    TSetUpdateBracket updating(set);
    for (const auto& [fieldName, entry] : edits) {
      FireEvent(kFictiveRecordChangedEvent, entry.Get());
      if (!regroup && entry->HasValue(kRegroupResult)) regroup = entry->Get_Value(kRegroupResult).AsBool();
    }
  }
  // Runs once, after both scopes have ended, because RefreshGroup finds the top-level group from
  // the set's current record.
  if (regroup) helper_.RefreshGroup(*grid_, true);
}

}  // namespace mv
