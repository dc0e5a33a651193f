/*
 * Changes what a layer shows or calculates through three independent controllers. The first
 * gathers the customizer's expression handlers and runs them over each record buffer. The second
 * copies a condition's text into the dataset's filter. The third inspects the header layer's
 * description and empties a value in the detail layer's context. They share no state, and each
 * takes its layer from the call's parameters.
 */
#include "controllers/uLayerDataSetters.h"

#include "controllers/uControllerParams.h"
#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

// The expression handlers among the customizer's handlers (those of linked fields, then those
// of calculated fields), in their order.
std::vector<TExpressionListLinkedInfo*> ExpressionHandlers(ILayerCustomizer& customizer) {
  // The pointers do not own the handlers, so the list must be used before the customizer's
  // handlers are made again.
  std::vector<TExpressionListLinkedInfo*> handlers;
  for (ComPtr<IStringKeyMap> list : {customizer.LinkedFieldsList(), customizer.GetCalcFieldsList()}) {
    ComPtr<IIterator> items = list->Values();
    // Handlers of other kinds fail the cast and are left out, so only expression fields are
    // recalculated.
    while (items->HasNext())
      if (auto* handler = dynamic_cast<TExpressionListLinkedInfo*>(items->Next().Get())) handlers.push_back(handler);
  }
  return handlers;
}

}  // namespace

void TLayerRecalcFieldsController::Execute(IParamValues* params) {
  const Variant value = params ? params->Get_Value("Слой") : Variant();
  // A value that is not an interface becomes a null layer, so a missing, wrong or dataless layer
  // ends in the same error below.
  ComPtr<ILayer> layer = value.Type() == VarType::Unknown ? value.AsInterface<ILayer>() : nullptr;
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data) throw EComError(E_FAIL, "TLayerRecalcFieldsController.Perform: в Layer.Data требуется TStaticSet");
  ComPtr<ILayerCustomizer> customizer = layer->GetCustomizer();
  // Rebuilding the data's fields would close the set and drop its rows, unsaved ones among them:
  // the calculated fields' handlers are made again from the description instead.
  if (params->HasValue("ПересоздатьВычПоля") && params->Get_Value("ПересоздатьВычПоля").AsBoolOr(false))
    customizer->CreateCalcFields();
  // Collected only after the possible remake above, otherwise the list could point at handlers
  // that were replaced.
  const std::vector<TExpressionListLinkedInfo*> handlers = ExpressionHandlers(*customizer);
  if (handlers.empty()) return;
  // Goes record by record, with linked fields' handlers before calculated ones, so a calculated
  // field can use linked values already refreshed in the same record. Working on buffers leaves
  // the current record where it is.
  for (RecBuf record : data->RecordBuffers())
    for (TExpressionListLinkedInfo* handler : handlers) handler->CalculateRecord(*data, record);
  // Done once after all records rather than after each.
  data->Synchronize();
}

void TSetLayerFilterByCondition::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TSetLayerFilterByCondition", params);
  CheckRequiredParams("TSetLayerFilterByCondition", params, {"ПараметрыОграничений"});
  auto restrictions = params->Get_Value("ПараметрыОграничений").AsInterface<IVariables>();
  if (!restrictions || !restrictions->Has("Condition")) return;
  const Variant held = restrictions->Get("Condition");
  // A "Condition" value that is not an interface is treated like a missing one.
  auto condition = held.Type() == VarType::Unknown ? held.AsInterface<IDocCondition>() : nullptr;
  if (!condition) return;
  const std::string text = condition->Text();
  // Leaves an existing filter in force instead of wiping it with empty text.
  if (text.empty()) return;
  TStaticSet& data = *layer->GetData();
  data.SetFilter(text);
  data.SetFiltered(true);
}

void TLayerFixedLineLockCalcController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = RequiredLayerParam("TLayerFixedLineLockCalcController", params);
  ComPtr<ILayer> header = layer->GetCaption();
  // A layer without a header is not a detail, so there is nothing to lock.
  if (!header) return;
  // Locate moves to the field it finds, so the search runs on a clone and the header's own
  // description keeps its position.
  ComPtr<ILayerFieldsDescription> fields = header->GetDescription()->Fields()->CloneFields();
  // The aggregation type is read from the field just located, so the order of the two tests
  // matters.
  if (fields->Locate("ClsName", Variant(layer->GetDescription()->Get_Alias())) && fields->Get_AggregationType() == 2)
    layer->GetContextParams()->Set("СписокПолейДляВыборки", Variant(std::string()));
}

}  // namespace mv
