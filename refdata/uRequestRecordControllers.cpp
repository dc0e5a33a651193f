/*
 * Maintains the key fields of handbook records and the changed-detail counters of their owners
 * while a request is edited. A new record gets its header key path, and an inserted one its
 * natural key from a query kept between calls. A recount writes the number of changed records into
 * the owner's record and may pass a step of one to the level above. This bookkeeping pauses while
 * changes are being loaded into the level. Two further controllers cancel pending change rows and
 * add the request's calculation steps to a pipeline.
 */
#include "refdata/uRequestRecordControllers.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kLoadChangesStep = "НСИ.Заявки.ЗагрузитьИзмененияСправочника";
constexpr const char* kSystemFieldsStep = "НСИ.Заявки.ЗаполнитьСистемныеПоля";
constexpr int32_t kLoadChangesPriority = 105;
constexpr int32_t kSystemFieldsPriority = 0;
// A counter crossing this many changed details marks the owner's owner as changed too.
constexpr int64_t kPropagationThreshold = 2;

ComPtr<ILayer> LayerParam(IParamValues* params) {
  return params && params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
}

// The changes are being loaded into the level: its own bookkeeping waits.
bool LoadingChanges(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  // The presence of the variable is the signal; its value is not read.
  return context && context->Has(kLockHeaderUpdateVar);
}

// The owner level that keeps a changed-detail counter: none for the top level of a request.
ComPtr<ILayer> CountingOwner(ILayer& layer) {
  ComPtr<ILayer> owner = layer.GetCaption();
  if (!owner || owner->GetDescription()->Get_Alias() == kHeaderLayer) return {};
  if (!owner->GetData()->FindField(kChangedDetailCount)) return {};
  return owner;
}

// A missing field and a null both read as 0, so data without the request fields counts as
// unchanged.
int64_t IntValue(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field ? field->Value().AsInt64Or(0) : 0;
}

// Needs both the request's status code and the dataset's own update state to be clean. Callers ask
// before Edit, since their own Post can change the second.
bool PlainRecord(TStaticSet& data) {
  return IntValue(data, kUpdateStatus) == kUnchanged && data.GetUpdateStatus() == UpdateStatus::Unmodified;
}

// The change of a counter from `before` to `after` that its owner's owner counts: +1 when it
// reaches the threshold from nothing, -1 when it falls back to nothing from there.
int64_t PropagatedDelta(int64_t before, int64_t after) {
  // From 0 to 2 gives 1 and from 2 to 0 gives -1, while 0 to 1, 1 to 2 and 3 to 1 give 0.
  if (before == 0 && after >= kPropagationThreshold) return 1;
  if (after == 0 && before >= kPropagationThreshold) return -1;
  return 0;
}

void PropagateDetailCount(ILayer& layer, int64_t delta) {
  ComPtr<ILayer> owner = CountingOwner(layer);
  // The owner has to stand on the record this detail belongs to before its counter is touched;
  // when it cannot be located, nothing is written.
  if (!owner || !owner->LocateForDetail(&layer)) return;
  TStaticSet& data = *owner->GetData();
  const int64_t before = IntValue(data, kChangedDetailCount);
  // An owner changed in its own right is counted above as such; only one that was plain before
  // its counter is written passes the change on.
  const bool plain = PlainRecord(data);
  data.Edit();
  SetSystemValue(data, kChangedDetailCount, Variant(before + delta));
  data.Post();
  if (!plain) return;
  if (const int64_t next = PropagatedDelta(before, before + delta)) PropagateDetailCount(*owner, next);
}

void UpdateOwnerDetailCount(ILayer& level) {
  ComPtr<ILayer> owner = CountingOwner(level);
  if (!owner) return;
  int64_t count = owner->LocateForDetail(&level) ? CountChangedRecords(level) : 0;
  TStaticSet& data = *owner->GetData();
  // The other open details of the owner's record count too.
  ComPtr<ILayerFieldsDescription> fields = owner->GetDescription()->Fields()->CloneFields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->Get_AggregationType() != 1) continue;
    ComPtr<ILayer> detail = owner->GetDetail(fields->Get_FieldName(), false, false);
    // The level itself was counted above, so comparing layer IDs keeps it from counting twice: 2
    // changed records here and 3 in another detail give 5, not 7.
    if (detail && detail->GetLayerID() != level.GetLayerID()) count += CountChangedRecords(*detail);
  }
  const int64_t before = IntValue(data, kChangedDetailCount);
  // Leaving before Edit keeps a recount with the same result from marking the owner's record as
  // modified.
  if (before == count) return;
  const bool plain = PlainRecord(data);
  data.Edit();
  SetSystemValue(data, kChangedDetailCount, Variant(count));
  data.Post();
  if (!plain) return;
  // A plain owner going from 0 to 3 passes 1 upwards; an owner that was already changed has
  // returned above, whatever its counter did.
  if (const int64_t delta = PropagatedDelta(before, count)) PropagateDetailCount(*owner, delta);
}

// Shows every record kind for a count and puts the view back however the count ends.
class TAllRecordKinds {
 public:
  explicit TAllRecordKinds(TStaticSet& data) : data_(data), kinds_(data.UpdateRecordTypes()), position_(data, true) {
    // Deleted records are normally hidden from a walk, yet they are changes too and must be
    // counted.
    data_.SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted | UpdateKinds::Deleted |
                               UpdateKinds::Unmodified);
  }
  // The destructor body runs before the members are destroyed, so the record kinds are restored
  // first and the position guard ends under the original view.
  ~TAllRecordKinds() { data_.SetUpdateRecordTypes(kinds_); }
  TAllRecordKinds(const TAllRecordKinds&) = delete;
  TAllRecordKinds& operator=(const TAllRecordKinds&) = delete;

 private:
  TStaticSet& data_;
  uint32_t kinds_;
  TPositionGuard position_;
};

}  // namespace

int32_t requests::CountChangedRecords(ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  int32_t count = 0;
  {
    // A record adds 1 however many of the three signs it shows: a modified record with a counter
    // of 2 still counts once. One whose only sign is its own detail counter counts as well. The
    // inner block ends the guard before the return.
    TAllRecordKinds all(data);
    for (data.First(); !data.Eof(); data.Next())
      if (data.GetUpdateStatus() != UpdateStatus::Unmodified || IntValue(data, kUpdateStatus) != 0 ||
          IntValue(data, kChangedDetailCount) != 0)
        ++count;
  }
  return count;
}

void TNCIOnNewRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> level = LayerParam(params);
  if (!level || LoadingChanges(*level)) return;
  ComPtr<ILayer> owner = level->GetCaption();
  if (!owner || !owner->GetData()->FindField(kCaptionNaturalKey)) return;
  // With "A" as the owner's CaptionNaturalKey and "B" as its NaturalKey the new record gets "A;B";
  // with an empty caption key it gets "B".
  SetSystemValue(*level->GetData(), kCaptionNaturalKey, Variant(HeaderKeyPath(*owner->GetData())));
}

void TNCIPostNewRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> level = LayerParam(params);
  if (!level || LoadingChanges(*level)) return;
  TStaticSet& data = *level->GetData();
  // Records that are not newly inserted keep the natural key they have, because change rows are
  // matched by it.
  if (data.GetUpdateStatus() != UpdateStatus::Inserted) return;
  const void* column = data.FindField(kRecordNaturalKey);
  // The field's address marks which data the kept query was built for. It is only compared, never
  // followed; another address means another level or rebuilt fields, so the query is dropped.
  if (column != keyColumn_) {
    keyColumn_ = column;
    query_ = nullptr;
  }
  // An empty result is not remembered as an answer: the next call tries to create the query again.
  if (!query_) query_ = CreateNaturalKeyQuery(*level);
  if (!query_) return;
  const RecBuf record = data.CurrentRecord();
  query_->GetProcessor()->ProcessQuery(query_.Get(), record, record);
}

void TCalcModifedRecordForCaption::Execute(IParamValues* params) {
  ComPtr<ILayer> level = LayerParam(params);
  if (!level || LoadingChanges(*level)) return;
  UpdateOwnerDetailCount(*level);
}

void TCancelHistoryLayerUpdatesAfterError::Execute(IParamValues* params) {
  ComPtr<ILayer> level = LayerParam(params);
  if (!level) return;
  ComPtr<IVariables> context = level->GetContextParams();
  ComPtr<ILayer> changes = context && context->Has(kChangeHistoryVar)
                               ? context->Get(kChangeHistoryVar).AsInterface<ILayer>()
                               : nullptr;
  // CancelUpdates drops every pending change in the change rows, not just those of the record that
  // failed.
  if (changes && changes->GetUpdatesPending()) changes->GetData()->CancelUpdates();
}

void TAddCalcToPipeLineController::Execute(IParamValues* params) {
  // The flag must already be set when this runs, as steps added earlier are not taken out again.
  if (StoredRecordsLoading() || !params || !params->HasValue("Описание")) return;
  ComPtr<IList> steps = params->Get_AsItf("Описание").As<IList>();
  if (!steps) return;
  // Each step carries its own priority, 105 for loading the changes and 0 for the system fields,
  // besides its place in the list.
  for (const auto& [controller, priority] :
       {std::pair{kLoadChangesStep, kLoadChangesPriority}, std::pair{kSystemFieldsStep, kSystemFieldsPriority}}) {
    auto step = MakeCom<TPipelineControllerDefImpl>(controller, "", priority);
    step->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Слой", "", 0, "Layer", "Параметры"));
    steps->Add(ComPtr<IPipelineStepDef>(step));
  }
}

}  // namespace mv
