/*
 * Creates constraint parameters on request and puts them into a panel. The adding controller asks
 * the given collection for the newer panel interface and takes one of two paths: a newer panel
 * gets a parameter object built here, while for anything else the kind is translated into a number
 * and the older controller does the adding. Arguments and answers travel in the one collection of
 * the call, so a value written on the way is there for whatever runs next. The state controller
 * reuses the description controller through a collection of its own. No controller here keeps
 * anything between calls.
 */
#include "params/newer/uAddParamControllers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/components/uControllerConnections.h"
#include "engine/fields/uCommonUtils.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamBaseAdapter.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uPickListControllers.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

namespace {

// The kinds an older panel knows by their own value-type code.
struct TOlderKind {
  const char* kind;
  int32_t code;
};
// A kind listed here takes its code from the table alone: AddToOlderPanel looks up no definition
// row for it, so handbook flag, value list and handler connections of a row play no part.
constexpr TOlderKind kOlderKinds[] = {
    {"Платформа.ПараметрыОграничений.Параметр.Целое", 1},  {"Платформа.ПараметрыОграничений.Параметр.Флаг", 7},
    {"Платформа.ПараметрыОграничений.Параметр.ПикЛист", 12}, {"Платформа.ПараметрыОграничений.Параметр.Слой", 15},
    {"Платформа.ПараметрыОграничений.Параметр.Перечисление", 8}, {"Платформа.ПараметрыОграничений.Параметр.Дата", 5},
};
// The older code of a row's "ТипЗначения" when no code above names the kind.
int32_t OlderCodeOfValueType(int32_t valueType) {
  // The two numberings differ, so a value must not be passed through: 4 becomes 5, 5 becomes 7,
  // and 0 or any unlisted value becomes 3.
  switch (valueType) {
    case 2: return 2;
    case 4: return 5;
    case 5: return 7;
    default: return 3;
  }
}

// An entry can be present and still hold null, so both are tested. A null "Родитель" thus sends
// the new parameter to the panel itself.
bool HasObject(IParamValues& params, const char* name) {
  return params.HasValue(name) && !params.Get_Value(name).IsNullOrEmpty();
}

void AddToOlderPanel(IParamValues& params, const std::string& kind) {
  // Stays null when the table names the kind or when the kind has no row; that null later ends the
  // function right after the older controller has run.
  ComPtr<IParamDescriptionDef> row;
  auto fixed = std::find_if(std::begin(kOlderKinds), std::end(kOlderKinds),
                            [&](const TOlderKind& entry) { return SameText(kind, entry.kind); });
  int32_t code = 3;
  if (fixed != std::end(kOlderKinds)) {
    code = fixed->code;
  } else if ((row = FindParamDescriptionDef(kind))) {
    code = OlderCodeOfValueType(row->GetValueType());
    // These entries must be written before the older controller runs, because it is handed this
    // same collection.
    if (row->GetIsHandbook()) params.Set_AsInteger("ЭтоСправочник", 1);
    if (row->GetIsList() && !params.HasValue("ПикЛист")) params.Set_AsString("ПикЛист", row->GetValueList());
  }
  params.Set_AsInteger("ТипПараметра", code);
  CreateController(kOlderAddParamControllerName)->Execute(&params);
  if (!row) return;
  ComPtr<IList> connections = row->GetHandlerConnections();
  if (!connections || connections->Size() == 0) return;
  // The adapter can only be built at this point, since "Результат" is read after the controller
  // above has executed. The same adapter is passed as both ends of the connections.
  auto adapter = QueryAs<IObject>(TParamBaseAdapter::Create(params.Get_AsItf("Результат").Get()));
  ConnectControllers(adapter.Get(), adapter.Get(), connections.Get(), false);
}

// The sub-parameters of "СубТипы", attached to `param` at the positions of their index.
void AddSubParams(IParamDescription& param, IParamValues& params, const std::string& className) {
  CheckRequiredParams(className, &params, {"СубИмена", "СубПодпись"});
  const std::vector<std::string> kinds = ReadCommaList(params.Get_AsString("СубТипы"));
  const std::vector<std::string> names = ReadCommaList(params.Get_AsString("СубИмена"));
  const std::vector<std::string> captions = ReadCommaList(params.Get_AsString("СубПодпись"));
  // The three lists are matched by index, so their lengths are compared before the first child is
  // made: unequal lists attach no child at all.
  if (names.size() != captions.size() || names.size() != kinds.size())
    throw EBaseException(className, "Неправильное число значений в параметрах СубПодпись,СубТипы", "Execute");
  for (size_t i = 0; i < kinds.size(); ++i) {
    auto row = FindParamDescriptionDef(kinds[i]);
    // The index moves on past a kind without a row. With three kinds of which the second has no
    // row, the children get positions 0 and 2 and keep the names and captions at those indexes.
    if (!row) continue;
    auto child = TParamDescription::Create(row.Get(), nullptr);
    child->Initialize(nullptr);
    child->SetName(names[i]);
    child->SetCaption(captions[i]);
    child->SetLevel(param.GetLevel() + 1);
    child->SetPosition(static_cast<int32_t>(i));
    param.AttachChild(child.Get());
  }
}

void AddNewParam(IConstraintParams& panel, IParamDescriptionDef& row, IParamValues& params, const std::string& className) {
  auto param = TParamDescription::Create(&row, nullptr);
  param->SetName(params.Get_AsString("Имя"));
  param->Initialize(nullptr);
  param->SetCaption(params.Get_AsString("Подпись"));
  if (params.HasValue("Значение")) param->SetValue(params.Get_Value("Значение"));
  // The level has to be set before AddSubParams is called, because the children take theirs from
  // it: a parameter at level 2 gets children at level 3.
  if (params.HasValue("Уровень")) param->SetLevel(params.Get_Value("Уровень").AsInt32());
  if (params.HasValue("Позиция")) param->SetPosition(params.Get_Value("Позиция").AsInt32());
  if (params.HasValue("ПикЛист")) param->AddValueListItem(params.Get_AsString("ПикЛист"));
  if (HasObject(params, "Родитель"))
    ParamArgument(&params, "Родитель", className)->AttachChild(param.Get());
  else
    panel.AddParam(param.Get());
  // The answer is stored before the sub-parameters are made, so the caller has the parameter even
  // when their lists are refused.
  params.Set_AsItf("Результат", ComPtr<IUnknown>(QueryAs<IUnknown>(param)));
  if (params.HasValue("СубТипы")) AddSubParams(*param, params, className);
}

// "Значение" into what the panel holds under the name. A parameter takes it as its value: the
// panel's own store would put the bare value in the parameter's place and finalize it.
void WriteNamedValue(IConstraintParams& panel, const std::string& name, const Variant& value) {
  if (auto param = QueryAs<IParamDescription>(panel.GetPropValue(name).IfUnknown()))
    param->SetValue(value);
  else
    panel.SetPropValue(name, value);
}

// With an existing parameter and no overwrite, only "Значение" has an effect: caption, level,
// position and parent in the call are ignored and "Результат" is not written.
void AddToNewerPanel(IConstraintParams& panel, IParamValues& params, const std::string& className) {
  const std::string name = params.Get_AsString("Имя");
  bool exists = !panel.GetPropValue(name).IsNullOrEmpty();
  if (exists && OptionalBoolParam(params, "Перезаписать", false)) {
    panel.RemoveParam(name);
    // Clearing the flag lets the creation step below run for the name just freed.
    exists = false;
  }
  if (!exists)
    if (auto row = FindParamDescriptionDef(params.Get_AsString("ТипПараметра")))
      AddNewParam(panel, *row, params, className);
  // Runs on every path, whether the parameter was just made, was there before or could not be made
  // for lack of a row.
  if (params.HasValue("Значение")) WriteNamedValue(panel, name, params.Get_Value("Значение"));
}

}  // namespace

void TAddParamToConstraintPanelController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ТипПараметра", "КоллекцияПараметров", "Имя", "Подпись"});
  // The query gives null for a collection that does not offer the newer interface, and that null
  // is what selects the older path.
  if (auto panel = QueryAs<IConstraintParams>(params->Get_Value("КоллекцияПараметров").IfUnknown()))
    AddToNewerPanel(*panel, *params, ClassName());
  else
    AddToOlderPanel(*params, params->Get_AsString("ТипПараметра"));
}

void TCreateParamOnDescriptionController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяКомпонента", "ПараметрыОграничений"});
  auto panel = PanelArgument(params, "ПараметрыОграничений", ClassName());
  auto param = CreateParamByComponentName(panel.Get(), params->Get_AsString("ИмяКомпонента"));
  params->Set_AsItf("Параметр", ComPtr<IUnknown>(QueryAs<IUnknown>(param)));
}

void TInitConstraintParamsController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрыОграничений"});
  PanelArgument(params, "ПараметрыОграничений", ClassName())->Initialize(nullptr);
}

void TCustomizeParamsStateController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "ПараметраОграничений", "ИмяКомпонента"});
  auto panel = PanelArgument(params, "ПараметраОграничений", ClassName());
  // Both arguments are resolved before anything is created, so a wrong scheme raises its error
  // while the panel is still unchanged.
  auto scheme = InterfaceArgument<IStateWorkflow>(params, "СхемаСостояний", "схемой состояний", ClassName());
  // A separate collection keeps "Параметр" out of the caller's one. It also bridges the two names
  // of the panel: "ПараметраОграничений" in this call, "ПараметрыОграничений" in the inner one.
  auto create = MakeCom<TParamValues>();
  create->Set_AsString("ИмяКомпонента", params->Get_AsString("ИмяКомпонента"));
  create->Set_AsItf("ПараметрыОграничений", ComPtr<IUnknown>(QueryAs<IUnknown>(panel)));
  MakeCom<TCreateParamOnDescriptionController>()->Execute(create.Get());
  auto param = QueryAs<IParamDescription>(create->Get_AsItf("Параметр"));
  if (!param) return;
  // Each state goes in front of those before it: the list shows the scheme's last state first.
  std::vector<std::string> items;
  ComPtr<IList> states = scheme->Get_States();
  for (int32_t i = 0; states && i < states->Size(); ++i) {
    auto state = QueryAs<IState>(states->Get(i));
    items.push_back(PickListItem(state->Get_Name(), std::to_string(state->Get_Code())));
  }
  // A missing or empty state list ends here, so no empty item is added; the parameter created
  // above stays in the panel.
  if (items.empty()) return;
  std::reverse(items.begin(), items.end());
  // States A with code 1 and B with code 2, in that order in the scheme, give the text "B=2,A=1".
  param->AddValueListItem(JoinText(items, ","));
}

}  // namespace mv
