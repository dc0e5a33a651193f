/*
 * Carries the choice of rows made in one basis over to the next. With rows selected in the grid,
 * SelectedKeys copies their key fields and the next basis gets a filter built on them; with none
 * selected, the filter of the current basis, if it has one, is passed on. "УдалитьФильтр" instead
 * clears the filter of the current basis.
 */
#include "amendments/balancing/qt/uBasisRowsFilter.h"

#include "amendments/balancing/uBalancingRules.h"
#include "controllers/uControllerParams.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/layer/adapters/uViewControllers.h"

namespace mv {

namespace {

// Switches the dataset's filtering off for a scope.
class TFilteringOff {
 public:
  // Remembers whether filtering was on, so a dataset that had it off is left that way.
  explicit TFilteringOff(TStaticSet& set) : set_(set), was_(set.Filtered()) { if (was_) set_.SetFiltered(false); }
  ~TFilteringOff() {
    if (was_) set_.SetFiltered(true);
  }
  TFilteringOff(const TFilteringOff&) = delete;
  TFilteringOff& operator=(const TFilteringOff&) = delete;

 private:
  TStaticSet& set_;
  bool was_;
};

// Splits at ';' and keeps empty parts: "A;B" gives A and B, while "A;" gives A and an empty name.
// An empty string gives no names.
std::vector<std::string> SplitNames(const std::string& joined) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= joined.size() && !joined.empty()) {
    const size_t end = joined.find(';', start);
    names.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

// The key fields of the grid's selected rows.
std::unique_ptr<TStaticSet> SelectedKeys(TCoolGrid& grid, TStaticSet& basis, const std::vector<std::string>& names) {
  auto keys = std::make_unique<TStaticSet>();
  for (const std::string& name : names) {
    // The key set takes each field's type and size from the basis, so the values copied below fit
    // their fields.
    const TField& field = basis.FieldByName(name);
    keys->AddField(name, field.DataType(), field.Size());
  }
  keys->Open();
  grid.ForSelection(false, [&](TStaticSet& rows) {
    keys->Append();
    for (const std::string& name : names) keys->FieldByName(name).SetValue(rows.FieldByName(name).Value());
    keys->Post();
  });
  return keys;
}

}  // namespace

void TGetFilterRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(kGetRowsFilterName, params, {"Грид", "МаппингКлючи", "СледующийБазис"});
  TCoolGrid& grid = *ControlOfView<TCoolGrid>(params, "Грид", "TCoolGrid");
  ComPtr<ILayer> next = RequiredLayerParam(kGetRowsFilterName, params, "СледующийБазис");
  TStaticSet& nextData = *next->GetData();
  TStaticSet* current = grid.GetActiveDataSet();
  // Lasts until Execute returns by whichever path, so the new filter is set while filtering is
  // off; the destructor turns it on again if it was on before.
  TFilteringOff filteringOff(nextData);
  if (params->HasValue("УдалитьФильтр") && params->Get_Value("УдалитьФильтр").AsBoolOr(false)) {
    if (current) HoldRowsFilter(*current, nullptr);
    return;
  }
  const std::string mapping = params->Get_AsString("МаппингКлючи");
  if (current && grid.HasSelection()) {
    std::unique_ptr<TStaticSet> keys = SelectedKeys(grid, *current, SplitNames(MappingNames(mapping, ";")));
    HoldRowsFilter(nextData, MakeCom<TFilterRecordQueryEx>(mapping, *keys).Get());
  } else if (current && RowsFilterOf(*current)) {
    HoldRowsFilter(nextData, RowsFilterOf(*current));
  }
}

}  // namespace mv
