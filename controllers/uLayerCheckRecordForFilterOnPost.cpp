/*
 * Tests the current record by calculating the layer's inner filter as an expression, after setting
 * aside the cases where there is nothing to test.
 */
#include "controllers/uLayerCheckRecordForFilterOnPost.h"

#include "controllers/uLayerExpressionCalculator.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

bool NothingToCheck(ILayer& layer) {
  if (layer.GetInnerFilter().empty()) return true;
  TStaticSet* data = layer.GetData();
  // A first record still being inserted is checked even though the dataset counts as empty.
  return !data || (data->IsEmpty() && data->State() != DataSetState::Insert);
}

}  // namespace

void TLayerCheckRecordForFilterOnPost::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer || NothingToCheck(*layer)) {
    params->Set_Value("Результат", Variant(true));
    return;
  }
  const Variant value = MakeCom<TLayerExpressionCalculator>(layer)->Calculate(layer->GetInnerFilter());
  // Text fails even when it reads "1", and null fails before any conversion to a number.
  if (!value.IsString() && !value.IsNull() && value.AsDouble() == 1) return;
  if (params->HasValue("СообщениеОбОшибке")) throw EBaseException({}, params->Get_AsString("СообщениеОбОшибке"));
  params->Set_Value("Результат", Variant(false));
}

}  // namespace mv
