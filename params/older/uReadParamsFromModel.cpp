/*
 * Collects what a panel's parameters currently restrict into a fresh variables collection and
 * stores it in the calling collection. Execute walks the model's list, GivesRestriction decides
 * whether a parameter counts, and WriteRestriction adds one or two entries for it. With no
 * matching parameter the answer is an empty collection, not a missing one.
 */
#include "params/older/uReadParamsFromModel.h"

#include "params/newer/uConstraintParamsItf.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

bool IsClassifier(int32_t valueType) { return valueType == 6 || valueType == 22; }

// Whether the parameter gives restrictions: a value that is not Null and not an empty text, and
// enabled. Each test asks the value anew.
bool GivesRestriction(IParamBase& param) {
  if (param.GetValue().IsNullOrEmpty()) return false;
  if (param.GetValue().AsString().empty()) return false;
  return param.GetEnabled();
}

void WriteRestriction(IParamBase& param, IVariables& result) {
  const std::string name = param.GetName();
  const int32_t valueType = param.GetValueType();
  // The filter looked at the value even for a layer parameter, so a tag with an empty value never
  // gets here.
  result.Set(name, valueType == kLayerValueType ? Variant(param.GetTag()) : param.GetValue());
  const std::string code = param.GetConstraintType();
  // Type 6 with "between" writes the value alone, while type 6 with "=" writes the value and the
  // code.
  if (code.empty() || (IsClassifier(valueType) && code == "between")) return;
  result.Set(name + kOperationSuffix, Variant(code));
}

}  // namespace

void TReadParamsFromModelVules::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Модель"});
  ComPtr<IParamsConstraint> model = ParamsConstraintArgument(params, "Модель", ClassName());
  ComPtr<IVariables> result = CoVariables::Create();
  ComPtr<IList> list = model->GetParams();
  // The list is live and GetValue runs handlers, so the size is read on each pass.
  for (int32_t i = 0; list && i < list->Size(); ++i) {
    auto param = QueryAs<IParamBase>(list->Get(i).Get());
    if (param && GivesRestriction(*param)) WriteRestriction(*param, *result);
  }
  params->Set_AsItf("Параметры", ComPtr<IUnknown>(result));
}

}  // namespace mv
