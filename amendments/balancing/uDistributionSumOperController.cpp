/*
 * Spreads three yearly amounts over the current operation's rows, either equally or in proportion
 * to basis amounts. The calculation runs in a work copy that carries an extra weight column per
 * sum. The operation's properties choose the path: equal shares build on the copied sums, while
 * weighting first refills the copy with keys and weights. Both paths end in one write-back, which
 * an exception on the way prevents.
 */
#include "amendments/balancing/uDistributionSumOperController.h"

#include <string>
#include <vector>

#include "amendments/balancing/uBalancingRules.h"
#include "amendments/balancing/uBasisOperationSupport.h"
#include "amendments/balancing/uFieldSumDistributor.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kName = "TDistributionSumOperController";
// The planning year and the two following, each with its amount property.
constexpr const char* kYearSums[] = {"Сумма", "Сумма1", "Сумма2"};

// Used both to create the weight columns and to read them, so the names agree: "Сумма1" gives
// "ВесСумма1".
std::string WeightField(const std::string& sum) { return "Вес" + sum; }

struct TDistribution {
  double amounts[3] = {};
  int32_t algorithm = 0;
  std::string algorithmName;
  std::string baseFormat = "%s";
};

// The returned field belongs to the row just located, so its value must be read before the next
// lookup moves the dataset.
TField& PropertyValue(TStaticSet& properties, const char* name, const char* missing) {
  if (!properties.Locate("Имя", Variant(name))) throw EBaseException(kName, missing);
  return properties.FieldByName("Значение");
}

TDistribution ReadProperties(TStaticSet& properties) {
  TDistribution d;
  for (int year = 0; year < 3; ++year)
    d.amounts[year] = PropertyValue(properties, kYearSums[year], "в свойствах операции не найдена распределяемая сумма").AsFloat();
  const std::string algorithm =
      PropertyValue(properties, "Алгоритм", "в свойствах операции не найден алгоритм распределения сумм").AsString();
  const size_t equals = algorithm.find('=');
  // "257=X" gives algorithm 1 (257 & 0xFF) and the name "X". Without "=" the whole text is taken
  // as the number and the name stays empty.
  d.algorithm = static_cast<int32_t>(WholeNumberOf(kName, Trim(algorithm.substr(0, equals))) & 0xFF);
  d.algorithmName = equals == std::string::npos ? std::string() : algorithm.substr(equals + 1);
  const std::string type =
      PropertyValue(properties, "ТипСуммы", "в свойствах операции не задан тип суммы по которому будет вестись распределение").AsString();
  if (SameText(Trim(type), "Конечные суммы")) d.baseFormat = "%sEnd";
  return d;
}

// The work rows get, per sum S, the weight "Вес"+S: their line's basis amount over the total of
// all the rows' lines (0 when that total is 0), and empty sums.
void ComputeWeights(TStaticSet& work, TStaticSet& basis, const std::vector<std::string>& keys,
                    const std::vector<std::string>& sums, const std::string& baseFormat) {
  std::string assign;
  // For the sums "Сумма" and "Сумма1" with "%sEnd" this builds "Сумма=СуммаEnd;Сумма1=Сумма1End".
  for (const std::string& sum : sums) assign += (assign.empty() ? "" : ";") + sum + "=" + FormatColumnName(baseFormat, sum);
  TStaticSet source;
  CopyOperationRows(work, source);
  // Lines missing from the basis weigh nothing.
  std::string clear;
  for (const std::string& sum : sums) clear += (clear.empty() ? "" : ";") + sum + "=null";
  // The operation's own sums are cleared first; otherwise a line without a basis row would keep
  // its old sum and be weighed by it.
  if (!source.IsEmpty()) GroupIntoBasis(source, nullptr, clear);
  // From here on the sum fields of the copy hold basis amounts, matched by key, and no longer the
  // operation's sums.
  GroupIntoBasis(source, &basis, "Insert=false;default=false;keys=" + JoinNames(keys, ",") + ";" + assign);
  for (const std::string& sum : sums) {
    TField& amount = source.FieldByName(sum);
    TField& weight = source.FieldByName(WeightField(sum));
    double total = 0;
    // The total needs a full pass before the first weight can be set. Amounts 30, 10 and null
    // total 40 and give the weights 0.75, 0.25 and 0.
    for (source.First(); !source.Eof(); source.Next()) total += amount.IsNull() ? 0.0 : amount.AsFloat();
    for (source.First(); !source.Eof(); source.Next()) {
      source.Edit();
      weight.SetAsFloat(total == 0 || amount.IsNull() ? 0.0 : amount.AsFloat() / total);
      source.Post();
    }
  }
  // Only keys and weights are carried back. The sums are left out of the mapping so that they
  // return empty and the weighted shares replace the earlier amounts.
  std::string mapping;
  for (const std::string& key : keys) mapping += (mapping.empty() ? "" : ",") + key + "=" + key;
  for (const std::string& sum : sums) mapping += "," + WeightField(sum) + "=" + WeightField(sum);
  work.Close();
  work.Open();
  PumpMappedRows(work, source, mapping);
}

}  // namespace

void TDistributionSumOperController::Execute(IParamValues* params) {
  CheckRequiredParams(kDistributionOperationName, params, {"МенеджерТаблицы", "СписокОпераций", "Таблица"});
  ComPtr<ITruncBalanceManItf> manager = ManagerOf(kDistributionOperationName, params, "МенеджерТаблицы");
  ComPtr<ILayer> list = RequiredLayerParam(kDistributionOperationName, params, "СписокОпераций");
  ComPtr<ILayer> basis = RequiredLayerParam(kDistributionOperationName, params, "Таблица");
  const std::vector<std::string> keys = MappingNameList(manager->GetMappingKeys());
  const std::vector<std::string> sums = MappingNameList(manager->GetMappingParams());
  ComPtr<ILayer> data = OperationData(*list);

  TStaticSet work;
  work.AssignFields(*data->GetData());
  // Weight columns exist only for the sums of the manager's mapping, so weighting by year relies
  // on that mapping containing all the names in kYearSums.
  for (const std::string& sum : sums) work.AddField(WeightField(sum), FieldType::Float);
  // Read-only marks may come along with the copied field definitions and would block writing the
  // sums and weights.
  for (int i = 0; i < work.FieldCount(); ++i) work.Fields(i).SetReadOnly(false);
  work.Open();
  work.PumpData(*data->GetData(), UpdateStatus::Unmodified);

  // The properties are read in full before any distribution starts, so a missing one stops the
  // operation with its data unchanged.
  const TDistribution d = ReadProperties(*OperationProperties(*list)->GetData());
  if (d.algorithm == 0) {
    for (int year = 0; year < 3; ++year) TFieldSumDistributor::DistributeEqually(work, kYearSums[year], d.amounts[year]);
  } else if (d.algorithm == 1) {
    ComputeWeights(work, *basis->GetData(), keys, sums, d.baseFormat);
    for (int year = 0; year < 3; ++year) {
      // Each year has its own weight column, so the index is set anew before each distribution.
      work.SetIndexFieldNames("-" + WeightField(kYearSums[year]));
      const bool spread = TFieldSumDistributor::DistributeByWeight(work, kYearSums[year], d.amounts[year], WeightField(kYearSums[year]));
      // Silently leaving a non-zero amount undistributed would look like success.
      if (!spread && !work.IsEmpty() && !IsZeroMoney(RoundMoney(d.amounts[year]))) throw EBaseException(kName, kNoWeightsMessage);
    }
  } else {
    throw EBaseException(kName, "не известный алгоритм распределения, Наименование алгоритма:" + d.algorithmName);
  }
  // Only keys and sums are named here, so the weight columns stay behind in the work copy.
  WriteOperationRows(*data, work, keys, sums, [](TStaticSet& rows, const std::string& sum) { return rows.FieldByName(sum).Value(); });
}

}  // namespace mv
