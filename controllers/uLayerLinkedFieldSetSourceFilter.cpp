/*
 * Changes a handbook's filter from an event, provided that the handler passed in serves the field
 * named in the parameters; for other fields the call ends without effect.
 */
#include "controllers/uLayerLinkedFieldSetSourceFilter.h"

#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uHResult.h"
#include "platform/orvanta/uController.h"

namespace mv {

void TLayerLinkedFieldSetSourceFilter::Execute(IParamValues* params) {
  constexpr std::string_view kHandler = "ОбработчикСправочника";
  CheckRequiredParams(ClassName(), params, {kHandler, "ИмяПоля", "Фильтр"});
  ComPtr<IUnknown> object = params->Get_AsItf(kHandler);
  auto handler = QueryAs<ILinkedFieldHandler>(object.Get());
  if (!handler) throw EComError(E_NOINTERFACE, HResultText(E_NOINTERFACE));
  if (!SameText(handler->GetMainFieldName(), params->Get_AsString("ИмяПоля"))) return;
  // A second interface of the same object is asked for: a handler that is no handbook over a layer
  // lacks it and is passed over silently.
  if (auto handbook = QueryAs<ILayerHandbookLookup>(object.Get()))
    handbook->SetHandbookFilter(params->Get_AsString("Фильтр"));
}

}  // namespace mv
