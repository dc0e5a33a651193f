/*
 * Rebuilds the running totals of the amendments table and keeps the linked-field handlers behind
 * its generated columns in step. A full recalculation turns the operation list into one chain of
 * column sectors per sum field, then walks each record buffer along that chain and writes results
 * and request changes directly, with the columns' own handlers detached. The remaining routines
 * work through the handlers instead: they register the change columns' links, look up a handler by
 * its reverse link and rerun handlers over existing or newly added lines. Both ways share the
 * column names of the table model, so a renamed prefix has to change in both.
 */
#include "amendments/uTruncTableRecalc.h"

#include <vector>

#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr int32_t kPercentCode = 1;
constexpr int32_t kAddCode = 2;
constexpr int32_t kPercentFieldType = 2;

// A result field's change and validation handlers, taken off for a recalculation and put back
// however it ends.
class TDetachedHandlers {
 public:
  TDetachedHandlers() = default;
  TDetachedHandlers(const TDetachedHandlers&) = delete;
  TDetachedHandlers& operator=(const TDetachedHandlers&) = delete;
  // Entries go back in the order they were saved, so a field may be detached only once: a second
  // Detach would save empty handlers and put those back last. The saved pointers also require that
  // the data set's fields outlive this object.
  ~TDetachedHandlers() {
    for (auto& [field, change, validate] : saved_) {
      field->OnChange = std::move(change);
      field->OnValidate = std::move(validate);
    }
  }
  void Detach(TField& field) {
    saved_.push_back({&field, std::move(field.OnChange), std::move(field.OnValidate)});
    field.OnChange = nullptr;
    field.OnValidate = nullptr;
  }

 private:
  struct Saved {
    TField* field;
    TField::Handler change;
    TField::Handler validate;
  };
  std::vector<Saved> saved_;
};

// One link of a sum's chain: the operation's data and result columns, its type code, and the
// request change column it closes when it is the request's last operation.
struct TChainStep {
  TSector data;
  TSector result;
  int32_t type = kAddCode;
  TSector change;   // set on the request's last operation of the sum
  size_t previousEnd = 0;  // index of the chain value the request started from (0: the sum itself)
};

// The type comes from the data column's description, not from the operation record: FieldType 2
// means percentage, and any other type or an undescribed column counts as addition. Find positions
// the description on the column that Get_FieldType then reads.
int32_t OperationTypeOfColumn(ILayerFieldsDescription& fields, const std::string& dataColumn) {
  return fields.Find(dataColumn) && fields.Get_FieldType() == kPercentFieldType ? kPercentCode : kAddCode;
}

// Resolves all columns of one sum field once, so that the per-record loop works with sectors and
// makes no name lookups. Detaching happens here too, which means the chain has to be built before
// the first record is written.
std::vector<TChainStep> ChainOf(TStaticSet& data, ILayerFieldsDescription& fields, const std::string& sum,
                                const std::vector<ComPtr<ITruncTableOperInfo>>& operations, TDetachedHandlers& detached) {
  std::vector<TChainStep> chain;
  size_t requestStart = 0;
  for (size_t i = 0; i < operations.size(); ++i) {
    ITruncTableOperInfo& operation = *operations[i];
    // The descriptors are shared by all sum fields and build their column names from the current
    // sum, so this comes before either name is asked for.
    operation.SetSumName(sum);
    TField& result = data.FieldByName(operation.GetResultFieldName());
    detached.Detach(result);
    TField& dataField = data.FieldByName(operation.GetDataFieldName());
    const int32_t type = OperationTypeOfColumn(fields, operation.GetDataFieldName());
    dataField.SetTag(type);
    TChainStep step{dataField.Sector(), result.Sector(), type, {}, requestStart};
    // Comparing with the next operation is enough because the operations arrive block by block,
    // with those of one request side by side.
    const bool lastOfRequest = i + 1 == operations.size() || operations[i + 1]->GetModifID() != operation.GetModifID();
    if (lastOfRequest) {
      if (TField* change = data.FindField(RequestChangeColumn(sum, operation.GetModifID()))) step.change = change->Sector();
      // Chain values are numbered with the sum itself at 0, so operation i leaves its result at i
      // + 1. If a request ends with operation 1, the next request starts from value 2, the result
      // of that operation.
      requestStart = i + 1;
    }
    chain.push_back(step);
  }
  return chain;
}

// Example: a sum of 100, then an addition of 20 and a percentage of 50 in one request give the
// values 100, 120, 60 and a request change of -40. A later request adding 5 gives 65, and its
// change is 65 - 60 = 5. An empty sum starts the chain at 0.
void RecalcRecord(RecBuf record, const TSector& sum, const std::vector<TChainStep>& chain, std::vector<double>& values) {
  values.assign(1, sum.IsNull(record) ? 0.0 : sum.AsFloat(record));
  for (const TChainStep& step : chain) {
    const double running = values.back();
    const bool given = !step.data.IsNull(record);
    const double amount = given ? step.data.AsFloat(record) : 0.0;
    // An empty percentage takes the second branch with an amount of 0 and so keeps the running
    // value; a percentage entered as 0 makes the result 0.
    const double value = step.type == kPercentCode && given ? amount * running / 100 : running + amount;
    step.result.SetFloat(record, value);
    values.push_back(value);
    if (step.change) step.change.SetFloat(record, value - values[step.previousEnd]);
  }
}

}  // namespace

void RecalcAllCalcSumms2(const std::string& sums, ComPtr<ILayer> table, ComPtr<ILayer> requests, int32_t,
                         ComPtr<ILayer> bindings) {
  if (!table || !table->GetData())
    throw EBaseException("uTruncTable", "RecalcAllCalcSumms2: в Table.Data требуется TStaticSet", "RecalcAllCalcSumms2");
  TStaticSet& data = *table->GetData();
  if (data.IsEmpty()) return;
  const std::vector<std::string> sumFields = ReadSumFieldList("RecalcAllCalcSumms2", sums);
  const std::vector<ComPtr<ITruncTableOperInfo>> operations = TableOperations(table, bindings, requests);
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  data.CheckBrowseMode();
  TPositionGuard position(data, true);
  // Declared after the position guard and therefore destroyed before it: the fields have their
  // handlers back by the time the cursor is restored.
  TDetachedHandlers detached;
  const TSector lockCache = data.FindSector("LockCacheField");
  std::vector<double> values;
  for (const std::string& sum : sumFields) {
    const TSector sumSector = data.SectorByName(sum);
    const std::vector<TChainStep> chain = ChainOf(data, *fields, sum, operations, detached);
    for (RecBuf record : data.RecordBuffers()) {
      RecalcRecord(record, sumSector, chain, values);
      if (lockCache) lockCache.SetString(record, "");
    }
  }
  data.Synchronize();
}

void AddChangeLinks(ILayer& table, const std::string& sum, ITruncTableSumsHelper& sums) {
  ComPtr<ILinkedFieldHandlerFactory> factory = CreateObjectAs<ILinkedFieldHandlerFactory>(kLinkedFieldHandlerFactoryName);
  ComPtr<IStringKeyMap> handlers = table.GetCustomizer()->LinkedFieldsList();
  const std::vector<std::string>& requests = sums.Requests();
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string last = sums.LastColumn(i, sum);
    const std::string before = i == 0 ? sum : sums.LastColumn(i - 1, sum);
    // Only the request directly before is consulted. If either of the two has no recorded result
    // column for this sum, the change column gets no handler.
    if (last.empty() || before.empty()) continue;
    auto handler = QueryAs<ILinkedFieldHandler>(factory->CreateHandler("ActiveSub").Get());
    const std::string change = "_oper_title" + sum + "_" + requests[i];
    handler->SetMainFieldName(change);
    handler->AddLink("Value1", LinkFlags::Reverse, last);
    handler->AddLink("Value2", LinkFlags::Reverse, before);
    handlers->Put(change, handler);
  }
}

ComPtr<ILinkedFieldHandler> FindReverseLinkHandler(ILayer& layer, const std::string& fieldName) {
  ComPtr<IStringKeyMap> handlers = layer.GetCustomizer()->LinkedFieldsList();
  for (const std::string& key : handlers->Keys())
    if (auto handler = QueryAs<ILinkedFieldHandler>(handlers->Get(key).Get()); handler && handler->IsReverseLink(fieldName))
      return handler;
  return nullptr;
}

void RecalcReverseLinkedField(const std::string& fieldName, ILayer& layer) {
  TStaticSet& data = *layer.GetData();
  if (data.IsEmpty()) return;
  TPositionGuard position(data, true);
  // The first matching handler is taken once and then run on every line; other handlers that also
  // have the field as a reverse link are not run here.
  ComPtr<ILinkedFieldHandler> handler = FindReverseLinkHandler(layer, fieldName);
  if (!handler) return;
  for (data.First(); !data.Eof(); data.Next()) {
    handler->FieldChanged(data, fieldName);
    // A line is posted only if the handler actually put it into edit state; lines it left alone
    // are passed over.
    if (data.State() == DataSetState::Edit) data.Post();
  }
}

void RecalcHandlersOfNewLines(ILayer& table) {
  TStaticSet& data = *table.GetData();
  if (!data.FindField("NaturalKey")) return;
  TViewGuard view(data);
  data.SetFilter("NaturalKey is null");
  data.SetFiltered(true);
  if (data.IsEmpty()) return;
  ComPtr<IStringKeyMap> handlers = table.GetCustomizer()->LinkedFieldsList();
  for (const std::string& key : handlers->Keys()) {
    // Result and change columns get their values from the chain in RecalcAllCalcSumms2. The
    // handlers are keyed by main field name, so a substring test on the key is enough to leave
    // them out.
    if (key.find("_op_sum") != std::string::npos || key.find("_oper_title") != std::string::npos) continue;
    if (auto handler = QueryAs<ILinkedFieldHandler>(handlers->Get(key).Get())) handler->FillDataSet(data);
  }
}

void TRecalcSummsInTruncTable::Execute(IParamValues* params) {
  constexpr const char* kSender = "TRecalcSummsInTruncTable";
  CheckRequiredParams(kSender, params, {"Таблица", "ПолеСуммы"});
  // An omitted layer travels on as an empty pointer. ChainOf asks the descriptors only for names
  // and request IDs, which they give without touching their layers.
  auto optionalLayer = [&](const char* name) {
    return params->HasValue(name) ? RequiredLayerParam(kSender, params, name) : ComPtr<ILayer>();
  };
  RecalcAllCalcSumms2(params->Get_AsString("ПолеСуммы"), RequiredLayerParam(kSender, params, "Таблица"),
                      optionalLayer("Поправки"), 1, optionalLayer("ОписанияОпераций"));
}

void TRecalcSummsInLinearData::Execute(IParamValues* params) {
  CheckRequiredParams("TRecalcSummsInLinearData", params, {"Таблица", "Грид"});
}

}  // namespace mv
