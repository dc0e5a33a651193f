/*
 * Works out what is left in each plan year by grouping the sums of up to three basis layers into
 * one limits set and taking the expenses from the other two. The manager reads the basis cursor
 * once, at construction, to settle which role the table plays, and hands out the other bases
 * through a lazy opening step. The controller fetches its layers from the manager, reads the plan
 * years, empties the limits set, groups each basis into it year by year and then fills the
 * remainder. When the table carries operation columns, the expenses come from the last operation's
 * result column instead of the plain sum.
 */
#include "amendments/uTruncTableLimits.h"

#include <string>
#include <vector>

#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kManager = "TTruncTableLimitManager";
constexpr const char* kCalc = "TCalcGeneralLimitsController";
constexpr int32_t kExpenses = 0;
constexpr int32_t kIncomes = 1;
constexpr int32_t kSources = 2;
constexpr const char* kYearProperties[] = {"Планирование.ПлановыйГод", "Планирование.ПлановыйГод1",
                                           "Планирование.ПлановыйГод2"};
// Parallel to kYearProperties: entry i holds the sum of plan year i, so both arrays must keep the
// same length and order.
constexpr const char* kBasisSums[] = {"Сумма", "Сумма1", "Сумма2"};

std::string AliasOf(ILayer& layer) { return layer.GetDescription()->Get_Alias(); }

// The layer of the cursor's row of `type`, created (not opened); empty when the cursor has none.
ComPtr<ILayer> BasisOfType(ILayer& cursor, int32_t type) {
  // Locate moves the cursor's current row, so a caller must first read whatever it still needs
  // from the row it stood on.
  TStaticSet& rows = *cursor.GetData();
  if (!rows.Locate("ТипБазиса", Variant(type))) return {};
  return RequiredLayersManager(kManager)->CreateLayer(Variant(rows.FieldByName("СлойАлиас").AsString()));
}

// The table's sum field per plan year: the names of the expenses basis's "Маппинг.Параметры".
std::vector<std::string> MappedSums(ILayer& descriptions, const std::string& alias) {
  // The bindings are searched by alias alone, whatever the operation type, and must stand on the
  // layer's row before the parameters detail is read. A mapping "A=B,C=D" yields A and C.
  TStaticSet& bindings = *descriptions.GetData();
  std::string mapping;
  bool found = bindings.Locate("АлиасСлоя", Variant(alias));
  if (found) {
    TStaticSet& parameters = *descriptions.GetDetail("Параметры", false, false)->GetData();
    found = parameters.Locate("ИмяПараметра", Variant("Маппинг.Параметры"));
    if (found) mapping = parameters.FieldByName("ЗначениеПараметра").AsString();
  }
  // A missing binding row and a missing parameter end in the same error. A parameter that is there
  // but blank passes and gives an empty list.
  if (!found) throw EBaseException(kCalc, "не могу получить маппинг полей сумм для слоя: " + alias);
  std::vector<std::string> sums;
  for (const TNamePair& pair : ReadMappingPairs(kCalc, mapping)) sums.push_back(pair.name);
  return sums;
}

// A plan year as it goes into an option text: a whole number, or a clear error.
std::string PlanYear(ILayer& context, const char* property) {
  // An unset property comes back as "" and is refused by WholeNumberOf. Turning the number back
  // into text also normalizes it, so " 02025 " becomes "2025" and no stray ";" can reach the
  // option text.
  const std::string text = Trim(ContextualProperties().Get(property, static_cast<IUnknown*>(&context), ""));
  return std::to_string(WholeNumberOf(kCalc + std::string(": свойство ") + property, text));
}

// Runs one grouping per basis, each filling its own column of the year's row. For year 2025 and
// index 1 the incomes pass gets "default=false;keys=Год;Год=2025;Доходы=Sum(Сумма1)". A null
// incomes or sources set is skipped; the expenses set is required.
void AddYearSums(TStaticSet& limits, TStaticSet* incomes, TStaticSet* sources, TStaticSet& expenses,
                 const std::string& year, int32_t index, const std::string& expensesColumn) {
  const std::string head = "default=false;keys=Год;Год=" + year;
  const std::string basisSum = kBasisSums[index];
  if (incomes) limits.GroupData(incomes, head + ";Доходы=Sum(" + basisSum + ")");
  if (sources) limits.GroupData(sources, head + ";Источники=Sum(" + basisSum + ")");
  limits.GroupData(&expenses, head + ";Расходы=Sum(" + expensesColumn + ")");
}

// A year may lack a figure from one of the bases; the null then counts as nothing instead of
// disturbing the subtraction.
double ValueOr0(const TField& field) { return field.IsNull() ? 0 : field.AsFloat(); }

}  // namespace

TTruncTableLimitManager::TTruncTableLimitManager(ComPtr<ILayer> table, ComPtr<ILayer> requests,
                                                 ComPtr<ILayer> generalLimits, ComPtr<ILayer> operationDescriptions)
    : table_(std::move(table)), requests_(std::move(requests)) {
  ComPtr<ILayer> cursor = RequiredLayersManager(kManager)->CreateLayer(Variant(kBasisCursorAlias));
  cursor->Open(nullptr, true);
  const std::string alias = AliasOf(*table_);
  TStaticSet& rows = *cursor->GetData();
  if (!rows.Locate("СлойАлиас", Variant(alias)))
    throw EBaseException(kManager, "Не могу найти слой в списке курсора по базисам: " + alias);
  // Read now, because the BasisOfType calls below move the cursor to other rows.
  const int32_t type = static_cast<int32_t>(rows.FieldByName("ТипБазиса").AsInteger());
  if (type != kExpenses && type != kSources)
    throw EBaseException(kManager, "Панель остатков не поддерживает таблицу поправок с типом базиса " + std::to_string(type) +
                                       ": таблица должна быть базисом расходов (0) или источников (2)");
  generalLimits_ = std::move(generalLimits);
  operationDescriptions_ = std::move(operationDescriptions);
  // Stays empty when the cursor lists no incomes basis; Opened passes the empty pointer on and the
  // controller tests for it.
  incomes_ = BasisOfType(*cursor, kIncomes);
  // The table's own layer is stored for its role instead of a newly created one, which lets Opened
  // recognize it by pointer and leave it alone.
  if (type == kExpenses) {
    expenses_ = table_;
    sources_ = BasisOfType(*cursor, kSources);
  } else {
    sources_ = table_;
    expenses_ = BasisOfType(*cursor, kExpenses);
  }
  // The assembly is remembered here so that Opened can hand the same one to the other bases. 0
  // stands for none, and then the variable is not set at all.
  ComPtr<IVariables> context = table_->GetContextParams();
  if (context && context->Has("$Version.Сборка")) assembly_ = context->Get("$Version.Сборка").AsInt32Or(0);
}

ComPtr<ILayer> TTruncTableLimitManager::Opened(const ComPtr<ILayer>& basis) {
  // Returned untouched: an absent basis, the table itself, and a basis whose data is already
  // active. The last test keeps the accepted requests from being applied a second time.
  if (!basis || basis == table_ || (basis->GetData() && basis->GetData()->Active())) return basis;
  ComPtr<IVariables> variables = CoVariables::Create();
  if (assembly_ != 0) variables->Set("$Version.Сборка", Variant(assembly_));
  basis->Open(variables.Get(), true);
  ApplyAcceptedModifications(*requests_, *basis);
  return basis;
}

void ApplyAcceptedModifications(ILayer& requests, ILayer& basis) {
  TStaticSet& data = *requests.GetData();
  data.BeginUpdate();
  const TBookmark back = data.GetBookmark();
  struct Restore {
    TStaticSet& data;
    TBookmark back;
    // The row is restored while updates are still held, and EndUpdate comes last. This also runs
    // on the early return and on an exception.
    ~Restore() {
      if (data.BookmarkValid(back)) data.GotoBookmark(back);
      data.EndUpdate();
    }
  } restore{data, back};
  // Taken from the current row, so it must come before First() moves the set.
  const Variant project = data.FieldByName("Проект_ИД").Value();
  std::string accepted;
  // Gathers the project's requests that have an accept date as a comma list; accepted requests 12
  // and 15 give "12,15".
  for (data.First(); !data.Eof(); data.Next())
    if (data.FieldByName("Проект_ИД").Value() == project && !data.FieldByName("AcceptDate").IsNull())
      accepted += (accepted.empty() ? "" : ",") + data.FieldByName("ИД").AsString();
  if (accepted.empty()) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Документ.ИД", project);
  params->Set_Value("Слой", Variant(ComPtr<IUnknown>(ComPtr<ILayer>(&basis))));
  params->Set_AsString("Поправки.Список", accepted);
  // The requests set is still under BeginUpdate and past its last row while the controller runs;
  // its row comes back only when this function leaves.
  CreateController("РеестрПоправок.ПоправкиКЗакону.ПрименитьПоправки")->Execute(params.Get());
}

void TCalcGeneralLimitsController::Execute(IParamValues*) {
  ComPtr<ILayer> descriptions = manager_->GetOperationDescriptions();
  ComPtr<ILayer> requests = manager_->GetModifications();
  ComPtr<ILayer> expenses = manager_->GetExpensesBasis();
  ComPtr<ILayer> incomes = manager_->GetIncomesBasis();
  ComPtr<ILayer> sources = manager_->GetSourcesBasis();
  ComPtr<ILayer> limits = manager_->GetGeneralLimits();
  std::vector<std::string> years;
  // The years are read before the limits are cleared, so a bad year property leaves the previous
  // figures in place.
  for (const char* property : kYearProperties) years.push_back(PlanYear(*expenses, property));
  TStaticSet& limitRows = *limits->GetData();
  limitRows.Clear();
  auto automation = QueryAs<ILayerAutomation>(expenses.Get());
  if (automation) automation->BeginExternalChanges();
  struct EndChanges {
    ILayerAutomation* automation;
    ~EndChanges() {
      if (automation) automation->EndExternalChanges();
    }
  } end{automation.Get()};
  const std::vector<std::string> sums = MappedSums(*descriptions, AliasOf(*expenses));
  // 0 means the table has no operation columns, and the plain sum columns are used.
  int64_t lastOperation = 0;
  for (const auto& operation : TableOperations(expenses, descriptions, requests)) {
    TableData(*expenses, "TCalcGeneralLimitsController.Perform", "Table.Data");
    lastOperation = operation->GetOperationID();
  }
  TStaticSet& expenseRows = TableData(*expenses, "TCalcGeneralLimitsController.Perform", "Table.Data");
  TStaticSet* incomeRows = incomes ? incomes->GetData() : nullptr;
  TStaticSet* sourceRows = sources ? sources->GetData() : nullptr;
  // The shorter list decides: a mapping with two sums fills two years, and a fourth sum has no
  // year to go to.
  for (size_t i = 0; i < sums.size() && i < years.size(); ++i) {
    std::string column = sums[i];
    if (lastOperation != 0) {
      // Sum "S" after operation 57 is read from "_op_sumS_57", which holds the expenses with the
      // operations counted in.
      column = OperationResultColumn(sums[i], lastOperation);
      // Without the running sum of the last operation that year is left out.
      if (!expenseRows.FindField(column)) continue;
    }
    AddYearSums(limitRows, incomeRows, sourceRows, expenseRows, years[i], static_cast<int32_t>(i), column);
  }
  if (sums.empty()) return;
  for (limitRows.First(); !limitRows.Eof(); limitRows.Next()) {
    limitRows.Edit();
    // Incomes 100, no sources and expenses 30 leave 70; the result goes below zero when the
    // expenses are larger.
    limitRows.FieldByName("Остаток").SetAsFloat(ValueOr0(limitRows.FieldByName("Доходы")) +
                                                ValueOr0(limitRows.FieldByName("Источники")) -
                                                ValueOr0(limitRows.FieldByName("Расходы")));
    limitRows.Post();
  }
}

}  // namespace mv
