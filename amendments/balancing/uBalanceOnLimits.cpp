#include "amendments/balancing/uBalanceOnLimits.h"

#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisFlips.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uBasisesCursor.h"
#include "amendments/balancing/uTruncBalanceMan.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr int32_t kMappingOperationType = 2;

double SumOf(const TField& field) { return field.IsNull() ? 0.0 : field.AsFloat(); }

// The planning years of a layer, each checked to be a whole number, as they go into rule texts.
std::vector<std::string> CheckedPlanningYears(ILayer& layer) {
  std::vector<std::string> years;
  for (int64_t year : GetPlanningYearNumbers(layer, kCalcBalanceOnLimitsName)) years.push_back(std::to_string(year));
  return years;
}

std::string EndAfterOf(size_t year) { return SumColumn(kYearSumFields[year], BasisColumn::EndAfter); }

// Whether the balance's view shows: its context variable "Представление" (a view) answering its
// property "Visible"; a balance without a view, or with one that cannot say, is computed.
bool BalanceShown(ILayer& balance) {
  ComPtr<IVariables> context = balance.GetContextParams();
  if (!context || !context->Has("Представление")) return true;
  auto view = QueryAs<IObjectPropsAccessor>(context->Get("Представление").AsUnknown());
  if (!view) return true;
  try {
    return view->GetPropValue("Visible").AsBoolOr(true);
  } catch (const EBaseException&) {
    return true;
  }
}

void Reopened(ILayer& balance) {
  balance.GetData()->Close();
  balance.OpenEmpty();
}

// Per year whose SEndAfter column `basis` has, its total grouped into `column` of the balance.
void GroupYears(TStaticSet& balance, TStaticSet& basis, const std::vector<std::string>& years, const char* column) {
  for (size_t i = 0; i < years.size(); ++i)
    if (basis.FindField(EndAfterOf(i)))
      GroupLimitsByYear(balance, basis, "Год", "Год=" + years[i] + ";" + column + "=Sum(" + EndAfterOf(i) + ")");
}

// The limits of the upper basis for the current expense row: per year its row gets "Лимит" from
// the upper row of the expense row's keys (0 when the upper basis has none) and "Остаток".
void SetLimitsFromUpper(TStaticSet& balance, TStaticSet& expenses, TStaticSet& upper, const std::string& upperKeys,
                        const std::vector<std::string>& years) {
  std::vector<std::string> keys;
  std::vector<Variant> values;
  for (const TNamePair& pair : ReadKeyPairs(upperKeys)) {
    keys.push_back(pair.name);
    values.push_back(expenses.FieldByName(pair.name).Value());
  }
  const bool found =
      !keys.empty() && upper.Locate(JoinNames(keys, ";"), values.size() == 1 ? values.front() : Variant::MakeArray(values));
  // Without an upper row of the keys the upper basis allows them nothing, whatever record happens
  // to be current there. Years the balance lacks get rows only when it is empty.
  const bool empty = balance.IsEmpty();
  WithFieldsWritable(balance, [&] {
    for (size_t i = 0; i < years.size(); ++i) {
      const TField* limit = found ? upper.FindField(EndAfterOf(i)) : nullptr;
      if (found && !limit) continue;
      if (LocateBalanceYear(balance, years[i])) {
        balance.Edit();
      } else if (!found && empty) {
        balance.Append();
        balance.FieldByName("Год").SetAsString(years[i]);
      } else {
        continue;
      }
      balance.FieldByName("Лимит").SetAsFloat(limit ? SumOf(*limit) : 0.0);
      balance.FieldByName("Остаток").SetAsFloat(SumOf(balance.FieldByName("Лимит")) - SumOf(balance.FieldByName("Сумма")));
      balance.Post();
    }
  });
  balance.CommitUpdates();
}

// The balance of the current expense row against `upper`. It is advisory: an error leaves it as
// far as it got, and the expense basis keeps its current record.
void ComputeRowLimits(TStaticSet& balance, TStaticSet& expenses, ITruncBalanceManItf& manager, const ComPtr<ILayer>& upper,
                      const std::vector<std::string>& years) {
  try {
    TPositionGuard position(expenses);
    TStaticSet rows;
    rows.AssignFields(expenses);
    rows.Open();
    rows.PumpData(expenses, UpdateStatus::Unmodified);
    rows.SetFilter(BuildKeyFilter(expenses, manager.GetMappingKeys()));
    rows.SetFiltered(true);
    WithFieldsWritable(balance, [&] { GroupYears(balance, rows, years, "Сумма"); });
    if (!upper || !upper->GetData()->Active()) return;
    const std::string upperKeys =
        SetFieldMapping(*manager.GetOpersForLayers(), AliasOf(*upper), "Маппинг.Ключи", kMappingOperationType);
    SetLimitsFromUpper(balance, expenses, *upper->GetData(), upperKeys, years);
  } catch (const std::exception& e) {
    if (balance.State() == DataSetState::Edit || balance.State() == DataSetState::Insert) balance.Cancel();
    Log::Write(LogLevel::Warning, kCalcBalanceOnLimitsName, std::string("остатки по лимитам строки не вычислены: ") + e.what());
  }
}

// The cursor steps up to the upper basis for the work and back again, the expense basis's
// updates bracketing both.
void ComputeForDetail(ILayer& result, ILayer& expensesLayer, ITruncBalanceManItf& manager, IBasisesCursor& cursor,
                      const std::vector<std::string>& years) {
  Reopened(result);
  expensesLayer.BeginUpdates();
  try {
    ComPtr<ILayer> upper = cursor.Previous();
    ComputeRowLimits(*result.GetData(), *expensesLayer.GetData(), manager, upper, years);
    cursor.Next(true);
  } catch (...) {
    expensesLayer.EndUpdates();
    throw;
  }
  expensesLayer.EndUpdates();
}

void ComputeForTop(ILayer& result, ILayer& incomes, ILayer& sources, ILayer& expenses, const std::vector<std::string>& years) {
  Reopened(result);
  TStaticSet& balance = *result.GetData();
  WithFieldsWritable(balance, [&] {
    for (ILayer* limits : {&incomes, &sources})
      if (limits->GetData()->Active()) GroupYears(balance, *limits->GetData(), years, "Лимит");
    if (expenses.GetData()->Active()) GroupYears(balance, *expenses.GetData(), years, "Сумма");
    ComputeLimitRemainders(balance);
  });
}

}  // namespace

void GroupLimitsByYear(TStaticSet& balance, TStaticSet& source, const std::string& key, const std::string& rule) {
  balance.GroupData(&source, "default=false;keys=" + key + ";" + rule);
}

void ComputeLimitRemainders(TStaticSet& balance) {
  TField& limit = balance.FieldByName("Лимит");
  TField& sum = balance.FieldByName("Сумма");
  TField& remainder = balance.FieldByName("Остаток");
  for (balance.First(); !balance.Eof(); balance.Next()) {
    balance.Edit();
    remainder.SetAsFloat(SumOf(limit) - SumOf(sum));
    balance.Post();
  }
}

void TCalcBalanceOnLimitsController::Execute(IParamValues* params) {
  CheckRequiredParams(kCalcBalanceOnLimitsName, params,
                      {"Доходы", "Источники", "Расходы", "результат", "МенеджерТаблицы", "Пересчитать"});
  ComPtr<ILayer> incomes = RequiredLayerParam(kCalcBalanceOnLimitsName, params, "Доходы");
  ComPtr<ILayer> sources = RequiredLayerParam(kCalcBalanceOnLimitsName, params, "Источники");
  ComPtr<ILayer> expenses = RequiredLayerParam(kCalcBalanceOnLimitsName, params, "Расходы");
  ComPtr<ILayer> result = RequiredLayerParam(kCalcBalanceOnLimitsName, params, "результат");
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kCalcBalanceOnLimitsName, params, "МенеджерТаблицы");
  const int64_t recalc = WholeNumberOf(kCalcBalanceOnLimitsName, params->Get_AsString("Пересчитать"));
  auto cursor = QueryAs<IObjectPropsAccessor>(manager)->GetPropValue("КурсорПоБазисам").AsInterface<IBasisesCursor>();
  const std::vector<std::string> years = CheckedPlanningYears(*expenses);
  if (!BalanceShown(*result)) return;
  TSetControlsOff controls(*result->GetData());
  if (cursor && cursor->HasPrevious())
    ComputeForDetail(*result, *expenses, *manager, *cursor, years);
  else if (recalc != 0)
    ComputeForTop(*result, *incomes, *sources, *expenses, years);
}

void TConnectBalanceForLimitToBasis::Execute(IParamValues* params) {
  CheckRequiredParams(kConnectBalanceForLimitName, params,
                      {"Доходы", "Источники", "Расходы", "Связь", "МенеджерТаблицы", "Базис", "ОстаткиПоЛимитам"});
  auto bind = params->Get_AsItf("Связь").As<IObjectsBind>();
  if (!bind)
    throw EIllegalArgumentException(kConnectBalanceForLimitName,
                                    std::string(kConnectBalanceForLimitName) + ".Perform: в Связь требуется соединение объектов");
  for (const char* name : {"Доходы", "Источники", "Расходы", "МенеджерТаблицы", "Базис", "ОстаткиПоЛимитам"})
    bind->Set_Obj(name, params->Get_AsItf(name).As<IObject>());
  bind->Connect();
}

}  // namespace mv
