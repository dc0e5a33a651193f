/*
 * Fills a balancing basis from the data of its operations and keeps it in step when an operation
 * is shown, hidden, added or recalculated. A full grouping takes the shown operations first and
 * then, on request, the end amounts of the next lower basis. Showing or hiding a single operation
 * instead adds its rows to the basis or subtracts them, so the two walks must mirror each other.
 * "Count" ties these paths together: it holds how many contributions a basis row has, and it
 * decides which rows may go and which rows of a lower basis count upwards. The controllers at the
 * end check their parameters and call these functions or change the operations list themselves.
 */
#include "amendments/balancing/uBasisOperations.h"

#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisKeysFilter.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kOperationData = "ОписаниеОперации";
constexpr int32_t kOrdinaryOperationType = 2;

// The basis row of the data row's keys: true with it current.
bool LocateKeys(TStaticSet& basis, TStaticSet& data, const std::vector<std::string>& keys) {
  // Key fields must bear the same names in both sets, as only the mapping's left-hand names are
  // used. The search moves the basis cursor, and callers edit the row it finds.
  std::vector<Variant> values;
  for (const std::string& key : keys) values.push_back(data.FieldByName(key).Value());
  return basis.Locate(JoinNames(keys, ";"), Variant::MakeArray(values));
}

double Amount(const TField& field) { return field.IsNull() ? 0.0 : field.AsFloat(); }

// An empty field counts as zero on either side, so adding to it never leaves the sum empty.
void AddToField(TField& field, double amount) { field.SetAsFloat(Amount(field) + amount); }

// The items of a grouping that carry the operation row's identity along, for the fields both sets
// have.
std::string IdentityItems(TStaticSet& basis, TStaticSet& data) {
  // Each item starts with ";" so that the text can be put straight behind a rule. When both sets
  // have only "ID" and "LayerRef" of these, the result is ";ID=ID;LayerRef=LayerRef".
  std::string items;
  for (const char* name : {"ID", "LayerVersion", "LayerRef", "UpdateGroupIndex"})
    if (basis.FindField(name) && data.FindField(name)) items += std::string(";") + name + "=" + name;
  return items;
}

void GroupShownOperations(ITruncBalanceManItf& manager, TStaticSet& basis) {
  const std::string keys = MergeHiddenKeys(manager.GetMappingKeys(), manager.GetHiddenKeys());
  const std::string upd = BuildUpdSumRule(manager.GetMappingParams());
  ComPtr<ILayer> list = manager.GetOpersList();
  if (!list) return;
  TStaticSet& operations = *list->GetData();
  TSetUpdateBracket updates(operations);
  // The filter set below serves this walk only; the guards give the list its own view and position
  // back afterwards.
  TViewGuard view(operations);
  TPositionGuard position(operations);
  // A filter text that is not switched on is ignored. An active one such as "A = 1 or B = 2" is
  // put in parentheses, since "and" binds tighter than "or" and would otherwise apply to its last
  // part alone.
  const std::string filter = operations.Filtered() ? Trim(operations.Filter()) : std::string();
  operations.SetFilter(filter.empty() ? "Показать_Скрыть = 1" : "(" + filter + ") and (Показать_Скрыть = 1)");
  operations.SetFiltered(true);
  for (operations.First(); !operations.Eof(); operations.Next()) {
    // The detail data follows the current operation of the list, so it is fetched anew for each
    // step of the walk.
    TStaticSet& data = *list->GetDetail(kOperationData, false, false)->GetData();
    // Sum(1) counts each data row as one contribution: two shown operations with one row each for
    // the same keys give "Count" 2.
    GroupIntoBasis(basis, &data, "default=false;keys=" + keys + ";" + upd + ";Count=Sum(1)" + IdentityItems(basis, data));
  }
}

// Adds the lower basis's amounts after all requests into SDist and its counts into "Count" and
// "CntRecFromNextBasis", taking only its rows of more contributions than came from below it.
void GroupLowerBasis(ITruncBalanceManItf& manager, TStaticSet& basis, TStaticSet& lower, const std::string& mappingKeys,
                     const std::string& mappingParams) {
  // The mapping made for passing between bases takes precedence; without one the fields are paired
  // by the basis's own key mapping.
  const std::string mapping = MappingItems(manager.GetBasisKeysMapping().empty() ? mappingKeys : manager.GetBasisKeysMapping());
  // The guard must exist before the handler and the filter are replaced below, as these changes
  // are meant for this grouping only.
  TViewGuard view(lower);
  // The rows the screen narrowed the lower basis to still count towards this basis.
  lower.SetOnFilterRecord(HandlerBeneathRowsFilter(lower));
  // A row with "Count" 3 and "CntRecFromNextBasis" 2 passes, having one contribution of its own
  // level. A row with 2 and 2 only hands on what came from below it and is left out.
  if (lower.FindField("CntRecFromNextBasis")) {
    lower.SetFilter("(Count > CntRecFromNextBasis)");
    lower.SetFiltered(true);
  }
  // The sums both bases carry: a lower basis may be summed by fewer fields than this one.
  std::string dist;
  // If the upper basis is summed by A and B and the lower one has no end column for B, only the
  // item for A is built.
  for (const std::string& sum : MappingNameList(mappingParams))
    if (basis.FindField(SumColumn(sum, BasisColumn::Dist)) && lower.FindField(SumColumn(sum, BasisColumn::EndAfter)))
      dist += ";" + SumColumn(sum, BasisColumn::Dist) + "=Sum(" + SumColumn(sum, BasisColumn::EndAfter) + ")";
  // Both counters receive the same number, so a row fed only from below has them equal.
  // CountBasisContribution relies on this to notice the first contribution of an operation.
  GroupIntoBasis(basis, &lower,
                 "default=false;keys=" + MappingNames(mappingKeys, ",") + ";" + mapping + dist +
                     ";Count=Sum(Count);CntRecFromNextBasis=Sum(Count)");
}

void GroupNextBasis(ITruncBalanceManItf& manager, TStaticSet& basis) {
  // Keys and sums are read while the manager still stands on the basis being filled, because
  // reading the next basis below moves the manager.
  const std::string mappingKeys = manager.GetMappingKeys();
  const std::string mappingParams = manager.GetMappingParams();
  auto properties = QueryAs<IObjectPropsAccessor>(&manager);
  // Remembered so that the error path can tell whether the manager has already moved.
  const ComPtr<ILayer> upper = manager.GetCurrentBasis();
  // The manager comes back to this basis however the move or the grouping ends.
  ComPtr<ILayer> next;
  try {
    // Reading this property is what moves the manager down, and reading "ПредыдущийБазис" moves it
    // back up; the value of the latter is not needed.
    next = properties->GetPropValue("СледующийБазис").AsInterface<ILayer>();
    if (next) GroupLowerBasis(manager, basis, *next->GetData(), mappingKeys, mappingParams);
  } catch (...) {
    // If the move itself failed, the manager is still on the upper basis, and a step back would
    // take it past its starting place.
    if (manager.GetCurrentBasis() != upper) properties->GetPropValue("ПредыдущийБазис");
    throw;
  }
  // Without a next basis there is nothing to step back from.
  if (next) properties->GetPropValue("ПредыдущийБазис");
}

}  // namespace

void GroupOperationsIntoBasis(ITruncBalanceManItf& manager, bool withNextBasis) {
  ComPtr<ILayer> basisLayer = manager.GetCurrentBasis();
  // No current basis or a closed one is no error: there is nothing to group into.
  if (!basisLayer || !basisLayer->GetData()->Active()) return;
  TStaticSet& basis = *basisLayer->GetData();
  GroupShownOperations(manager, basis);
  if (!withNextBasis) return;
  auto properties = QueryAs<IObjectPropsAccessor>(&manager);
  auto cursor = properties ? properties->GetPropValue("КурсорПоБазисам").AsInterface<IBasisesCursor>() : ComPtr<IBasisesCursor>();
  // A cursor can only have come from the property interface, so GroupNextBasis may use that
  // interface without checking it again.
  if (cursor && cursor->HasNext()) GroupNextBasis(manager, basis);
}

void AddOperationDataToBasis(TStaticSet& data, TStaticSet& basis, const std::string& keysMapping,
                             const std::string& sumsMapping) {
  const std::vector<std::string> keys = MappingNameList(keysMapping);
  const std::vector<std::string> sums = MappingNameList(sumsMapping);
  // The search must see hidden rows as well. A row kept out of sight by the filter would not be
  // found, and a second row with the same keys would be appended.
  WithBasisUnfiltered(basis, [&] {
    TPositionGuard position(data);
    for (data.First(); !data.Eof(); data.Next()) {
      // A found row grows by the amounts: a change of 10 with "Count" 1 becomes 15 with "Count" 2
      // for a data row of 5. Two data rows of the same keys meet here too, the second finding the
      // row the first one appended.
      if (LocateKeys(basis, data, keys)) {
        basis.Edit();
        for (const std::string& sum : sums) AddToField(basis.FieldByName(SumColumn(sum, BasisColumn::Upd)), Amount(data.FieldByName(sum)));
        AddToField(basis.FieldByName("Count"), 1);
      } else {
        // A new row takes the sums as they are, so an empty amount stays empty instead of turning
        // into zero. The mark "ЗаписьВставлена" lets SubtractOperationDataFromBasis remove the row
        // once its last contribution is gone.
        basis.Append();
        for (const std::string& key : keys) basis.FieldByName(key).SetValue(data.FieldByName(key).Value());
        for (const std::string& sum : sums) basis.FieldByName(SumColumn(sum, BasisColumn::Upd)).SetValue(data.FieldByName(sum).Value());
        basis.FieldByName("Count").SetAsInteger(1);
        basis.FieldByName("ЗаписьВставлена").SetAsInteger(1);
      }
      basis.Post();
    }
  });
}

void SubtractOperationDataFromBasis(TStaticSet& data, TStaticSet& basis, const std::string& keysMapping,
                                    const std::string& sumsMapping) {
  const std::vector<std::string> keys = MappingNameList(keysMapping);
  const std::vector<std::string> sums = MappingNameList(sumsMapping);
  // As in adding, the search runs unfiltered; otherwise the amounts would stay in rows that are
  // merely hidden.
  WithBasisUnfiltered(basis, [&] {
    TPositionGuard position(data);
    for (data.First(); !data.Eof(); data.Next()) {
      // A data row without a basis row has nothing to take back and is passed over.
      if (!LocateKeys(basis, data, keys)) continue;
      basis.Edit();
      for (const std::string& sum : sums) AddToField(basis.FieldByName(SumColumn(sum, BasisColumn::Upd)), -Amount(data.FieldByName(sum)));
      AddToField(basis.FieldByName("Count"), -1);
      basis.Post();
      // Tells whether the row is there only because of operations: it has no stored "ID", or it
      // was marked as inserted. A marked row whose "Count" falls from 1 to 0 is deleted, while a
      // stored, unmarked row stays even at 0.
      const bool onlyForOperations = !basis.FindField("ID") || basis.FieldByName("ID").IsNull() ||
                                     basis.FieldByName("ЗаписьВставлена").AsInteger() == 1;
      if (basis.FieldByName("Count").AsInteger() == 0 && onlyForOperations) basis.Delete();
    }
  });
}

void ResetOperationData(const std::string& keysMapping, ILayer& operationData) {
  TStaticSet& data = *operationData.GetData();
  // The key values go into a set of their own because the operation's rows are deleted before they
  // are put back.
  TStaticSet keys;
  keys.AssignFields(data);
  keys.Open();
  PumpMappedRows(keys, data, keysMapping);
  {
    TPositionGuard controls(data, true);
    // A deleted stored row may stay in view (when the set shows deletions): then the walk moves
    // on past it, so the loop ends either way.
    data.First();
    while (!data.Eof()) {
      const RecBuf row = data.CurrentRecord();
      data.Delete();
      if (!data.Eof() && data.CurrentRecord() == row) data.Next();
    }
  }
  // The deletions are committed before the data is opened empty, as reopening drops the rows that
  // carry them.
  operationData.CommitUpdates(false);
  operationData.OpenEmpty();
  // The rows return with the mapped key fields only, their sums empty for the recalculation to
  // fill, and without counting as changes themselves.
  data.PumpData(keys, UpdateStatus::Unmodified);
}

// --- Controllers ----------------------------------------------------------------------------------

void TGroupOperDataToBasisController::Execute(IParamValues* params) {
  CheckRequiredParams(kGroupOperationsController, params, {"Модель"});
  auto manager = params->Get_AsItf("Модель").As<ITruncBalanceManItf>();
  if (!manager) throw EIllegalArgumentException(kGroupOperationsController, "в параметре Модель требуется менеджер таблицы балансировки");
  // Here the lower basis is taken in along with the shown operations.
  GroupOperationsIntoBasis(*manager, true);
}

void TShowHideOpersToBasisController::Execute(IParamValues* params) {
  CheckRequiredParams(kShowHideOperationsName, params, {"СписокОпераций", "Базис", "МаппигКлючи", "МаппингСуммы", "МенеджерТаблицы"});
  ComPtr<ILayer> list = RequiredLayerParam(kShowHideOperationsName, params, "СписокОпераций");
  ComPtr<ILayer> basisLayer = RequiredLayerParam(kShowHideOperationsName, params, "Базис");
  const std::string keys = params->Get_AsString("МаппигКлючи");
  const std::string sums = params->Get_AsString("МаппингСуммы");
  // The mark is the first guard created and so the last to go: the cursor hook and the list's
  // position are restored while the basis still counts as being edited.
  TEditingMark mark(ManagerOf(kShowHideOperationsName, params, "МенеджерТаблицы"));
  TStaticSet& basis = *basisLayer->GetData();
  // Adding or subtracting walks the basis row by row, and each move would otherwise fire the
  // layer's cursor event.
  TCursorMoveDetached detached(basis);
  TStaticSet& operations = *list->GetData();
  TPositionGuard controls(operations, true);
  const Variant id = operations.FieldByName("ИД").Value();
  // The alias is part of the search, so an operation that belongs to another layer does not match
  // even when its "ИД" does.
  const bool found = operations.Locate("ИД;Слой_Алиас", Variant::MakeArray({id, Variant(AliasOf(*basisLayer))}));
  TStaticSet& data = *list->GetDetail("ОписаниеОперации", false, false)->GetData();
  // The flag is read, not switched, so the caller must have set it already: 1 adds the operation's
  // rows to the basis.
  if (found && operations.FieldByName("Показать_Скрыть").AsInteger() == 1)
    AddOperationDataToBasis(data, basis, keys, sums);
  else
    SubtractOperationDataFromBasis(data, basis, keys, sums);
}

void TPlusMinusOperController::Execute(IParamValues* params) {
  CheckRequiredParams(kPlusMinusOperationName, params,
                      {"Поправка", "СписокОпераций", "ИмяОперации", "ОписанияОпераций", "Таблица", "КодОперации"});
  ComPtr<ILayer> request = RequiredLayerParam(kPlusMinusOperationName, params, "Поправка");
  ComPtr<ILayer> list = RequiredLayerParam(kPlusMinusOperationName, params, "СписокОпераций");
  ComPtr<ILayer> descriptions = RequiredLayerParam(kPlusMinusOperationName, params, "ОписанияОпераций");
  const std::string alias = AliasOf(*RequiredLayerParam(kPlusMinusOperationName, params, "Таблица"));
  const int32_t kind = static_cast<int32_t>(WholeNumberOf(kPlusMinusOperationName, Trim(params->Get_AsString("КодОперации"))));
  TStaticSet& operations = *list->GetData();
  int32_t number = 0;
  {
    // The bracket closes with this block, before the new operation is sought and the event fired,
    // so listeners do not run while updates are held.
    TSetUpdateBracket updates(operations);
    // The new number follows the last record of the list: 4 gives 5, and an empty list starts at
    // 0.
    if (!operations.IsEmpty()) {
      operations.Last();
      number = static_cast<int32_t>(operations.FieldByName("НомерОперации").AsInteger()) + 1;
    }
    operations.Append();
    operations.FieldByName("Заявка_ИД").SetValue(request->GetData()->FieldByName("ИД").Value());
    operations.FieldByName("НомерОперации").SetAsInteger(number);
    operations.FieldByName("ТипОперации").SetAsInteger(kOrdinaryOperationType);
    operations.FieldByName("Слой_Алиас").SetAsString(alias);
    operations.FieldByName("Показать_Скрыть").SetAsInteger(1);
    operations.FieldByName("ИмяОперации").SetAsString(params->Get_AsString("ИмяОперации"));
    operations.FieldByName("ПодТипОперации").SetAsInteger(kind);
    if (!descriptions->GetData()->Locate("ТипОперации;АлиасСлоя",
                                         Variant::MakeArray({Variant(kOrdinaryOperationType), Variant(alias)}),
                                         LocateOptions{true, false})) {
      // No half-made operation stays behind in the list.
      operations.Cancel();
      throw EBaseException("TAppendOperationInTruncTable", "TAppendOperationInTruncTable: внутренняя ошибка");
    }
    operations.Post();
  }
  // The new operation is made current by its number, because the detail data and the listeners of
  // the event go by the list's current record.
  operations.Locate("НомерОперации", Variant(number));
  auto event = MakeCom<TParamValues>();
  event->Set_AsItf("Слой", ComPtr<IUnknown>(list));
  // The cursor event is fired by hand once the operation is posted and current, with the list
  // itself as the parameter "Слой".
  list->Get_ConnectionPoints()->FireEvent("СмещениеКурсора", event.Get());
}

void TRecalcOperDataController::Execute(IParamValues* params) {
  CheckRequiredParams(kRecalcOperationName, params, {"МенеджерТаблицы", "СписокОпераций", "Таблица", "ПодТипыОпераций"});
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kRecalcOperationName, params, "МенеджерТаблицы");
  ComPtr<ILayer> list = RequiredLayerParam(kRecalcOperationName, params, "СписокОпераций");
  ComPtr<ILayer> subtypes = RequiredLayerParam(kRecalcOperationName, params, "ПодТипыОпераций");
  TStaticSet& operations = *list->GetData();
  // Kind and number are read before the reset, after which the list is positioned again by that
  // number.
  const Variant kind = operations.FieldByName("ПодТипОперации").Value();
  const Variant number = operations.FieldByName("НомерОперации").Value();
  TStaticSet& kinds = *subtypes->GetData();
  // An unknown kind raises before any data is touched, so the operation keeps its rows.
  if (!kinds.Locate("Код", kind))
    throw EBaseException(kRecalcOperationName, "Попытка пересчитать операцию:" + number.AsString() + " не известный тип операции " +
                                                   kind.AsString());
  const std::string handler = Trim(kinds.FieldByName("ОбработчикДанных").AsString());
  // A kind without a data handler is not computed; returning here leaves its existing rows alone.
  if (handler.empty()) return;
  // From here on the old amounts are gone: the handler starts from rows that hold the keys alone.
  ResetOperationData(manager->GetMappingKeys(), *list->GetDetail("ОписаниеОперации", false, false));
  // The handler gets the whole list and not a number, so the operation to compute has to be the
  // current one when it starts.
  operations.Locate("НомерОперации", number);
  auto run = MakeCom<TParamValues>();
  run->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
  run->Set_AsItf("Таблица", params->Get_AsItf("Таблица"));
  run->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager));
  // The table of kinds names the controller to run, so a kind's computation is chosen by data and
  // not by a branch here.
  CreateController(handler)->Execute(run.Get());
  // Reached only when the handler returns normally; if it throws, its results are not committed
  // here.
  list->GetDetail("ОписаниеОперации", false, false)->CommitUpdates(false);
}

}  // namespace mv
