#pragma once
// TVariablesObject shows a variables collection (IVariables: the context of layers, the host
// and scripts) as a parameter collection (IParamValues: what controllers and events take), so
// code written for parameters reads and writes a context directly. The collection is held by
// reference: changes through either side are changes of the one collection.
//
// Beside it: building a new layer's context through the parameter-passing event, and copying
// one parameter between the two collections of such an event.

#include <string>
#include <string_view>
#include <vector>

#include "engine/components/uAssignParamsDelegate.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

class TVariablesObject : public ComImplements<TAbstractParamValues> {
 public:
  // Over a new, empty collection.
  TVariablesObject();
  // Over `variables`, or a new collection when it is empty.
  explicit TVariablesObject(ComPtr<IVariables> variables);

  ComPtr<IVariables> Variables() const { return variables_; }

  Variant Get_Value(std::string_view name) override { return variables_->Get(name); }
  void Set_Value(std::string_view name, const Variant& value) override { variables_->Set(name, value); }
  bool HasValue(std::string_view name) override { return variables_->Has(name); }
  void RemoveValue(std::string_view name) override { variables_->Remove(name); }
  std::vector<std::string> Names() override;
  void Clear() override { variables_->Clear(); }
  int32_t GetCount() override { return variables_->Count(); }

 private:
  ComPtr<IVariables> variables_;
};

// A new context for a layer: the parameter-passing event "ПередачаПараметров" is fired on the
// layer's event target with "ОписаниеПередачи" = an assign-params event (object the layer,
// source its context, target the new collection, assignment variant 1); its listeners fill the
// new collection. Raises when the object factory makes no assign-params event.
ComPtr<IVariables> CreateContextForLayer(IObject* layer, IVariables* layerContext, IConnectionPoints* eventTarget);
// Fires "ПередачаПараметров" on the event target with an assign-params event (object, source,
// target, assignment variant); its listeners copy values from the source into the target.
// `params` (may be nil) are further event parameters, fired with the event in them.
void PassLayerParams(IObject* layer, IVariables* source, IVariables* target, int32_t variant,
                     IConnectionPoints* eventTarget, IParamValues* params = nullptr);

// Copies `name` from the event's source collection to its target collection, when the source has it.
void CopyAssignParam(IAssignParamsEvent* event, const std::string& name);

}  // namespace mv
