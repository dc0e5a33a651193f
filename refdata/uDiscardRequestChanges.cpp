/*
 * Undoes a request's edits on the current record of a level and, where needed, on the records of
 * its details. Execute takes the layer from the stub and the change history from the layer's
 * context, then WalkTop treats the details before the record itself. DiscardRecord chooses by the
 * status field between removing the record and RestoreOldValues. WalkDetails and WalkInside call
 * each other to go down the levels. The change history's cursor is shared by all of them and must
 * stand on the record's change before its old values are read.
 */
#include "refdata/uDiscardRequestChanges.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uSetScopes.h"
#include "refdata/uDisableDatasetEvents.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kQuietEvents = "ВыборЗаписиИзСправочника, ПроверкаЗначенияВПоле, ИзменениеЗначенияВПоле";
constexpr const char* kAfterPostEvent = "ПослеПринятияИзменений";
constexpr int32_t kDetailType = 14;
constexpr int32_t kDetailByValueType = 19;

// A field the set does not have and a value that gives no integer both read as 0.
int64_t IntOf(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value().AsInt64Or(0) : 0;
}

// The detail links of the level (fields of types 14 and 19), in field order.
std::vector<std::string> DetailLinks(ILayer& layer) {
  std::vector<std::string> names;
  // The walk uses a clone, so the cursor of the level's own description does not move.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t type = fields->Get_FieldType();
    if (type == kDetailType || type == kDetailByValueType) names.push_back(fields->Get_FieldName());
  }
  return names;
}

class TDiscarder {
 public:
  explicit TDiscarder(ILayer& changes) : changes_(changes) {}
  void WalkTop(ILayer& layer, bool cascade);

 private:
  // Answers whether the record stays (it was not removed).
  bool DiscardRecord(ILayer& layer);
  void RestoreOldValues(ILayer& layer);
  void WalkDetails(ILayer& layer);
  void WalkInside(ILayer& layer);

  // Held by reference only: the pointer in Execute keeps the layer alive for the walk.
  ILayer& changes_;
};

// Expects the change history to stand on the change of the layer's current record, as
// DiscardRecord arranges.
void TDiscarder::RestoreOldValues(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  TStaticSet& rows = *changes_.GetDetail(kFieldChangesDetail, false, false)->GetData();
  TNCIDisableDatasetEvents parking(layer);
  parking.TakeOver();
  data.Edit();
  try {
    for (rows.First(); !rows.Eof(); rows.Next()) {
      TField* field = data.FindField(rows.FieldByName(kFieldName).AsString());
      // A change row may name a field this level does not have; it is passed over.
      if (!field) continue;
      TField& old = rows.FieldByName(kOldValue);
      TFieldWriteGuard writable(*field);
      if (old.IsNull()) field->Clear();
      else field->SetAsString(old.AsString());
    }
    SetSystemValue(data, kDecision, Variant(kDecisionDiscarded));
    data.Post();
  } catch (...) {
    // Ends the edit before the error goes on; the destructor of parking then returns the handlers.
    data.Cancel();
    throw;
  }
  // This is the dataset's own update status, apart from the status field that DiscardRecord sets
  // to unchanged afterwards.
  data.SetUpdateStatus(UpdateStatus::Modified);
  // The handlers return before the event fires, so its listeners work on a level that reacts
  // normally again.
  parking.GiveBack();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("НаборДанных", data.ObjectHandle());
  layer.Get_ConnectionPoints()->FireEvent(kAfterPostEvent, params.Get());
}

bool TDiscarder::DiscardRecord(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  layer.DisableEvents(kQuietEvents);
  // The destructor switches the events back on at every exit: both early returns, the normal one
  // and an exception.
  struct Enable {
    ILayer& layer;
    ~Enable() { layer.EnableEvents(kQuietEvents); }
  } enable{layer};
  const int64_t status = IntOf(data, kUpdateStatus);
  if (status == kInserted) {
    data.Delete();
    return false;
  }
  if (status == kSourceNotFound) {
    // The request's save drops the change row of a record that is not stored together with the
    // record; dropping the row here first would have the save request the record's deletion.
    data.Delete();
    return false;
  }
  TStaticSet& changes = *changes_.GetData();
  SetChangeKeyOrder(changes_, true);
  const bool found = LocateChangeOfRecord(changes, layer);
  if (found) RestoreOldValues(layer);
  // The status is the record's own state, not a change of it.
  data.SectorByName(kUpdateStatus).SetVariant(data.CurrentRecord(), Variant(int32_t{kUnchanged}));
  return true;
}

void TDiscarder::WalkDetails(ILayer& layer) {
  for (const std::string& name : DetailLinks(layer)) {
    ComPtr<ILayer> detail = layer.GetDetail(name, false, false);
    if (detail) WalkInside(*detail);
  }
}

void TDiscarder::WalkInside(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  TSetUpdateBracket updating(data);
  data.First();
  while (!data.Eof()) {
    const TBookmark record = data.GetBookmark();
    if (!DiscardRecord(layer)) continue;  // removed: the cursor is on the next record already
    WalkDetails(layer);
    // Discarding the record or its details may have moved the cursor, so it returns here before
    // Next. Next runs only for a record that stayed: with rows A and B, removing A already puts
    // the cursor on B, and a further step would miss B.
    if (data.BookmarkValid(record)) data.GotoBookmark(record);
    data.Next();
  }
}

void TDiscarder::WalkTop(ILayer& layer, bool cascade) {
  TStaticSet& data = *layer.GetData();
  if (!data.Active() || data.IsEmpty()) return;
  // A deleted record takes its details along even without the cascade flag. With the flag set, a
  // changed-detail count of 0 and any other status, only the record itself is treated.
  const bool withDetails = (cascade && IntOf(data, kChangedDetailCount) > 0) || IntOf(data, kUpdateStatus) == kDeleted;
  if (withDetails) {
    const TBookmark record = data.GetBookmark();
    WalkDetails(layer);
    if (data.BookmarkValid(record)) data.GotoBookmark(record);
  }
  DiscardRecord(layer);
}

}  // namespace

TLayerDiscardUpdates::TLayerDiscardUpdates(ComPtr<ILayerStub> layer, bool cascade)
    : layer_(std::move(layer)), cascade_(cascade) {}

void TLayerDiscardUpdates::Execute(IParamValues*) {
  // The stub can outlast its layer; a finalized one gives null here and the call ends without
  // effect.
  ComPtr<ILayer> layer = layer_ && !layer_->Finalized() ? layer_->GetStubLayer() : nullptr;
  if (!layer) return;
  ComPtr<IVariables> context = layer->GetContextParams();
  ComPtr<ILayer> changes = context && context->Has(kChangeHistoryVar) ? context->Get(kChangeHistoryVar).AsInterface<ILayer>()
                                                                      : nullptr;
  if (!changes) return;
  TDiscarder(*changes).WalkTop(*layer, cascade_);
}

}  // namespace mv
