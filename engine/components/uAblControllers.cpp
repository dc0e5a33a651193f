/*
 * Carries a controller call from engine parameters to a registry macro and back. A script
 * controller settles its branch, macro name and output names when it is built; each run copies the
 * parameters into COM variables, executes the macro and writes the declared outputs back. The
 * delegate builds such controllers for the macros of one branch and runs its listeners in turn,
 * giving each a clone and merging the outputs into the event's parameters.
 */
#include "engine/components/uAblControllers.h"

#include <algorithm>

#include "engine/components/uComValueConversion.h"
#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

constexpr const char* kControllersBranch = "%root%\\Объекты\\Контроллеры\\";
constexpr const char* kControllerVariable = "$Controller";

// Takes off one backslash at most; an empty path is returned as it is, since back() needs at least
// one character.
std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Parameter names never hold commas or blanks, so the items are the trimmed texts between commas.
std::vector<std::string> ParseNames(const std::string& commaText) {
  std::vector<std::string> names;
  for (const auto& item : SplitText(commaText, ','))
    if (std::string name = Trim(item); !name.empty()) names.push_back(std::move(name));
  return names;
}

// A definition without a parameter list gives no outputs, and entries that are not parameter
// definitions are passed over.
std::vector<std::string> OutputNamesOf(IControllerDef& definition) {
  std::vector<std::string> names;
  ComPtr<IList> params = definition.Get_Params();
  for (int32_t i = 0; params && i < params->Size(); ++i) {
    auto param = QueryAs<IControllerParamDef>(params->Get(i));
    if (param && param->Get_Direction() != pdIn) names.push_back(param->Get_Name());
  }
  return names;
}

// Sets `value`, as the engine reads it, under `name` as a new value: a collection the script
// assigned replaces the one the caller passed, which stays as it was.
void SetFromComSide(IParamValues& params, const std::string& name, const Variant& value) {
  params.Set_Value(name, ComToNativeVariant(value));
}

void CheckCallParams(const TBaseObject& controller, IParamValues* params, const char* method) {
  if (!params)
    throw EIllegalArgumentException(controller.ClassName(), "Не передана коллекция параметров вызова скрипта", method);
}

}  // namespace

ComPtr<IControllerDelegate> TEventedController::CreateDelegateForEvent(const std::string& eventName) {
  return MakeCom<TDirectControllerDelegate>(eventName, 1);
}

TABLController::TABLController(const std::string& branch, const std::string& outputParamNames,
                               const std::string& macroName)
    : branch_(WithoutTrailingBackslash(branch)),
      macroName_(macroName),
      outputParamNames_(ParseNames(outputParamNames)) {}

TABLController::TABLController(IControllerDef* definition) {
  if (!definition) throw EIllegalArgumentException(ClassName(), "Не задано описание контроллера", "Create");
  std::string path = definition->Get_Name();
  std::replace(path.begin(), path.end(), '.', '\\');
  const size_t last = path.rfind('\\');
  macroName_ = last == std::string::npos ? path : path.substr(last + 1);
  // The definition "A.B.X" is "A\B\X" by now, which gives the macro "X" and the tail "A\B". A
  // plain "X" has no tail, so the trim removes the backslash that ends the constant.
  branch_ = WithoutTrailingBackslash(kControllersBranch + (last == std::string::npos ? "" : path.substr(0, last)));
  outputParamNames_ = OutputNamesOf(*definition);
  debug_ = definition->Get_Debug() != 0;
}

void TABLController::SetOutputParamNames(const std::string& commaText) { outputParamNames_ = ParseNames(commaText); }

void TABLController::Execute(IParamValues* params) {
  // Tested before the parameters, so on that server even a missing collection raises nothing.
  if (IsRemoteWorkplaceServer()) return;
  CheckCallParams(*this, params, "Execute");
  ComPtr<IVariables> variables = ParamValuesToVariables(params);
  // Goes into the script's variables alone; the caller's collection receives it only if it is
  // declared as an output.
  variables->Set(kControllerVariable, Variant(ComPtr<IController>(this)));
  ExecABL(branch_, macroName_, {Variant(variables)}, debug_);
  for (const auto& name : outputParamNames_)
    if (variables->Has(name)) SetFromComSide(*params, name, variables->Get(name));
}

TABLControllerDelegate::TABLControllerDelegate(std::string eventName, const std::string& outputParamNames,
                                               const std::string& branch)
    : ComImplements(std::move(eventName), 1), outputParamNames_(ParseNames(outputParamNames)) {
  auto macros = MakeCom<TAblScriptIterator>(branch);
  while (macros->HasNext())
    AddListener(MakeCom<TABLController>(branch, outputParamNames, UnpackValue(macros->Next().Get()).AsString()), 0);
}

void TABLControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  CheckCallParams(*this, params, "Perform");
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) {
    ComPtr<IParamValues> copy = CloneParams(params);
    // With the output "n" at 1 and a first macro that sets it to 2, the copy gets 2, the loop
    // below puts 2 into the caller's parameters, and the next clone starts from 2. A name outside
    // the outputs stays behind in the copy.
    listener.controller->Execute(copy.Get());
    for (const auto& name : outputParamNames_)
      if (copy->HasValue(name)) SetFromComSide(*params, name, copy->Get_Value(name));
  }
}

}  // namespace mv
