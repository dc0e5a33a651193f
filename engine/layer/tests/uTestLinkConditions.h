#pragma once
// The part of the field conditions that detail restrictions rely on, for layer tests: the context
// values "$Layer.<field>" with the operation "=" (or none) or "null" restrict the field;
// "$Layer.LayerRef" restricts only the layers of the shared layer-data table. And the prototypes
// of a document's layers made ready to save and to restrict their rows with these conditions.
// And the outcome of a commit as a text.

#include <initializer_list>
#include <string>

#include "engine/components/uConditionDelegate.h"
#include "engine/dataaccess/uLayerUpdateQueryBuilders.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"

namespace mv::testing {

class TLinkConditions : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto event = params->Get_Value("ОписаниеОграничений").AsInterface<IConditionEvent>();
    auto context = event ? QueryAs<IVariables>(event->GetContext().Get()) : ComPtr<IVariables>();
    if (!context) return;
    ComPtr<IConditionConstructor> constructor = GetConditionConstructor();
    ComPtr<IDocCondition> result;
    for (int32_t i = 0; i < context->Count(); ++i) {
      const std::string name = context->NameAt(i);
      if (!StartsText("$Layer.", name) || name.find(".Ограничение") != std::string::npos) continue;
      const std::string field = name.substr(7);
      auto sender = event->GetSender().As<ILayer>();
      if (field == "LayerRef" && !(sender && sender->IsLayerDataClass())) continue;
      const std::string operation = context->Get(name + ".Ограничение").AsString();
      auto operand = constructor->CreateFieldOperand(field);
      ComPtr<IDocCondition> condition =
          operation == "null" ? constructor->CreateCondition(coIsNull, {Variant(operand)})
                              : constructor->CreateCondition(coEqual, {Variant(operand), context->ValueAt(i)});
      result = result ? constructor->CreateCondition(coAnd, {Variant(result), Variant(condition)}) : condition;
    }
    if (result) params->Set_Value("Результат", Variant(result));
  }
};

// Connects TLinkConditions to the prototypes of the layers, so that the layers made from them
// read only their own rows and follow their headers.
inline void RestrictByLinks(ILayersManager& manager, std::initializer_list<const char*> aliases) {
  for (const char* alias : aliases)
    manager.GetPrototype(Variant(alias))->ConnectController("ПолучениеОграниченийДляСлоя", MakeCom<TLinkConditions>());
}

// Connects the statement builders of insert, update and delete and TLinkConditions to the
// prototypes of the layers, so that the layers made from them save and follow their headers.
inline void PrepareDocumentLayers(ILayersManager& manager, std::initializer_list<const char*> aliases) {
  for (const char* alias : aliases) {
    ComPtr<ILayer> prototype = manager.GetPrototype(Variant(alias));
    prototype->ConnectController("ФормированиеЗапросовНаВставку", MakeCom<TCreateInsertQueryForLayer>());
    prototype->ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateModifyQueryForLayer>());
    prototype->ConnectController("ФормированиеЗапросовНаУдаление", MakeCom<TCreateDeleteQueryForLayer>());
  }
  RestrictByLinks(manager, aliases);
}

// The message of the layer's failed commit; empty when it succeeded.
inline std::string CommitError(ILayer& layer) {
  try {
    layer.CommitUpdates(false);
  } catch (const EBaseException& e) {
    return e.what();
  }
  return {};
}

}  // namespace mv::testing
