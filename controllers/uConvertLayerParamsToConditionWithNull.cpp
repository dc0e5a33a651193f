/*
 * Moves field values out of a layer's parameters and into a single condition object stored among
 * the same parameters. Each accepted variable is converted by its field's type and mask, compared
 * for equality, widened to accept NULL and joined to the conditions built so far. The result is
 * written once, after the walk.
 */
#include "controllers/uConvertLayerParamsToConditionWithNull.h"

#include "controllers/uLayerFieldsConditionController.h"
#include "controllers/uLayerHelpers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr std::string_view kLayerPrefix = "$Layer.";
constexpr std::string_view kCondition = "Condition";

// Only left may be empty, which lets the first condition start the chain; right must be set.
ComPtr<IDocCondition> AndOf(const ComPtr<IDocCondition>& left, const ComPtr<IDocCondition>& right) {
  if (!left) return right;
  return ConditionConstructor()->CreateCondition(coAnd, {Variant(left), Variant(right)});
}

}  // namespace

void TConvertLayerParamsToConditionWithNull::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ПараметрыСлоя"});
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой").Get());
  auto layerParams = QueryAs<IVariables>(params->Get_AsItf("ПараметрыСлоя").Get());
  if (!layer || !layerParams) return;
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  // The walk goes over a copy: the variables used leave the parameters on the way.
  ComPtr<IVariables> copy = CoVariables::Create();
  copy->Assign(layerParams.Get());
  ComPtr<IDocCondition> built;
  for (int32_t i = 0; i < copy->Count(); ++i) {
    const std::string name = copy->NameAt(i);
    // The length test keeps substr within the name: "$Layer" alone has 6 characters, and cutting
    // it at 7 would throw. It also drops a bare "$Layer." with no field after it.
    if (!name.starts_with("$Layer") || name.size() <= kLayerPrefix.size()) continue;
    const std::string field = name.substr(kLayerPrefix.size());
    // Find must come before the next line: Get_FieldType and Get_Mask take no name and so rely on
    // the field it has just located.
    if (field.find(".Ограничение") != std::string::npos || !fields->Find(field)) continue;
    const Variant value = ConditionValueOfField(fields->Get_FieldType(), fields->Get_Mask(), copy->ValueAt(i));
    auto constructor = ConditionConstructor();
    ComPtr<IDocCondition> equal =
        constructor->CreateCondition(coEqual, {Variant(constructor->CreateFieldOperand(field)), value});
    built = AndOf(built, ConditionOrNull(equal.Get(), field));
    layerParams->Remove(name);
  }
  if (!built) return;
  const Variant existing = layerParams->Get(kCondition);
  // A value that is no interface counts as no condition and is replaced by the built one.
  auto condition = existing.IsUnknown() ? existing.AsInterface<IDocCondition>() : nullptr;
  layerParams->Set(kCondition, Variant(AndOf(condition, built)));
}

}  // namespace mv
