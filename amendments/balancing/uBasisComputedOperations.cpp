/*
 * Turns amounts in the basis into the deltas of the current operation. Each Execute builds its own
 * TOperationRun, whose constructor checks the parameters and copies the operation's rows, so
 * nothing is carried over between calls. Amounts are then loaded from the basis by key; the two
 * indexing operations also add the deltas of earlier operations before taking percentages, while
 * equalizing uses the loaded amounts as they are. The order matters, because each step works on
 * what the previous one left in the scratch rows, and only the final Write passes them to the
 * operation's data.
 */
#include "amendments/balancing/uBasisComputedOperations.h"

#include <optional>
#include <string>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// The inputs every computed operation reads, and the scratch copy of the operation's rows.
struct TOperationRun {
  ComPtr<ITruncBalanceManItf> manager;
  ComPtr<ILayer> list;
  ComPtr<ILayer> basis;
  std::string keysMapping;
  std::string sumsMapping;
  std::vector<std::string> keys;
  std::vector<std::string> sums;
  // Identifies the operation independently of the list's cursor: it ends the walk in
  // AddEarlierOperations and finds the row again in Write.
  Variant number;
  TStaticSet work;

  TOperationRun(const char* caller, IParamValues* params) {
    CheckRequiredParams(caller, params, {"МенеджерТаблицы", "СписокОпераций", "Таблица"});
    manager = ManagerOf(caller, params, "МенеджерТаблицы");
    list = RequiredLayerParam(caller, params, "СписокОпераций");
    basis = RequiredLayerParam(caller, params, "Таблица");
    keysMapping = manager->GetMappingKeys();
    sumsMapping = manager->GetMappingParams();
    keys = MappingNameList(keysMapping);
    sums = MappingNameList(sumsMapping);
    number = list->GetData()->FieldByName("НомерОперации").Value();
    CopyOperationRows(*OperationData(*list)->GetData(), work);
  }

  // Groups the basis into the work rows by their keys with `items` (no new rows), the basis's
  // events and controls off meanwhile.
  void LoadFromBasis(const std::string& items) {
    TStaticSet& data = *basis->GetData();
    TEventsOff off(data, {SetEvents::FieldChanges, SetEvents::CalcFields, SetEvents::Notifications});
    TPositionGuard controls(data, true);
    GroupIntoBasis(work, &data,
                   "default=false;Insert=false;keys=" + JoinNames(keys, ",") + ";" + CommasToSemicolons(keysMapping) + ";" + items);
  }

  // Adds the deltas of the operations ahead of this one in the list.
  void AddEarlierOperations() {
    TStaticSet& operations = *list->GetData();
    TSetUpdateBracket updates(operations);
    TPositionGuard position(operations);
    const std::string rule = "default=false;Insert=false;keys=" + JoinNames(keys, ",") + ";" + SelfSumRule(sumsMapping);
    // OperationData follows the list's current row, so moving the cursor selects whose deltas are
    // added. In a list standing as 1, 2, 3 with number 3, operations 1 and 2 are added and the
    // walk stops before the operation's own rows.
    for (operations.First(); !operations.Eof(); operations.Next()) {
      if (operations.FieldByName("НомерОперации").Value() == number) break;
      GroupIntoBasis(work, OperationData(*list)->GetData(), rule);
    }
  }

  // The value of the operation's property `name`; none without its row.
  std::optional<double> Property(const std::string& name) {
    TStaticSet& properties = *OperationProperties(*list)->GetData();
    // A missing row differs from a value of 0: the callers skip scaling without a row, whereas 0
    // percent turns the amount into 0.
    if (!properties.Locate("Имя", Variant(name))) return std::nullopt;
    return properties.FieldByName("Значение").AsFloat();
  }

  // Puts the list back on this operation first, since OperationData depends on the current row.
  // Only the sums in `written` are handed over, multiplied by `sign`; an empty sum stays empty
  // instead of becoming 0.
  void Write(const std::vector<std::string>& written, double sign) {
    list->GetData()->Locate("НомерОперации", number);
    WriteOperationRows(*OperationData(*list), work, keys, written, [sign](TStaticSet& rows, const std::string& sum) {
      const TField& field = rows.FieldByName(sum);
      return field.IsNull() ? Variant::Null() : Variant(sign * field.AsFloat());
    });
  }
};

// Overwrites `target` in every row; it may be the same field as `source`, as the value is read
// before it is set. An amount of 2000 at 5 percent gives 100.
void ScaleByPercent(TStaticSet& work, const std::string& target, const std::string& source, double percent) {
  TField& from = work.FieldByName(source);
  TField& to = work.FieldByName(target);
  for (work.First(); !work.Eof(); work.Next()) {
    work.Edit();
    to.SetAsFloat(from.AsFloat() / 100 * percent);
    work.Post();
  }
}

}  // namespace

void TIndexingOperController::Execute(IParamValues* params) {
  TOperationRun run(kIndexingOperationName, params);
  run.LoadFromBasis(BuildEndBeforeSumRule(run.sumsMapping));
  run.AddEarlierOperations();
  // With 1000 from the basis, 200 from earlier operations and a property of 10, the delta is 120.
  for (const std::string& sum : run.sums)
    if (const std::optional<double> percent = run.Property(sum)) ScaleByPercent(run.work, sum, sum, *percent);
  run.Write(run.sums, 1);
}

void TIndexingForYearOperController::Execute(IParamValues* params) {
  TOperationRun run(kIndexingForYearOperationName, params);
  run.LoadFromBasis(MappingItems(run.sumsMapping));
  run.AddEarlierOperations();
  const std::optional<double> first = run.Property("Индекс 1");
  const std::optional<double> second = run.Property("Индекс 2");
  // Both years are taken from the amount the line had before either was changed.
  if (second) ScaleByPercent(run.work, "Сумма2", "Сумма", *second);
  if (first) ScaleByPercent(run.work, "Сумма1", "Сумма", *first);
  // "Сумма" served only as the base of the percentages, so it is kept out of the written sums.
  std::vector<std::string> written;
  for (const std::string& sum : run.sums)
    if (!SameText(sum, "Сумма")) written.push_back(sum);
  run.Write(written, 1);
}

void TEqualizeForDetailOperController::Execute(IParamValues* params) {
  TOperationRun run(kEqualizeOperationName, params);
  auto properties = QueryAs<IObjectPropsAccessor>(run.manager.Get());
  auto cursor = properties->GetPropValue("КурсорПоБазисам").AsInterface<IBasisesCursor>();
  // Checked before anything is loaded or written, so a refusal leaves the operation's rows as they
  // were.
  if (!cursor || !cursor->HasNext()) throw EBaseException(kEqualizeOperationName, "Отсутствует детализация для выравнивания сумм.");
  run.LoadFromBasis(BuildFormattedAssignRule(run.sumsMapping, "%s", "%sNotDist"));
  // An undistributed remainder of 300 is written as -300.
  run.Write(run.sums, -1);
}

}  // namespace mv
