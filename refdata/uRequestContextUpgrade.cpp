/*
 * Rebuilds each request as its editor would show it, then copies values from the shown records
 * back into the change rows. Execute walks the headers and hands each ID to UpdateRequest, which
 * opens a header layer of its own, prepares the editor level, lays the changes over it and lets
 * UpdateRows descend through the detail levels. The whole descent shares one change layer, whose
 * current row is the one being written, and whatever is pending there is committed once per
 * request.
 */
#include "refdata/uRequestContextUpgrade.h"

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uHandbookBeforeOpen.h"
#include "refdata/uLoadRequestChanges.h"
#include "refdata/uRequestCommit.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestViewControllers.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSender = "TNCIUpdate20140909";
constexpr const char* kEditorDetail = "Редактор";
constexpr const char* kLayerVersion = "LayerVersion";
constexpr const char* kChangedRecordsFilter = "(UpdateStatus<>0) and (UpdateStatus<>6)";

std::string Text(TStaticSet& data, const char* name) {
  TField* field = data.FindField(name);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

// Holds the change layer by reference, so the caller must keep its own pointer for the whole
// descent, as UpdateRequest does.
struct Upgrade {
  bool version;
  bool context;
  ILayer& changes;
};

// Shows the editor level as the request leaves it, as a request opened for editing would.
void PrepareEditor(ILayer& editor, ILayer& header, ILayer& changes) {
  TStaticSet& data = *editor.GetData();
  // The rows are copied out before the level is closed, because the reopened level is filled from
  // this copy alone.
  TStaticSet rows;
  rows.AssignFields(data);
  rows.Open();
  rows.PumpData(data, UpdateStatus::Unmodified);
  data.Close();
  // The before-open step runs with the header in this variable; the change layer replaces it only
  // once the level is open again.
  editor.GetContextParams()->Set(kChangeHistoryVar, Variant(ComPtr<ILayer>(&header)));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Детализация", Variant(ComPtr<ILayer>(&editor)));
  params->Set_AsString("ИмяДетализации", kEditorDetail);
  params->Set_Value("Контекст", Variant(editor.GetContextParams()));
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&header)));
  MakeCom<TBeforeOpenLayerHandBookController>()->Execute(params.Get());
  {
    TDetachedQueryManager detached(data);
    data.Open();
  }
  editor.GetContextParams()->Set(kChangeHistoryVar, Variant(ComPtr<ILayer>(&changes)));
  data.PumpData(rows, UpdateStatus::Unmodified);
}

// Answers whether it wrote. A field absent on either side counts as nothing to do, and null
// differs from an empty string although Text gives "" for both, hence the second test.
bool WriteIfDiffers(TStaticSet& changes, const char* target, TStaticSet& records, const char* source) {
  if (!changes.FindField(target) || !records.FindField(source)) return false;
  if (Text(changes, target) == Text(records, source) &&
      changes.FieldByName(target).IsNull() == records.FieldByName(source).IsNull())
    return false;
  changes.Edit();
  SetSystemValue(changes, target, records.FieldByName(source).Value());
  changes.Post();
  return true;
}

void CopyIntoFieldRows(Upgrade& run) {
  TStaticSet& changes = *run.changes.GetData();
  // The field rows are tied to the change row by the context it had when they were read.
  TStaticSet& rows = *run.changes.GetDetail(kFieldChangesDetail, false, true)->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    rows.Edit();
    // Taken from the change row, not the record, so field rows get its version even in a run that
    // copies only the context.
    if (rows.FindField(kLayerVersion) && changes.FindField(kLayerVersion))
      SetSystemValue(rows, kLayerVersion, changes.FieldByName(kLayerVersion).Value());
    if (!OldLayout() && rows.FindField(kHeaderContext))
      SetSystemValue(rows, kHeaderContext, changes.FieldByName(kHeaderContext).Value());
    rows.Post();
  }
}

void UpdateRows(Upgrade& run, ILayer& level, std::string keyPrefix) {
  if (!keyPrefix.empty()) keyPrefix += ";";
  TStaticSet& records = *level.GetData();
  TStaticSet& changes = *run.changes.GetData();
  records.SetFilter(kChangedRecordsFilter);
  // The filter stays on, so the loop meets changed records only; the writes go to the change layer
  // and cannot move a record out of this view.
  records.SetFiltered(true);
  if (records.IsEmpty()) return;
  const std::string details = level.GetDetailsNames(kHandbookDetailKinds);
  for (records.First(); !records.Eof(); records.Next()) {
    // The lookup below searches by the sort when it matches the key; asking again costs one
    // comparison when the order is already set.
    SetChangeKeyOrder(run.changes, true);
    // A record without a change row is passed over together with its detail levels.
    if (!LocateChangeOfRecord(changes, level)) continue;
    bool written = false;
    // The change row's old context is what its field rows are found by: they are read first.
    if (run.version) written = WriteIfDiffers(changes, kLayerVersion, records, kLayerVersion) || written;
    // The call stands left of || so that it still runs when the version was already written.
    if (run.context) written = WriteIfDiffers(changes, kHeaderContext, records, kCaptionContext) || written;
    if (written) CopyIntoFieldRows(run);
    for (const std::string& name : SplitText(details, ',')) {
      if (name.empty()) continue;
      ComPtr<ILayer> detail = level.GetDetail(name, false, false);
      if (detail && !detail->GetData()->IsEmpty()) UpdateRows(run, *detail, keyPrefix + Text(records, kRecordNaturalKey));
    }
  }
}

void UpdateRequest(const Variant& id, bool version, bool context) {
  ComPtr<ILayer> header = RequiredLayersManager(kSender)->CreateLayer(Variant(kHeaderLayer));
  ComPtr<IVariables> restriction = CoVariables::Create();
  restriction->Set("$Layer.ID", id);
  header->ConnectController("ПередачаПараметров", MakeCom<TSendLayerVersionToDetailLayer>());
  header->Open(restriction.Get(), false);
  if (header->GetData()->IsEmpty()) return;
  ComPtr<ILayer> editor = header->GetDetail(kEditorDetail, false, false);
  ComPtr<ILayer> changes = header->GetDetail(kChangesDetail, false, false);
  if (changes->GetData()->IsEmpty()) return;
  PrepareEditor(*editor, *header, *changes);
  // Must follow PrepareEditor, which pumps the rows back as unmodified and would wipe out the
  // overlaid changes.
  LoadChangesIntoHandbook(*editor, *changes, std::string());
  Upgrade run{version, context, *changes};
  UpdateRows(run, *editor, std::string());
  if (changes->GetUpdatesPending()) changes->CommitUpdates(false);
}

}  // namespace

void TNCIUpdate20140909::Execute(IParamValues* params) {
  const bool version = params && OptionalBoolParam(*params, "Версия", false);
  const bool context = !params || OptionalBoolParam(*params, "КонтекстЗаголовка", true);
  ComPtr<ILayer> headers = params && params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  if (!headers) {
    headers = RequiredLayersManager(kSender)->CreateLayerEx(Variant(kHeaderLayer), 1);
    headers->Open(nullptr, false);
  }
  TStaticSet& data = *headers->GetData();
  // Moves the cursor of a layer the caller passed in and leaves it at the end.
  for (data.First(); !data.Eof(); data.Next()) UpdateRequest(data.FieldByName(kID).Value(), version, context);
}

}  // namespace mv
