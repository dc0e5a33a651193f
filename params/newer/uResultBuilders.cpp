/*
 * Turns parameters into collections of named variables that restrict a layer.
 * TResultBuilder::Execute is the shared frame: it resolves the parameter, hands a fresh collection
 * to the virtual Build and publishes it only when Build returns true. Some kinds read the
 * parameter's value, check state or children directly, while others call GetResult on the children
 * and merge or nest what comes back. An exception in Build therefore publishes nothing, even if
 * entries were already set.
 */
#include "params/newer/uResultBuilders.h"

#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Serves both as the child's name and as the key its result must hold.
constexpr const char* kVersionOffName = "$Version.ВыбратьБезОграничений";


// The children in the order their map yields them.
std::vector<ComPtr<IParamDescription>> Children(IParamDescription& param) {
  std::vector<ComPtr<IParamDescription>> children;
  ComPtr<IStringKeyMap> map = param.GetChildrenMap();
  if (!map) return children;
  ComPtr<IIterator> values = map->Values();
  while (values->HasNext())
    if (auto child = QueryAs<IParamDescription>(values->Next())) children.push_back(child);
  return children;
}

ComPtr<IParamDescription> Child(IParamDescription& param, const std::string& name) {
  ComPtr<IStringKeyMap> map = param.GetChildrenMap();
  return map ? QueryAs<IParamDescription>(map->Get(name)) : nullptr;
}

void CopyChildrenResults(IParamDescription& param, IVariables& target) {
  for (const auto& child : Children(param)) CopyVariables(child->GetResult().Get(), &target);
}

}  // namespace

void TResultBuilder::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр"});
  ComPtr<IParamDescription> param = ParamArgument(params, "Параметр", ClassName());
  ComPtr<IVariables> result = CoVariables::Create();
  // An empty collection is still written when Build returns true; false, which the date range
  // gives for an empty value, writes nothing.
  if (Build(*param, *result, *params)) params->Set_Value("Результат", ComPtr<IUnknown>(result));
}

bool TGetResultParamStringController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  const std::string text = ValueText(param.GetValue());
  if (text.empty()) return true;
  const std::string name = param.GetName();
  result.Set(name, text);
  // A value "5,7" writes "in" whatever the operation child holds, while "5" takes the child's
  // value; without that child no operation entry is written.
  if (auto operation = Child(param, name + kOperationSuffix))
    result.Set(name + kOperationSuffix, text.find(',') != std::string::npos ? Variant("in") : operation->GetValue());
  return true;
}

bool TGetResultParamEnumController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  std::vector<std::string> items;
  // Ticked children with values 3 and 7 give "3,7"; the operation is "in" even when a single child
  // is ticked.
  for (const auto& child : Children(param))
    if (child->GetCheckState() > 0) items.push_back(ValueText(child->GetValue()));
  if (items.empty()) return true;
  result.Set(param.GetName(), CommaText(items));
  result.Set(param.GetName() + kOperationSuffix, "in");
  return true;
}

bool TGetResultParamCheckController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  result.Set(param.GetName(), int32_t{param.GetCheckState() > 0 ? 1 : 0});
  return true;
}

bool TGetResultParamDateRangeController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  const Variant value = param.GetValue();
  if (ValueText(value).empty()) return false;
  const std::string name = param.GetName();
  ComPtr<IParamDescription> operation = Child(param, name + kOperationSuffix);
  // Its initialisation always gives the parameter its operation child.
  if (!operation)
    throw EIllegalArgumentException(ClassName(), "У параметра " + name + " нет вложенного параметра операции",
                                    "Execute");
  // Set first as a single date and replaced below for "between"; if the second date is missing,
  // the exception discards this entry along with the collection.
  result.Set(name, value);
  result.Set(operation->GetName(), operation->GetValue());
  if (ValueText(operation->GetValue()) != "between") return true;
  ComPtr<IParamDescription> dateTo = Child(param, name + ".dateTo");
  const std::string second = dateTo ? ValueText(dateTo->GetValue()) : std::string();
  if (Trim(second).empty())
    throw EBaseException(ClassName(), "Не задана вторая дата в ограничении по параметру " + name, "Execute");
  result.Set(name, ValueText(value) + "," + second);
  return true;
}

bool TGetResultParamDateTypeUnivController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  // A child that is set goes in under its own name, not the parameter's, and a missing one is
  // skipped.
  for (const char* name : {"Даты", "НачальнаяДата", "КонечнаяДата"})
    if (auto child = Child(param, name); child && !child->GetValue().IsNullOrEmpty())
      result.Set(child->GetName(), child->GetValue());
  return true;
}

bool TGetResultParamStateController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  std::string text;
  for (const auto& child : Children(param))
    if (child->GetCheckState() != 0) text += ValueText(child->GetValue()) + ",";
  // Removes the last separator: ticked values 1 and 4 build "1,4," and leave "1,4". The second
  // test covers a single ticked child with an empty text, where nothing remains to write.
  if (!text.empty()) text.pop_back();
  if (!text.empty()) result.Set(param.GetName(), text);
  return true;
}

bool TGetResultParamLayerController::Build(IParamDescription& param, IVariables& result, IParamValues& call) {
  const Variant value = param.GetValue();
  const std::string text = ValueText(value);
  if (text.empty()) return true;
  // The flag drops only the parameter's own entry; the children's results below are copied either
  // way. An empty value has already returned, so its children are not copied.
  if (!call.Get_AsBoolean("НеВозрСобствЗначение")) {
    // A text typed over the line that is no layer of its list is refused, never passed on.
    int32_t id = 0;
    try {
      id = value.AsInt32();
    } catch (const EComError&) {
      throw EBaseException(ClassName(), "Не выбран слой в ограничении по параметру " + param.GetName() + ": \"" + text + "\"",
                           "Execute");
    }
    result.Set(param.GetName(), id);
  }
  CopyChildrenResults(param, result);
  return true;
}

bool TGetResultParamRefController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  if (ValueText(param.GetValue()).empty()) return true;
  // The children are gathered apart, so their names stay inside one entry under the parameter's
  // name instead of mixing with the other entries.
  ComPtr<IVariables> nested = CoVariables::Create();
  CopyChildrenResults(param, *nested);
  if (nested->Count() > 0) result.Set(param.GetName(), ComPtr<IUnknown>(nested));
  return true;
}

bool TGetResultFromChildsController::Build(IParamDescription& param, IVariables& result, IParamValues& call) {
  if (call.Get_AsBoolean("ВключаяСвоеЗначение"))
    result.Set(param.GetName(), param.GetValueType() == 5 ? Variant(param.GetCheckState()) : param.GetValue());
  CopyChildrenResults(param, result);
  return true;
}

bool TGetResultParamVersionController::Build(IParamDescription& param, IVariables& result, IParamValues&) {
  if (!param.GetValue().IsNullOrEmpty()) result.Set(param.GetName(), param.GetValue());
  if (auto child = Child(param, kVersionOffName)) {
    // The child's whole result is copied, but only if its own entry reads as 1; a value that
    // cannot be read as an integer falls back to 0.
    ComPtr<IVariables> off = child->GetResult();
    if (off && off->Has(kVersionOffName) && off->Get(kVersionOffName).AsInt32Or(0) == 1)
      CopyVariables(off.Get(), &result);
  }
  return true;
}

void TGetResultCPController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрыОграничений"});
  ComPtr<IConstraintParams> panel = PanelArgument(params, "ПараметрыОграничений", ClassName());
  params->Set_Value("Результат", ComPtr<IUnknown>(panel->GetResult()));
}

}  // namespace mv
