/*
 * Collects change rows and field-change rows in two target layers, which the caller can pass in
 * and gets back through the references. Rows are not read into the targets directly: a second
 * layer of the same alias is reopened for each batch and its rows are pumped over, so earlier
 * batches stay. LoadLayerRequestChanges first finds which requests touch an alias, then hands them
 * to LoadRequestChanges. LinkFieldChangesToChanges is a separate step for targets already loaded.
 */
#include "refdata/uRequestChanges.h"

#include <algorithm>

#include "controllers/uControllerParams.h"
#include "engine/fields/uLayerUtils.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {

constexpr const char* kCaller = "LoadRequestChanges";

// A kind of 0 asks for both; otherwise the bits decide, so 2 (field-change rows) against
// kChangeRows gives 2 & 1 = 0 and change rows are not wanted.
bool Wants(int32_t kinds, int32_t kind) { return kinds == kBothRowKinds || (kinds & kind) != 0; }

std::string RequestTerm(INCIRequestID& request) {
  return "(FacialAccCls" + request.AccountCondition() + ") AND (НомерЗаявки=" + std::to_string(request.Number()) + ")";
}

// The target layer of an alias: the given one, or a new one opened empty.
void EnsureTarget(ComPtr<ILayer>& target, const char* alias) {
  if (!target) target = RequiredLayersManager(kCaller)->CreateLayer(Variant(alias));
  if (!target->GetData()->Active()) target->OpenEmpty();
}

struct TReader {
  ComPtr<ILayer> target;
  ComPtr<ILayer> reader;
};

// The targets wanted, each with a layer of its alias to read the batches with.
std::vector<TReader> PrepareTargets(int32_t kinds, ComPtr<ILayer>& fieldChanges, ComPtr<ILayer>& changes) {
  if (Wants(kinds, kChangeRows)) EnsureTarget(changes, kChangesLayer);
  if (Wants(kinds, kFieldChangeRows)) EnsureTarget(fieldChanges, kFieldChangesLayer);
  // A target that was neither wanted nor given is still null here.
  EnsureHeaderContextFields(changes.Get(), fieldChanges.Get());
  std::vector<TReader> readers;
  ComPtr<ILayersManager> manager = RequiredLayersManager(kCaller);
  if (Wants(kinds, kChangeRows)) readers.push_back({changes, manager->CreateLayer(Variant(kChangesLayer))});
  if (Wants(kinds, kFieldChangeRows)) readers.push_back({fieldChanges, manager->CreateLayer(Variant(kFieldChangesLayer))});
  return readers;
}

ComPtr<IVariables> CopyOfContext(IVariables* context) {
  ComPtr<IVariables> copy = CoVariables::Create();
  if (context) copy->Assign(context);
  return copy;
}

}  // namespace

std::vector<std::string> RequestConditions(const RequestList& requests) {
  std::vector<std::string> conditions;
  std::string text;
  size_t inBatch = 0;
  for (const ComPtr<INCIRequestID>& request : requests) {
    text = JoinWithOperator(text, RequestTerm(*request), "OR");
    if (++inBatch == kRequestsPerCondition) {
      conditions.push_back(std::move(text));
      // A moved-from string holds an unspecified value, so it is cleared before the next batch is
      // joined onto it.
      text.clear();
      inBatch = 0;
    }
  }
  // The last, partly filled batch: 35 requests give texts of 16, 16 and 3 terms, while 32 give two
  // and nothing is added here.
  if (inBatch) conditions.push_back(std::move(text));
  return conditions;
}

void LoadRequestChanges(const RequestList& requests, int32_t kinds, IVariables* context, ComPtr<ILayer>& fieldChanges,
                        ComPtr<ILayer>& changes) {
  std::vector<TReader> readers = PrepareTargets(kinds, fieldChanges, changes);
  ComPtr<IVariables> reading = CopyOfContext(context);
  for (const std::string& condition : RequestConditions(requests)) {
    reading->Set(kConditionVar, Variant(condition));
    for (TReader& layer : readers) {
      layer.reader->Open(reading.Get(), true);
      layer.target->GetData()->PumpData(*layer.reader->GetData(), UpdateStatus::Unmodified);
    }
  }
}

void LoadLayerRequestChanges(const std::string& alias, IVariables* context, int32_t kinds, ComPtr<ILayer>& fieldChanges,
                             ComPtr<ILayer>& changes) {
  // Done before the lookup so that the caller gets open targets even when no request is found.
  PrepareTargets(kinds, fieldChanges, changes);
  ComPtr<IVariables> reading = CopyOfContext(context);
  if (!alias.empty()) {
    // One item, as a list: an alias holding a comma stays one value.
    reading->Set(std::string("$Layer.") + kAlias, Variant::MakeArray({Variant(alias)}));
    reading->Set(std::string("$Layer.") + kAlias + ".Ограничение", Variant("in"));
  }
  ComPtr<ILayer> rows = RequiredLayersManager(kCaller)->CreateLayer(Variant(kChangesLayer));
  rows->Open(reading.Get(), false);
  TStaticSet& data = *rows->GetData();
  if (data.IsEmpty()) return;
  TStaticSet perRequest;
  perRequest.AssignFields(data);
  perRequest.Open();
  // Leaves one row per account and request number, so a request with three matching change rows is
  // loaded once rather than pumped in three times.
  perRequest.GroupData(&data, std::string("insert=true;keys=") + kAccount + "," + kRequestNumber);
  RequestList requests;
  for (RecBuf record : perRequest.RecordBuffers())
    requests.push_back(MakeCom<TNCIRequestID>(perRequest.SectorByName(kAccount).AsVariant(record),
                                              static_cast<int32_t>(perRequest.SectorByName(kRequestNumber).AsInteger(record))));
  // The caller's context is passed on, not `reading`: the alias narrows which requests are found,
  // not which of their rows are loaded.
  LoadRequestChanges(requests, kinds, context, fieldChanges, changes);
}

void LinkFieldChangesToChanges(ILayer* changes, ILayer* fieldChanges) {
  if (!changes || !fieldChanges) return;
  TStaticSet& fields = *fieldChanges->GetData();
  if (!fields.FindField(kOwnerChangeID)) AddFieldKeepingRows(fields, kOwnerChangeID, FieldType::Integer, 0);
  std::string keys = kChangeKeyOrder;
  // The order constant separates its fields with semicolons, the grouping options with commas.
  std::replace(keys.begin(), keys.end(), ';', ',');
  const std::string options = std::string("keys=") + keys + "," + kAccount + "," + kRequestNumber + "; " +
                              " insert=false; default=false; " + kOwnerChangeID + "=ID";
  fields.GroupData(changes->GetData(), options);
}

}  // namespace mv::requests
