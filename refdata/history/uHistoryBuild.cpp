#include "refdata/history/uHistoryBuild.h"

#include <optional>
#include <vector>

#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uStringsAdapter.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uRecordFinder.h"
#include "platform/zelmar5/uRecordGroups.h"
#include "platform/zelmar5/uSetScopes.h"
#include "refdata/history/uHistoryHeaderContext.h"
#include "refdata/history/uHistoryParams.h"
#include "refdata/uDisableDatasetEvents.h"
#include "refdata/uHistoryMode.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr const char* kInsertDeleteEvents = "ДоВставкиЗаписи,ДоУдаленияЗаписи";
constexpr const char* kFieldChangeScope = "НомерЗаявки;FacialAccCls;Алиас;НатуральныйКлюч;НатуральныйКлючЗаголовка;КонтекстЗаголовка";
constexpr const char* kChangeAcceptDate = "AcceptDate";

std::string Text(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

Variant Value(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

int64_t Status(TStaticSet& data) { return Value(data, kHistoryStatus).AsInt64Or(0); }

ComPtr<ILayersManager> ManagerOf(ILayer& layer) {
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(layer.GetManager().Get());
  if (!manager) throw EBaseException("TNCIOpenInPlaceDetailController", "Нет менеджера слоёв", "Perform");
  return manager;
}

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// Field roles whose values a request changes: keys, values and fields read from handbooks.
bool ChangeableRole(int32_t role) { return role == 1 || role == 2 || role == 4; }

// What one build works on.
struct Build {
  ILayer& history;
  TStaticSet& records;
  TStaticSet& changes;
  TStaticSet& fieldChanges;
  ComPtr<ILayerFieldsDescription> fields;
  HistoryBuilder builder;
  bool showNew = false;      // pending: records a request adds are shown
  bool showAdded = false;    // rolled back: records added since stay
  bool showDeleted = true;
  double dateLimit = 0;      // rolled back: later acceptances are not marked
  ComPtr<ILayer> allChanges; // every change row of the alias, for header contexts; loaded once
  std::vector<RecBuf> fieldChangeRows;  // the field-change rows of the change row in hand
  TRecordFinder* finder = nullptr;       // the records by natural key, told of every record written
};

void SetStatus(TStaticSet& records, int64_t status) { SetSystemValue(records, kHistoryStatus, Variant(int32_t(status))); }

// Writes the status and the values of the field changes in scope into the record being edited.
void WriteValues(Build& run, const char* column, int64_t status) {
  SetStatus(run.records, status);
  for (RecBuf row : run.fieldChangeRows) {
    TRecordScope reading(run.fieldChanges, row);
    const std::string name = Text(run.fieldChanges.FieldByName(kFieldName).Value());
    if (name.empty() || !run.fields->Locate("FieldName", Variant(name)) || !ChangeableRole(run.fields->Get_FieldRole()))
      continue;
    if (!run.records.FindField(name)) continue;
    const Variant value = run.fieldChanges.FieldByName(column).Value();
    SetSystemValue(run.records, name.c_str(), value.IsNullOrEmpty() ? Variant::Null() : value);
  }
}

void EditValues(Build& run, const char* column, int64_t status) {
  const RecBuf record = run.records.CurrentRecord();
  run.records.Edit();
  WriteValues(run, column, status);
  run.records.Post();
  // The values written may include the natural key.
  run.finder->Note(record);
}

// Appends a record for the change row; false when it could not be posted (the row is skipped).
bool AppendRecord(Build& run, TNCIDisableDatasetEvents& parking, const char* column, int64_t status) {
  run.records.Append();
  try {
    SetSystemValue(run.records, kRecordNaturalKey, Value(run.changes, kNaturalKey));
    WriteValues(run, column, status);
    if (status == kSourceNotFound) FillRequiredNullsWithZero(run.records);
    run.records.Post();
  } catch (...) {
    if (run.records.State() != DataSetState::Browse) run.records.Cancel();
    if (status == kSourceNotFound) return false;
    throw;
  }
  run.records.Edit();
  parking.ApplyNewRecordDefaults();
  run.records.Post();
  run.finder->Note(run.records.CurrentRecord());
  return true;
}

// Whether the change row was accepted after the date limit: its marks are not made.
bool BeyondDateLimit(Build& run) {
  if (run.builder != HistoryBuilder::RolledBack || run.dateLimit <= 0) return false;
  const Variant accepted = Value(run.changes, kChangeAcceptDate);
  return !accepted.IsNullOrEmpty() && accepted.AsDate() > run.dateLimit;
}

// Acts on the change row by its status; false when the row is skipped (no header marks).
bool ApplyPending(Build& run, TNCIDisableDatasetEvents& parking, int64_t status, bool found) {
  switch (status) {
    case kDeleted:
      if (found) {
        if (!run.showDeleted) {
          run.records.Delete();
          return false;
        }
        run.records.Edit();
        SetStatus(run.records, kDeleted);
        run.records.Post();
      } else if (run.showDeleted) {
        AppendRecord(run, parking, kOldValue, kDeleted);
      }
      return true;
    case kInserted:
      if (found) {
        run.records.Edit();
        SetStatus(run.records, kInserted);
        run.records.Post();
      } else if (run.showNew) {
        AppendRecord(run, parking, kValue, kInserted);
      }
      return true;
    default:
      if (found) {
        EditValues(run, kValue, Status(run.records) == kDeleted ? kDeleted : kModified);
        return true;
      }
      return AppendRecord(run, parking, kValue, kSourceNotFound);
  }
}

bool ApplyRolledBack(Build& run, TNCIDisableDatasetEvents& parking, int64_t status, bool found) {
  const bool beyondLimit = BeyondDateLimit(run);
  switch (status) {
    case kDeleted:
      if (found && !run.showDeleted) {
        run.records.Delete();
        return false;
      }
      if (!run.showDeleted) return true;
      if (found) EditValues(run, kOldValue, beyondLimit ? kUnchanged : kDeleted);
      else AppendRecord(run, parking, kOldValue, beyondLimit ? kUnchanged : kDeleted);
      return true;
    case kInserted:
      if (!found) return true;
      if (!run.showAdded) {
        run.records.Delete();
        return false;
      }
      if (!beyondLimit && Status(run.records) != kDeleted) {
        run.records.Edit();
        SetStatus(run.records, kInserted);
        run.records.Post();
      }
      return true;
    default:
      if (!found) return false;
      if (!beyondLimit) EditValues(run, kOldValue, Status(run.records) == kDeleted ? kDeleted : kModified);
      return true;
  }
}

// Marks the headers of a changed record: up the header chain while a header is unchanged.
void MarkHeaders(ILayer& history) {
  for (ComPtr<ILayer> header = history.GetCaption(); header; header = header->GetCaption()) {
    TStaticSet& data = *header->GetData();
    if (!data.FindField(kHistoryStatus) || data.IsEmpty() || Status(data) != kUnchanged) return;
    data.Edit();
    SetStatus(data, kModified);
    data.Post();
  }
}

// Restricts the history layer's data to the records of the change row's header record.
void RestoreHeaderContext(Build& run) {
  const std::string filter = HeaderContextFilter(run.history, run.changes, run.allChanges);
  if (filter.empty()) return;
  run.records.SetFilter(filter);
  run.records.SetFiltered(true);
}

// The natural-key chain of the headers above the layer, outermost first.
std::string HeaderChain(ILayer& history) {
  std::vector<std::string> keys;
  for (ComPtr<ILayer> header = history.GetCaption(); header; header = header->GetCaption())
    keys.push_back(Text(Value(*header->GetData(), kRecordNaturalKey)));
  std::string chain;
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) chain += (chain.empty() ? "" : ";") + *it;
  return chain;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps a copy of the stored records in the context, once per context.
void KeepStoredCopy(ILayer& history) {
  ComPtr<IVariables> context = history.GetContextParams();
  TStaticSet& records = *history.GetData();
  if (records.IsEmpty() || context->Has(kHistoryStoredCopyVar)) return;
  ComPtr<ILayer> copy = ManagerOf(history)->CreateLayer(Variant(AliasOf(history)));
  copy->OpenEmpty();
  copy->GetContextParams()->Assign(context.Get());
  copy->GetContextParams()->Remove(kHistoryStoredCopyVar);
  TPositionGuard position(records);
  copy->GetData()->PumpData(records, UpdateStatus::Unmodified);
  context->Set(kHistoryStoredCopyVar, Variant(ComPtr<IUnknown>(copy)));
}

// What a build switches off around the layer, given back however it ends.
class TBuildScope {
 public:
  explicit TBuildScope(ILayer& history) : history_(history), parking_(history) {
    history_.GetData()->SetFiltered(false);
    history_.DisableEvents(kInsertDeleteEvents);
    parking_.TakeOver();
    history_.GetContextParams()->Set(kLockHeaderUpdateVar, Variant("1"));
  }
  ~TBuildScope() {
    parking_.GiveBack();
    history_.GetContextParams()->Remove(kLockHeaderUpdateVar);
    history_.EnableEvents(kInsertDeleteEvents);
    if (failed_) {
      try {
        history_.CalculateSimple();
      } catch (...) {
        // The build's own failure is the one the caller hears of.
      }
    }
  }
  TBuildScope(const TBuildScope&) = delete;
  TBuildScope& operator=(const TBuildScope&) = delete;

  TNCIDisableDatasetEvents& Parking() { return parking_; }
  void Succeeded() { failed_ = false; }

 private:
  ILayer& history_;
  TNCIDisableDatasetEvents parking_;
  bool failed_ = true;
};

// Switches the history layer's filter off when a change row is done, skipped or not.
class TRowFilterReset {
 public:
  explicit TRowFilterReset(TStaticSet& records) : records_(records) {}
  ~TRowFilterReset() { records_.SetFiltered(false); }
  TRowFilterReset(const TRowFilterReset&) = delete;
  TRowFilterReset& operator=(const TRowFilterReset&) = delete;

 private:
  TStaticSet& records_;
};

void ReadOptions(Build& run, IVariables& context) {
  run.showDeleted = IntParam(context, kHistoryShowDeleted, 1) != 0;
  if (run.builder == HistoryBuilder::Pending) {
    run.showNew = IntParam(context, kHistoryShowNew, 0) != 0;
    return;
  }
  run.showAdded = IntParam(context, kHistoryShowAdded, 0) != 0;
  if (!TrimmedParam(context, kHistoryDateTo).empty()) run.dateLimit = DayNumberOfText(TrimmedParam(context, kHistoryDateTo));
}

// Drops the unchanged records from the view, as a build drops records: no handler hears it.
void KeepChangedRecordsOnly(ILayer& history) {
  TStaticSet& records = *history.GetData();
  TBuildScope scope(history);
  records.First();
  while (!records.Eof()) {
    if (Status(records) == kUnchanged) records.Delete();
    else records.Next();
  }
  records.CommitUpdates();
  scope.Succeeded();
}

void MarkStoredRecord(Build& run) {
  const int64_t status = Value(run.changes, kStatusID).AsInt64Or(0);
  if (!run.finder->Locate(kRecordNaturalKey, Value(run.changes, kNaturalKey))) return;
  run.records.Edit();
  SetStatus(run.records, status);
  run.records.Post();
}

}  // namespace

void EnsureHistoryStatusField(ILayer& history) {
  TStaticSet& data = *history.GetData();
  if (!data.FindField(kHistoryStatus)) AddFieldKeepingRows(data, kHistoryStatus, FieldType::Integer, 0);
}

ComPtr<ILayer> NewChangeRowsLayer(ILayer& history) { return ManagerOf(history)->CreateLayer(Variant(kChangesLayer)); }

void OpenChangesAcceptedSince(ILayer& history, ILayer& changes, int32_t day) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Алиас", Variant(AliasOf(history)));
  context->Set("$Layer.AcceptDate", Variant::FromDate(day));
  context->Set("$Layer.AcceptDate.Ограничение", Variant(">="));
  changes.Open(context.Get(), false);
}

void OpenChangesOfRequests(ILayer& history, ILayer& changes, const std::string& requestList, RequestKind kind,
                           bool positiveState) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.Алиас", Variant(AliasOf(history)));
  context->Set("$Layer.AcceptDate", Variant(int32_t{0}));
  context->Set("$Layer.AcceptDate.Ограничение", Variant(kind == RequestKind::Accepted ? "not NULL" : "NULL"));
  if (positiveState) {
    context->Set("$Layer.Состояние", Variant(int32_t{0}));
    context->Set("$Layer.Состояние.Ограничение", Variant(">"));
  }
  changes.Open(context.Get(), false);
  TStaticSet& rows = *changes.GetData();
  const std::string filter = RequestListFilter(ParseRequestList(requestList));
  // A list naming no request in whole numbers keeps no row.
  rows.SetFilter(filter.empty() ? std::string() : "not (" + filter + ")");
  rows.SetFiltered(!filter.empty());
  rows.Clear();
  rows.SetFiltered(false);
  rows.SetFilter("");
}

void BuildHistory(ILayer& history, ILayer& changeLayer, HistoryBuilder builder, bool markingMode) {
  TStaticSet& changes = *changeLayer.GetData();
  if (!changes.Active() || changes.IsEmpty()) return;
  ComPtr<IVariables> context = history.GetContextParams();
  ComPtr<ILayer> header = history.GetCaption();
  const std::string headerKey = header ? Text(Value(*header->GetData(), kRecordNaturalKey)) : std::string();
  const std::string headerChain = header ? HeaderChain(history) : std::string();
  const std::string headerAlias = header ? AliasOf(*header) : std::string();

  // A detail shows the records of its header's stored record, not of the header's shown values;
  // its own stored copy is taken of those records.
  FollowStoredHeaderRecord(history);
  EnsureHistoryStatusField(history);
  KeepStoredCopy(history);
  changes.SetIndexFieldNames(builder == HistoryBuilder::Pending ? std::string(kChangeUpdateDate)
                                                                : std::string("-") + kAcceptDate + ";-" + kChangeUpdateDate);
  EnsureCaptionContext(history, builder == HistoryBuilder::RolledBack);

  ComPtr<ILayer> fieldChangeLayer;
  try {
    fieldChangeLayer = ManagerOf(history)->CreateLayer(Variant(kFieldChangesLayer));
  } catch (const std::exception&) {
    return;
  }
  if (!fieldChangeLayer) return;
  fieldChangeLayer->Open(changeLayer.GetContextParams().Get(), false);
  EnsureHeaderContextFields(&changeLayer, fieldChangeLayer.Get());
  TStaticSet& fieldChanges = *fieldChangeLayer->GetData();
  fieldChanges.SetIndexFieldNames(kFieldChangeScope);

  TStaticSet& records = *history.GetData();
  // Each change row reads its own field-change rows: grouped once rather than narrowed by a range
  // per row, which would walk every field-change row each time.
  const TRecordGroups fieldChangesByKey(fieldChanges, kFieldChangeScope);
  Build run{history, records, changes, fieldChanges, history.GetDescription()->Fields()->CloneFields(), builder};
  ReadOptions(run, *context);
  {
    TBuildScope scope(history);
    // Each change row finds its record: by a hash of the natural keys rather than a walk.
    TRecordFinder finder(records, kRecordNaturalKey);
    run.finder = &finder;
    for (changes.First(); !changes.Eof(); changes.Next()) {
      TRowFilterReset filterReset(records);
      const std::string rowHeaderKey = Text(Value(changes, kHeaderNaturalKey));
      if (!rowHeaderKey.empty()) {
        if (header && SameText(Text(Value(changes, kHeaderAlias)), headerAlias)) {
          if (rowHeaderKey != headerKey && !EndsWith(headerChain, rowHeaderKey)) continue;
        } else {
          RestoreHeaderContext(run);
        }
      }
      std::vector<Variant> key;
      for (const char* name : {kRequestNumber, kAccount, kAlias, kNaturalKey, kHeaderNaturalKey, kHeaderContext})
        key.push_back(Value(changes, name));
      run.fieldChangeRows = fieldChangesByKey.Records(key);
      if (markingMode) {
        records.SetFiltered(false);
        MarkStoredRecord(run);
        continue;
      }
      const int64_t status = Value(changes, kStatusID).AsInt64Or(0);
      const bool found = LocateRecordOfChangeRow(changes, finder);
      // A record appended for the row must not be hidden by the header's restriction.
      if (!found) records.SetFiltered(false);
      const bool marks = builder == HistoryBuilder::Pending ? ApplyPending(run, scope.Parking(), status, found)
                                                            : ApplyRolledBack(run, scope.Parking(), status, found);
      if (marks && status != kUnchanged) MarkHeaders(history);
    }
    // The built rows are the layer's stored state: only later edits would be changes.
    records.CommitUpdates();
    scope.Succeeded();
  }
  history.CalculateSimple();
  if (auto entities = QueryAs<ILayersEntityManager>(history.GetEntityManager().Get()))
    entities->InvalidateLayer(AliasOf(history));
}

void OpenHistoryData(ILayer& history) {
  ComPtr<IVariables> context = history.GetContextParams();
  if (ComPtr<ILayer> header = history.GetCaption()) CopyHistoryParams(*context, *header->GetContextParams(), kHistoryInitialised);
  if (!HistoryModeOn(*context)) return;
  ComPtr<ILayer> changes = NewChangeRowsLayer(history);
  if (SameText(history.GetDescription()->GetTableName(), "CalcData")) return;
  EnsureHistoryStatusField(history);

  const std::string preprocessApplied = TrimmedParam(*context, kHistoryPreprocessApplied);
  const std::string preprocessPending = TrimmedParam(*context, kHistoryPreprocessRequests);
  if (context->Has(kHistoryPreprocessApplied) || context->Has(kHistoryPreprocessRequests)) {
    if (!preprocessApplied.empty()) {
      OpenChangesOfRequests(history, *changes, preprocessApplied, RequestKind::Accepted, true);
      BuildHistory(history, *changes, HistoryBuilder::RolledBack, false);
    }
    if (!preprocessPending.empty()) {
      OpenChangesOfRequests(history, *changes, preprocessPending, RequestKind::Pending, false);
      BuildHistory(history, *changes, HistoryBuilder::Pending, false);
    }
    TStaticSet& records = *history.GetData();
    if (records.FindField(kHistoryStatus)) {
      SetInEveryRecord(records, kHistoryStatus, Variant(int32_t{kUnchanged}));
    }
    context->Remove(kHistoryStoredCopyVar);
  }
  if (const std::optional<int32_t> day = ValidViewDay(*context)) {
    OpenChangesAcceptedSince(history, *changes, *day);
    BuildHistory(history, *changes, HistoryBuilder::RolledBack, false);
  }
  if (const std::string pending = TrimmedParam(*context, kHistoryRequests); !pending.empty()) {
    OpenChangesOfRequests(history, *changes, pending, RequestKind::Pending, false);
    BuildHistory(history, *changes, HistoryBuilder::Pending, false);
  }
  if (const std::string marked = TrimmedParam(*context, kHistoryMarkChangesFrom); !marked.empty()) {
    OpenChangesOfRequests(history, *changes, marked, RequestKind::Accepted, true);
    BuildHistory(history, *changes, HistoryBuilder::RolledBack, true);
  }
  TStaticSet& records = *history.GetData();
  if (IntParam(*context, kHistoryShowUpdates, 0) != 0) {
    const std::string exclusions = TrimmedParam(*context, kHistoryShowUpdatesExclusions);
    TNameList excluded;
    excluded.SetCommaText(exclusions);
    if (exclusions != "*" && !excluded.Contains(AliasOf(history))) KeepChangedRecordsOnly(history);
  }
  records.SetUpdateRecordTypes(UpdateKinds::Live);
}

}  // namespace mv::requests
