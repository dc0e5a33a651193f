/*
 * Builds the small table that sets income plus financing sources against expenses for each
 * planning year. One controller creates the empty layer and hands it out through its parameters;
 * the other refills a layer passed as the result by grouping three prepared bases into it, one
 * input and one year at a time. The remainder can only be computed once all those groupings are
 * in, because it needs the three amounts of a row together. Painting works from the remainder
 * alone and touches no dataset.
 */
#include "amendments/balancing/uGeneralBalance.h"

#include "amendments/balancing/uTruncBalanceMan.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uGridColumnItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCreateName = "TCreateDataSetForGeneralBalanceController";
constexpr const char* kCalcName = "TCalcGeneralBalanceController";
// The final column of each planning year in a prepared basis.
constexpr const char* kFinalColumns[] = {"СуммаEndAfter", "Сумма1EndAfter", "Сумма2EndAfter"};

// The literal exceeds the int32_t maximum, hence the cast. In the two colours below red sits in
// the low byte, so pure red is 0x0000FF.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);
constexpr int32_t kGreen = 0x008000;
constexpr int32_t kRed = 0x0000FF;

// A year for which an input had no final column can leave that amount null, and the remainder must
// still come out.
double AmountOf(TStaticSet& set, const char* name) {
  const TField& field = set.FieldByName(name);
  return field.IsNull() ? 0.0 : field.AsFloat();
}

// Fires the layer's end of changes however the filling ends.
class TLayerChanges {
 public:
  explicit TLayerChanges(ILayer& layer) : layer_(layer) { layer_.BeginUpdates(); }
  ~TLayerChanges() { layer_.EndUpdates(); }
  // A copy would call EndUpdates a second time for a single BeginUpdates.
  TLayerChanges(const TLayerChanges&) = delete;
  TLayerChanges& operator=(const TLayerChanges&) = delete;

 private:
  ILayer& layer_;
};

}  // namespace

void ComputeBalanceRemainders(TStaticSet& result) {
  TPositionGuard position(result, true);
  for (result.First(); !result.Eof(); result.Next()) {
    // With income 100, sources 20 and expenses 130 the remainder is -10, which PaintRemainderCell
    // shows in red; exactly 0 is green.
    const double remainder = AmountOf(result, "Доходы") + AmountOf(result, "Источники") - AmountOf(result, "Расходы");
    result.Edit();
    result.FieldByName("Остаток").SetAsFloat(remainder);
    result.Post();
  }
}

void PaintRemainderCell(double remainder, TCellColors& colors) {
  colors.background = kButtonFace;
  colors.fontStyle = 0;
  colors.font = remainder >= 0 ? kGreen : kRed;
}

void TCreateDataSetForGeneralBalanceController::Execute(IParamValues* params) {
  CheckRequiredParams(kCreateGeneralBalanceName, params, {"ИмяСлоя"});
  const std::string alias = params->Get_AsString("ИмяСлоя");
  ComPtr<ILayer> layer = RequiredLayersManager(kCreateName)->CreateLayerWithConditions(Variant(alias));
  if (!layer) throw EBaseException(kCreateName, "Не могу создать слой: Алиас =" + alias, "Perform");
  layer->OpenEmpty();
  TStaticSet& data = *layer->GetData();
  data.SetOptions(data.Options() & ~SetOptions::CachedUpdates);
  params->Set_AsItf("ОбщиеОстатки", ComPtr<IUnknown>(layer));
}

void TCalcGeneralBalanceController::Execute(IParamValues* params) {
  CheckRequiredParams(kCalcGeneralBalanceName, params, {"Доходы", "Расходы", "Источники", "Результат"});
  ComPtr<ILayer> incomes = RequiredLayerParam(kCalcName, params, "Доходы");
  ComPtr<ILayer> sources = RequiredLayerParam(kCalcName, params, "Источники");
  ComPtr<ILayer> expenses = RequiredLayerParam(kCalcName, params, "Расходы");
  ComPtr<ILayer> resultLayer = RequiredLayerParam(kCalcName, params, "Результат");
  // Read before the result is closed, so a bad year property leaves the old result in place.
  const std::array<int64_t, 3> years = GetPlanningYearNumbers(*expenses, kCalcName);

  TStaticSet& result = *resultLayer->GetData();
  result.Close();
  result.Open();
  {
    TLayerChanges changes(*expenses);
    const std::pair<ILayer*, const char*> parts[] = {
        {incomes.Get(), "Доходы"}, {sources.Get(), "Источники"}, {expenses.Get(), "Расходы"}};
    for (const auto& [layer, part] : parts) {
      TStaticSet& rows = *layer->GetData();
      for (size_t i = 0; i < years.size(); ++i) {
        if (!rows.FindField(kFinalColumns[i])) continue;
        // For 2025 and the first input this gives "Год=2025;Доходы=Sum(СуммаEndAfter)". Since
        // "Год" is the key, the sums of the other two inputs for 2025 land in the same row.
        const std::string items = "Год=" + std::to_string(years[i]) + ";" + part + "=Sum(" + kFinalColumns[i] + ")";
        result.GroupData(&rows, "default=false;keys=Год;" + items);
      }
    }
    // Still inside the block, so the layer's end of changes fires only after the remainders are
    // filled in.
    ComputeBalanceRemainders(result);
  }
  params->Set_AsItf("Результат", ComPtr<IUnknown>(resultLayer));
}

}  // namespace mv
