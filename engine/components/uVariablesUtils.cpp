/*
 * Presents a variables collection as a parameter collection and passes parameters between two
 * collections by an event. CreateContextForLayer hands a new, empty collection to PassLayerParams
 * as the target; PassLayerParams copies nothing itself and leaves that to the event's listeners,
 * which can use CopyAssignParam for single names.
 */
#include "engine/components/uVariablesUtils.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

namespace {
constexpr int32_t kNewLayerContext = 1;
}

TVariablesObject::TVariablesObject() : variables_(CoVariables::Create()) {}

TVariablesObject::TVariablesObject(ComPtr<IVariables> variables)
    : variables_(variables ? std::move(variables) : CoVariables::Create()) {}

std::vector<std::string> TVariablesObject::Names() {
  std::vector<std::string> names;
  const int32_t count = variables_->Count();
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) names.push_back(variables_->NameAt(i));
  return names;
}

ComPtr<IVariables> CreateContextForLayer(IObject* layer, IVariables* layerContext, IConnectionPoints* eventTarget) {
  ComPtr<IVariables> context = CoVariables::Create();
  PassLayerParams(layer, layerContext, context.Get(), kNewLayerContext, eventTarget);
  return context;
}

void PassLayerParams(IObject* layer, IVariables* source, IVariables* target, int32_t variant,
                     IConnectionPoints* eventTarget, IParamValues* params) {
  auto event = CreateObjectAs<IAssignParamsEvent>("System.AssignParamsEvent");
  if (!event)
    throw EBaseException("uVariablesUtils", "CreateContextForLayer: Не могу получить объект IAssignParamsEvent",
                         "CreateContextForLayer");
  event->SetObject(ComPtr<IObject>(layer));
  event->SetSourceParams(ComPtr<IVariables>(source));
  event->SetTargetParams(ComPtr<IVariables>(target));
  event->SetAssignVariant(variant);
  ComPtr<IParamValues> fired(params);
  // A set given by the caller is used directly, so the event object stays in it after the call.
  if (!fired) fired = MakeCom<TParamValues>();
  fired->Set_AsItf("ОписаниеПередачи", event);
  eventTarget->FireEvent("ПередачаПараметров", fired.Get());
}

void CopyAssignParam(IAssignParamsEvent* event, const std::string& name) {
  ComPtr<IVariables> source = event->GetSourceParams();
  // A name the source lacks leaves the target's value as it was; nothing is erased.
  if (source && source->Has(name)) event->GetTargetParams()->Set(name, source->Get(name));
}

}  // namespace mv
