#include "refdata/uSkipLayerUpdateStatus.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kOwnerOrder = "АлиасЗаголовка;НатуральныйКлючЗаголовка";
constexpr int kMaxDepth = 64;

std::string Text(TStaticSet& rows, const char* name) {
  TField& field = rows.FieldByName(name);
  return field.IsNull() ? std::string() : field.AsString();
}

int64_t Integer(TStaticSet& rows, const char* name) { return rows.FieldByName(name).Value().AsInt64Or(0); }

// The change rows' order and controls as they were, however the walk ends.
class TRecountView {
 public:
  explicit TRecountView(TStaticSet& rows) : rows_(rows), order_(rows.IndexFieldNames()) { rows_.DisableControls(); }
  ~TRecountView() {
    if (rows_.Active()) {
      rows_.CancelRange();
      rows_.SetIndexFieldNames(order_);
    }
    rows_.EnableControls();
  }
  TRecountView(const TRecountView&) = delete;
  TRecountView& operator=(const TRecountView&) = delete;

 private:
  TStaticSet& rows_;
  std::string order_;
};

// The change rows not deleted, by the texts of their owner's alias and key, each owner's rows in
// the rows' order: read once, so that a request with thousands of rows is walked without
// narrowing the rows to each owner in turn.
using OwnerGroups = std::map<std::pair<std::string, std::string>, std::vector<RecBuf>>;

OwnerGroups GroupByOwner(TStaticSet& rows) {
  OwnerGroups groups;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (rows.GetUpdateStatus() != UpdateStatus::Deleted)
      groups[{Text(rows, kHeaderAlias), Text(rows, kHeaderNaturalKey)}].push_back(rows.CurrentRecord());
  return groups;
}

// The rows under (ownerAlias, ownerKey) that still carry a change; rows left without one are
// dropped once the walk of their owner's rows is over.
int64_t RecountRows(TStaticSet& rows, const OwnerGroups& groups, const std::string& ownerAlias,
                    const std::string& ownerKey, int depth) {
  if (depth > kMaxDepth)
    throw EBaseException("TSkipLayerUpdateStatusController", "Строки изменений заявки вложены глубже 64 уровней",
                         "RecountRows");
  const auto group = groups.find({ownerAlias, ownerKey});
  if (group == groups.end()) return 0;
  int64_t count = 0;
  std::vector<RecBuf> unchanged;
  for (RecBuf record : group->second) {
    // A row a walk of the same owner's rows dropped already.
    if (!rows.GotoRecord(record) || rows.GetUpdateStatus() == UpdateStatus::Deleted) continue;
    const std::string key = Text(rows, kNaturalKey);
    const std::string childKey = ownerKey.empty() ? key : ownerKey + ";" + key;
    const int64_t details = RecountRows(rows, groups, Text(rows, kAlias), childKey, depth + 1);
    rows.GotoRecord(record);
    if (Integer(rows, kChangedDetailCount) != details) {
      rows.Edit();
      SetSystemValue(rows, kChangedDetailCount, Variant(details));
      rows.Post();
    }
    if (details == 0 && Integer(rows, kStatusID) == kUnchanged) unchanged.push_back(record);
    else ++count;
  }
  // A row inserted since the rows were last stored goes at once; a stored one stays as deleted.
  for (RecBuf record : unchanged)
    if (rows.GotoRecord(record)) rows.Delete();
  return count;
}

// The dataset settles the saved changes once the save's transaction commits, deleted records
// going with them: the stored ones the request deletes are copied aside now and come back then,
// unchanged, with their request status "deleted". Records the request itself inserted go.
void KeepDeletedStoredRecords(const ComPtr<ILayer>& level) {
  TStaticSet& data = *level->GetData();
  auto kept = std::make_shared<TStaticSet>();
  kept->AssignFields(data);
  kept->Open();
  {
    TPositionGuard position(data, true);
    TViewGuard view(data);
    data.SetUpdateRecordTypes(UpdateKinds::Deleted);
    kept->PumpData(data, UpdateStatus::Unmodified);
  }
  for (kept->First(); !kept->Eof();) {
    if (Integer(*kept, kUpdateStatus) == kInserted) kept->Delete();
    else kept->Next();
  }
  if (kept->RecordCount() == 0) return;
  SetInEveryRecord(*kept, kUpdateStatus, Variant(int32_t{kDeleted}));
  level->GetCustomizer()->GetLayerQueryManager()->WhenCommitted([level, kept](bool committed) {
    TStaticSet& records = *level->GetData();
    if (committed && records.Active()) records.PumpData(*kept, UpdateStatus::Unmodified);
  });
}

}  // namespace

void requests::RecountChangedDetails(ILayer& layer) {
  ComPtr<IVariables> context = layer.GetContextParams();
  ComPtr<ILayer> changes =
      context && context->Has(kChangeHistoryVar) ? context->Get(kChangeHistoryVar).AsInterface<ILayer>() : nullptr;
  if (!changes) return;
  TStaticSet& rows = *changes->GetData();
  TRecountView view(rows);
  rows.SetIndexFieldNames(kOwnerOrder);
  RecountRows(rows, GroupByOwner(rows), "", "", 0);
}

void TSkipLayerUpdateStatusController::Execute(IParamValues* params) {
  ComPtr<ILayer> level = params && params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  if (!level) return;
  KeepDeletedStoredRecords(level);
  RecountChangedDetails(*level);
}

}  // namespace mv
