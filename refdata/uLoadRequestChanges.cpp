/*
 * Lays a request's recorded changes over the records of a handbook level. Execute first adds
 * stored records that the level's own opening missed, then finds the change layer, and
 * LoadChangesIntoHandbook passes each matching change row, together with its field-change rows, in
 * one OverlayRun to LoadChangeRow or to the comparison overlay. Records are matched by key, so the
 * stored ones must be present before the overlay starts. Nested levels share one change layer
 * through their contexts, so its range and order are shared state, and a level above must be
 * loaded before the levels below it.
 */
#include "refdata/uLoadRequestChanges.h"

#include <optional>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uRecordGroups.h"
#include "platform/zelmar5/uSetScopes.h"
#include "refdata/uComparisonOverlay.h"
#include "refdata/uDisableDatasetEvents.h"
#include "refdata/uRequestChanges.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr const char* kControlResult = "ControlResult";
constexpr const char* kControlMessage = "ControlMessage";
constexpr const char* kRecordsOrder = "NaturalKey;$NSI_CaptionContext";
// The grouping key built in LoadChangesIntoHandbook lists its values in this order: alias, natural
// key, header natural key, header context. Change both together.
constexpr const char* kFieldChangeOrder = "Алиас;НатуральныйКлюч;НатуральныйКлючЗаголовка;КонтекстЗаголовка";
// Serves the second range in LoadStoredRecordsOfChangedDetails, whose four values follow this
// order.
constexpr const char* kDetailChangeOrder = "Алиас;НатуральныйКлючЗаголовка;АлиасЗаголовка;КонтекстЗаголовка";
constexpr int32_t kConflictStored = 2;
constexpr int32_t kConflictMissing = 3;

// Field roles whose values a request changes: keys, values and fields read from handbooks.
bool ChangeableRole(int32_t role) { return role == 1 || role == 2 || role == 4; }

// Null and empty both read as "", so a change row without a header key matches the empty path of
// the top level.
std::string Text(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

// A field the dataset lacks reads as null, which lets callers treat optional columns like empty
// ones.
Variant Value(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value() : Variant::Null();
}

void WriteIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  if (data.FindField(name)) SetSystemValue(data, name, value);
}

void AppendRecordOfChange(OverlayRun& run, const Variant& key) {
  run.records.Append();
  SetSystemValue(run.records, kRecordNaturalKey, key);
}

// The record is posted with the change's values first and reopened, so the defaults are applied to
// a record that already holds them.
void PostNewRecord(OverlayRun& run, TNCIDisableDatasetEvents& parking) {
  run.records.Post();
  run.records.Edit();
  parking.ApplyNewRecordDefaults();
  run.records.Post();
}

// A change of a record that is not stored: shown with status 6 and the conflict.
void LoadMissingRecord(OverlayRun& run, const Variant& key) {
  // Two nested handlers: the inner one cancels a record whose post is refused, the outer one
  // catches failures while the record is being filled. The outer one checks the state because the
  // failure may come before the append has put the dataset into insert mode.
  try {
    AppendRecordOfChange(run, key);
    ApplyFieldChanges(kValue, run);
    WriteIfPresent(run.records, kControlResult, Variant(kConflictMissing));
    WriteIfPresent(run.records, kControlMessage, Variant(kSourceNotFoundMessage));
    // Built after ApplyFieldChanges, because the context fields joined here take their values from
    // the change.
    SetSystemValue(run.records, kCaptionContext, Variant(JoinContextValues(run.contextFields, run.records)));
    // ApplyFieldChanges has already written the row's own status, for example 2, so 6 must be set
    // after it.
    SetSystemValue(run.records, kUpdateStatus, Variant(int32_t{kSourceNotFound}));
    FillRequiredNullsWithZero(run.records);
    try {
      run.records.Post();
    } catch (...) {
      run.records.Cancel();
    }
  } catch (...) {
    // The change row is skipped; the others still load.
    if (run.records.State() != DataSetState::Browse) run.records.Cancel();
  }
}

// The outcome depends on the row's status and on whether the record is already in the level. A
// missing status reads as 0 and is handled like a modification.
void LoadChangeRow(OverlayRun& run, TNCIDisableDatasetEvents& parking) {
  const Variant key = Value(run.changes, kNaturalKey);
  const Variant context = Value(run.changes, kHeaderContext);
  const int64_t status = Value(run.changes, kStatusID).AsInt64Or(0);
  const bool found = FindRecordOfChange(run.records, key, context);
  if (status == kInserted && found) {
    run.records.Edit();
    MarkConflict(run, kConflictStored,
                 "В слое:[" + run.handbook.GetDescription()->Get_Alias() + "] уже присутвует указанная запись");
    ApplyFieldChanges(kValue, run);
    run.records.Post();
  } else if (status == kDeleted && found) {
    // A stored record keeps its field values when it is deleted by the request; only the status,
    // decision and detail count are copied.
    run.records.Edit();
    WriteIfPresent(run.records, kUpdateStatus, Value(run.changes, kStatusID));
    WriteIfPresent(run.records, kDecision, Value(run.changes, kDecision));
    WriteIfPresent(run.records, kChangedDetailCount, Value(run.changes, kChangedDetailCount));
    run.records.Post();
  } else if (status == kInserted || status == kDeleted) {
    // With no record under the key, an insertion is shown with its new values and a deletion with
    // its old ones, since a deletion's former content is what the user has to see.
    AppendRecordOfChange(run, key);
    ApplyFieldChanges(status == kDeleted ? kOldValue : kValue, run);
    PostNewRecord(run, parking);
  } else if (found) {
    run.records.Edit();
    ApplyFieldChanges(kValue, run);
    run.records.Post();
  } else {
    LoadMissingRecord(run, key);
  }
}

// The field-change rows of the request that the change rows belong to.
ComPtr<ILayer> OpenFieldChanges(TStaticSet& changes) {
  // The account and request number are taken from the current row, so the set must be non-empty
  // and stand on a row. One request is loaded for the whole range.
  changes.First();
  RequestList request{MakeCom<TNCIRequestID>(Value(changes, kAccount), Value(changes, kRequestNumber).AsInt32Or(0))};
  ComPtr<ILayer> fieldChanges, none;
  LoadRequestChanges(request, kFieldChangeRows, nullptr, fieldChanges, none);
  EnsureHeaderContextFields(nullptr, fieldChanges.Get());
  fieldChanges->GetData()->SetIndexFieldNames(kFieldChangeOrder);
  return fieldChanges;
}

// What a run changes around the level, given back however it ends.
class TOverlayScope {
 public:
  TOverlayScope(ILayer& handbook, TStaticSet& changes) : context_(handbook.GetContextParams()), changes_(changes) {
    context_->Set(kLockHeaderUpdateVar, Variant("1"));
  }
  // Runs on the early return for an empty range and on exceptions as well. A range left on the
  // shared change layer would hide the rows of other levels.
  ~TOverlayScope() {
    changes_.CancelRange();
    context_->Remove(kLockHeaderUpdateVar);
  }
  TOverlayScope(const TOverlayScope&) = delete;
  TOverlayScope& operator=(const TOverlayScope&) = delete;

 private:
  ComPtr<IVariables> context_;
  TStaticSet& changes_;
};

// Covers a header record still being typed in as well as one posted but not yet committed.
bool MasterRecordIsNew(ILayer& handbook) {
  ComPtr<ILayer> master = handbook.GetCaption();
  if (!master) return false;
  TStaticSet& data = *master->GetData();
  return data.State() == DataSetState::Insert || data.GetUpdateStatus() == UpdateStatus::Inserted;
}

}  // namespace

// The record must already be in edit or insert mode, and posting is left to the caller. Field
// changes naming a field that is undescribed, of another role or absent from the dataset are
// skipped silently.
void ApplyFieldChanges(const char* valueField, OverlayRun& run) {
  TStaticSet& records = run.records;
  WriteIfPresent(records, kUpdateStatus, Value(run.changes, kStatusID));
  WriteIfPresent(records, kChangedDetailCount, Value(run.changes, kChangedDetailCount));
  WriteIfPresent(records, kDecision, Value(run.changes, kDecision));
  WriteIfPresent(records, kAuthorNoteCopy, Value(run.changes, kAuthorNote));
  WriteIfPresent(records, kAdministratorNoteCopy, Value(run.changes, kAdministratorNote));
  for (RecBuf row : run.fieldChangeRows) {
    TRecordScope reading(run.fieldChanges, row);
    const std::string name = run.fieldChanges.FieldByName(kFieldName).AsString();
    // Locate moves the description to the named field, and the role is then read from that
    // position, so the two checks cannot be swapped.
    if (!run.fields->Locate("FieldName", Variant(name)) || !ChangeableRole(run.fields->Get_FieldRole())) continue;
    if (!records.FindField(name)) continue;
    const Variant value = run.fieldChanges.FieldByName(valueField).Value();
    // An empty string is written as null: a change whose new value is "" clears the field.
    SetSystemValue(records, name.c_str(), value.IsNullOrEmpty() ? Variant::Null() : value);
  }
}

void MarkConflict(OverlayRun& run, int32_t code, const std::string& message) {
  // A level without the result field, or without records, is passed over but the climb goes on.
  // Levels above are posted here, while the level's own record stays open for the caller.
  for (ComPtr<ILayer> up = run.handbook.GetCaption(); up; up = up->GetCaption()) {
    TStaticSet& data = *up->GetData();
    if (!data.FindField(kControlResult) || data.IsEmpty()) continue;
    data.Edit();
    SetSystemValue(data, kControlResult, Variant(code));
    data.Post();
  }
  WriteIfPresent(run.records, kControlResult, Variant(code));
  WriteIfPresent(run.records, kControlMessage, Variant(message));
}

void LoadChangesIntoHandbook(ILayer& handbook, ILayer& changeLayer, const std::string& headerKeyPath) {
  EnsureHeaderContextFields(&changeLayer, nullptr);
  EnsureCaptionContext(handbook, false);
  const std::string contextFields = GetContextFields(handbook, false);
  TStaticSet& records = *handbook.GetData();
  // Change rows that carry a change kind are those of several requests compared side by side.
  const bool comparison = IsComparisonChanges(changeLayer);
  // Every record starts as unchanged, so after the overlay only the records touched by a change
  // row carry another status.
  SetInEveryRecord(records, kUpdateStatus, Variant(int32_t{kUnchanged}));
  if (comparison) SetInEveryRecord(records, kChangeKind, Variant(int32_t{kStoredRecordKind}));
  const char* recordsOrder = comparison ? kComparisonOrder : kRecordsOrder;
  records.SetIndexFieldNames(recordsOrder);
  SetChangeKeyOrder(changeLayer, false);
  const SelectedRequest selected = comparison ? SelectedRequestOf(handbook) : SelectedRequest{};
  // Under a new header record the level keeps the base status and order set above, and no change
  // row is laid over it.
  if (MasterRecordIsNew(handbook)) return;

  TStaticSet& changes = *changeLayer.GetData();
  const Variant alias(handbook.GetDescription()->Get_Alias());
  TOverlayScope scope(handbook, changes);
  // One value limits only the leading field of the order, the alias. Rows of other header records
  // stay in the range and are filtered out in the loop.
  changes.SetRange({alias}, {alias});
  if (changes.IsEmpty()) return;
  ComPtr<ILayer> fieldChangeLayer = comparison ? OpenComparedFieldChanges(changes) : OpenFieldChanges(changes);
  TStaticSet& fieldChanges = *fieldChangeLayer->GetData();
  // Each change row reads its own field-change rows: grouped once by the set's order rather than
  // narrowed by a range per row, which would walk every field-change row each time.
  const TRecordGroups fieldChangesByKey(fieldChanges, fieldChanges.IndexFieldNames());
  // The field description is cloned because ApplyFieldChanges moves its position with Locate for
  // every field change.
  OverlayRun run{handbook, records, changes, fieldChanges, handbook.GetDescription()->Fields()->CloneFields(),
                 contextFields, {}};
  std::optional<TComparisonOverlay> compared;
  if (comparison) compared.emplace(run, selected);
  {
    // The inner block ends the parking of the dataset handlers before the updates are committed.
    TNCIDisableDatasetEvents parking(handbook);
    if (!comparison) parking.TakeOver();
    for (changes.First(); !changes.Eof(); changes.Next()) {
      // Rows of other header records of the same level are not this level's.
      if (Text(Value(changes, kHeaderNaturalKey)) != headerKeyPath) continue;
      std::vector<Variant> key{alias, Value(changes, kNaturalKey), Value(changes, kHeaderNaturalKey),
                               Value(changes, kHeaderContext)};
      // Each compared request has field-change rows of its own for the same record.
      if (comparison) key.insert(key.end(), {Value(changes, kAccount), Value(changes, kRequestNumber)});
      // The key has four values for a single request and six in a comparison, where account and
      // request number keep apart two requests that change the same record.
      run.fieldChangeRows = fieldChangesByKey.Records(key);
      if (compared) compared->LoadRow();
      else LoadChangeRow(run, parking);
    }
    if (compared) compared->Finish();
    if (records.IndexFieldNames() != recordsOrder) records.SetIndexFieldNames(recordsOrder);
  }
  // The loaded state is the level's base: only later edits are recorded.
  records.CommitUpdates();
}

// Example: the request changes an owner's key field from A to B. The level was opened with B, so
// stored records under A are missing, and LoadChangeRow would report their modifications as
// missing sources. They are read here with A.
void LoadStoredRecordsOfChangedDetails(ILayer& handbook) {
  ComPtr<ILayer> master = handbook.GetCaption();
  if (!master || !master->GetCaption()) return;
  ComPtr<IVariables> masterContext = master->GetContextParams();
  ComPtr<ILayer> changeLayer = masterContext && masterContext->Has(kChangeHistoryVar)
                                   ? masterContext->Get(kChangeHistoryVar).AsInterface<ILayer>()
                                   : nullptr;
  if (!changeLayer) return;
  ComPtr<IVariables> context = CoVariables::Create();
  // The old values go into a separate set of variables, so the level's own restrictions stay as
  // they were opened.
  context->Assign(handbook.GetContextParams().Get());
  TStaticSet& changes = *changeLayer->GetData();
  TStaticSet& masterData = *master->GetData();
  // Header keys are full paths, as the recording writes them.
  ComPtr<ILayer> owner = master->GetCaption();
  // An owner with no level above it has the empty path.
  const Variant ownerKey(owner->GetCaption() ? HeaderKeyPath(*owner->GetData()) : std::string());
  const Variant masterAlias(master->GetDescription()->Get_Alias());
  const Variant masterKey = Value(masterData, kRecordNaturalKey);
  const Variant masterPath(HeaderKeyPath(masterData));
  const Variant masterContextValue = Value(masterData, kCaptionContext);
  bool restricted = false;
  {
    changes.SetIndexFieldNames(kChangeKeyOrder);
    const std::vector<Variant> row{masterAlias, ownerKey, masterKey, masterContextValue};
    changes.SetRange(row, row);
    if (!changes.IsEmpty()) {
      try {
        ComPtr<ILayer> fieldRows = changeLayer->GetDetail(kFieldChangesDetail, false, false);
        TStaticSet& rows = *fieldRows->GetData();
        for (rows.First(); !rows.Eof(); rows.Next()) {
          const std::string name = "$Layer." + rows.FieldByName(kFieldName).AsString();
          // Only restrictions the level was opened with are replaced; a changed field that
          // restricts nothing does not cause a second read.
          if (!context->Has(name)) continue;
          context->Set(name, Variant(Text(rows.FieldByName(kOldValue).Value())));
          context->Set(name + ".Ограничение", Variant("="));
          restricted = true;
        }
      } catch (...) {
        // An owner whose field changes cannot be read loads its detail as it is.
      }
    }
    changes.CancelRange();
  }
  // Set on the level's own context rather than the copy, and before the returns below, so it
  // applies even when nothing more is read.
  handbook.GetContextParams()->Set(kNoPostFilterVar, Variant(int32_t{1}));
  if (!restricted) return;
  std::vector<Variant> keys;
  {
    changes.SetIndexFieldNames(kDetailChangeOrder);
    const Variant alias(handbook.GetDescription()->Get_Alias());
    const std::vector<Variant> scope{alias, masterPath, masterAlias, masterContextValue};
    changes.SetRange(scope, scope);
    for (changes.First(); !changes.Eof(); changes.Next()) {
      const int64_t status = Value(changes, kStatusID).AsInt64Or(0);
      // Inserted rows have no stored source to fetch, and LoadChangeRow adds an absent deleted
      // record from its old values. The remaining rows need the stored record.
      if (status != kDeleted && status != kInserted) keys.push_back(Value(changes, kNaturalKey));
    }
    changes.CancelRange();
    // The key order is put back because the change layer is shared with other levels.
    changes.SetIndexFieldNames(kChangeKeyOrder);
  }
  if (keys.empty()) return;
  // The keys are bound values of one IN restriction, never text of the query.
  context->Set("$Layer.NaturalKey", Variant::MakeArray(keys));
  context->Set("$Layer.NaturalKey.Ограничение", Variant("in"));
  ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(handbook.GetManager().Get());
  if (!manager) return;
  ComPtr<ILayer> stored = manager->CreateLayer(Variant(handbook.GetDescription()->Get_Alias()));
  // The handler below swallows every exception from Open, so the flag is switched off on both
  // paths.
  SetStoredRecordsLoading(true);
  try {
    stored->Open(context.Get(), true);
  } catch (...) {
    // Without the stored records the level shows what it read itself.
  }
  SetStoredRecordsLoading(false);
  // Open may have failed, so the dataset is checked for being active before its records are looked
  // at. The records are added as unmodified and do not count as edits.
  if (stored->GetData()->Active() && !stored->GetData()->IsEmpty())
    handbook.GetData()->PumpData(*stored->GetData(), UpdateStatus::Unmodified);
}

}  // namespace mv::requests

namespace mv {

using namespace requests;

void TLoadModifedHandBook::Execute(IParamValues* params) {
  CheckRequiredParams("Загрузка измений в справочнике", params, {"Слой"});
  ComPtr<ILayer> handbook = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!handbook) throw EIllegalArgumentException(ClassName(), "В \"Слой\" требуется слой", "Perform");
  ComPtr<ILayer> master = handbook->GetCaption();
  if (!master) throw EIllegalArgumentException(ClassName(), "Справочник в заявке должен иметь заголовок", "Perform");
  LoadStoredRecordsOfChangedDetails(*handbook);
  ComPtr<ILayer> changes;
  std::string path;
  // Directly under the request header the change rows are the header's detail. Deeper levels take
  // the layer their master stored in its context when it ran this same controller, and their path
  // is the master's full key path.
  if (master->GetDescription()->Get_Alias() != kHeaderLayer) {
    ComPtr<IVariables> masterContext = master->GetContextParams();
    if (masterContext->Has(kChangeHistoryVar)) changes = masterContext->Get(kChangeHistoryVar).AsInterface<ILayer>();
    path = HeaderKeyPath(*master->GetData());
    SetInEveryRecord(*handbook->GetData(), kCaptionNaturalKey, Variant(path));
  } else {
    changes = master->GetDetail(kChangesDetail, false, false);
  }
  // Without a change layer nothing is stored in this level's context either, so the levels below
  // it find none there.
  if (!changes) return;
  LoadChangesIntoHandbook(*handbook, *changes, path);
  ComPtr<IVariables> masterContext = master->GetContextParams();
  ComPtr<IVariables> context = handbook->GetContextParams();
  for (const char* name : {kFilterOptionsVar, kSidePicturesVar})
    if (masterContext->Has(name)) context->Set(name, masterContext->Get(name));
  // Stored last, once the overlay has succeeded; this is where detail levels pick up the change
  // layer.
  context->Set(kChangeHistoryVar, Variant(changes));
}

}  // namespace mv
