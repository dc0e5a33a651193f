/*
 * Turns the lines marked in a grid into data rows of an operation in two stages: the key values
 * are copied into a temporary set, which GroupData then merges into the operation's data. The copy
 * runs with the basis's index cleared and its position guarded, and both guards end before the
 * merge starts. The checks for a mapping, a data set and a selection come before the operation's
 * data is touched.
 */
#include "amendments/balancing/qt/uGenerateOperDataForSelection.h"

#include <string>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

constexpr const char* kName = "TGenerateOperDataForSelectionBasis";

// A manager parameter that does not give ITruncBalanceManItf falls through to the explicit key
// mapping instead of failing.
std::string KeysMapping(IParamValues* params) {
  if (params->HasValue("МенеджерТаблицы"))
    if (auto manager = params->Get_AsItf("МенеджерТаблицы").As<ITruncBalanceManItf>()) return manager->GetMappingKeys();
  if (params->HasValue("МаппингКлючи")) return params->Get_AsString("МаппингКлючи");
  throw EBaseException(kName, "TGenerateOperDataForSelectionBasis не задан маппнг ключейдля группировки данных в данные операции");
}

// Keeps the basis's index and its controls off while the marked lines are read.
class TIndexCleared {
 public:
  // The old index is saved in the initializer list, before the body clears it.
  explicit TIndexCleared(TStaticSet& set) : set_(set), index_(set.IndexFieldNames()) { set_.SetIndexFieldNames(""); }
  ~TIndexCleared() { set_.SetIndexFieldNames(index_); }
  TIndexCleared(const TIndexCleared&) = delete;
  TIndexCleared& operator=(const TIndexCleared&) = delete;

 private:
  TStaticSet& set_;
  std::string index_;
};

}  // namespace

void TGenerateOperDataForSelectionBasis::Execute(IParamValues* params) {
  CheckRequiredParams(kName, params, {"Представление", "СписокОпераций", "Формировать"});
  if (!OptionalBoolParam(*params, "Формировать", false)) return;
  const std::string mapping = KeysMapping(params);
  const std::vector<std::string> keys = MappingNameList(mapping);
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Представление", "TCoolGrid");
  ComPtr<ILayer> list = RequiredLayerParam(kName, params, "СписокОпераций");
  TStaticSet* basis = grid.GetActiveDataSet();
  if (!basis) throw EBaseException(kName, "TGenerateOperDataForSelectionBasis.Perform: нет выделенных записей");
  TStaticSet marked;
  {
    TPositionGuard position(*basis, true);
    // Declared after the position guard and so destroyed before it: the index is back when the
    // guard ends, also on an exception.
    TIndexCleared index(*basis);
    if (!grid.HasSelection()) throw EBaseException(kName, "TGenerateOperDataForSelectionBasis.Perform: нет выделенных записей");
    for (const std::string& key : keys) {
      // Taking type and size from the basis lets the values go over without conversion.
      const TField& field = basis->FieldByName(key);
      marked.AddField(key, field.DataType(), field.Size());
    }
    marked.Open();
    grid.ForSelection(false, [&](TStaticSet& rows) {
      marked.Append();
      for (const std::string& key : keys) marked.FieldByName(key).SetValue(rows.FieldByName(key).Value());
      marked.Post();
    });
  }
  TStaticSet& data = *OperationData(*list)->GetData();
  data.GroupData(&marked, "default=false;keys=" + JoinNames(keys, ",") + ";" + MappingItems(mapping));
}

}  // namespace mv
