/*
 * Puts the amendment parameter on the panel and keeps its children in step with the chosen law
 * project. TAddParamsController creates the parameter and stores in its context the objects that
 * later steps need, while TInitParamsController gives it the list of projects to choose from.
 * TSetParamsController rebuilds the children for the current value, and TOnChangeValueController
 * runs a follow-up controller only when the value really differs. Some steps call each other by
 * registered name through CreateController, so RegisterModificationParamControllers has to run
 * before them.
 */
#include "params/newer/uModificationParamControllers.h"

#include <string>
#include <utility>

#include "amendments/uAmendmentsRegister.h"
#include "controllers/uControllerParams.h"
#include "params/newer/uModificationFields.h"
#include "params/newer/uModificationParamResult.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamInspectorRows.h"
#include "params/newer/uSmallParamControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kKindPrefix = "Платформа.ПараметрыОграничений.Параметр.";

// Contexts hold objects as IUnknown; their readers get the interface back with QueryAs.
Variant AsValue(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }


// A child of the amendment parameter of that kind, one level below it; nil without the kind.
ComPtr<TParamDescription> MakeChild(IParamDescription& owner, const char* kind, const std::string& name,
                                    const std::string& caption) {
  // The short kind is completed here: "Флаг" becomes
  // "Платформа.ПараметрыОграничений.Параметр.Флаг". Callers must test the result for null before
  // using it.
  auto child = CreateParamOfKind(std::string(kKindPrefix) + kind, name, caption);
  if (child) child->SetLevel(owner.GetLevel() + 1);
  return child;
}

ComPtr<TParamDescription> MakeListChild(IParamDescription& owner, const char* kind, const std::string& suffix,
                                        const std::string& caption) {
  return MakeChild(owner, kind, kModificationsChildPrefix + suffix, caption);
}

// Opens the whole register without restrictions and picks the project's rows here, comparing IDs
// as text. The amendment's ID becomes the end of the child's name, which is the only place it is
// kept.
void AddAmendmentChildren(IParamDescription& param, const std::string& projectID) {
  auto amendments = RequiredLayersManager("TSetParamsController")->CreateLayer(Variant(kAmendmentsRegisterLayer));
  amendments->Open(nullptr, true);
  TStaticSet& rows = *amendments->GetData();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (ValueText(rows.FieldByName("Проект_ИД").Value()) != projectID) continue;
    auto child = MakeListChild(param, "Флаг", ValueText(rows.FieldByName("ИД").Value()),
                               rows.FieldByName("НомерПоправки").AsString() + " - " +
                                   rows.FieldByName("ИмяПоправки").AsString());
    // Every row asks for the same kind, so if it is not defined for one it is not defined for the
    // rest.
    if (!child) return;
    // Ticked only with an acceptance date and no rejection date; an amendment that has both starts
    // unticked.
    const bool accepted = !rows.FieldByName("AcceptDate").IsNull() && rows.FieldByName("RejectDate").IsNull();
    child->SetCheckState(accepted ? 1 : 0);
    // The connected controller cuts the ID back out of the child's name and looks at its tick, so
    // the name must keep the form prefix + ID.
    child->ConnectController("ПолучитьРезультат", MakeCom<TGetModifValueParamController>());
    param.AttachChild(child.Get());
  }
}

void AddRequestContextChild(IParamDescription& param) {
  auto child = MakeChild(param, "Ссылка", kRequestContextName, "Ограничения по заявкам");
  if (!child) return;
  param.AttachChild(child.Get());
  // Both options are stored before the layer ID is set, so they are already in place for anything
  // that reacts to the new value. A layer parameter's own options take precedence over those of
  // the call.
  child->SetParamSetValue("ДобавитьНеКлючи", Variant(true));
  child->SetParamSetValue("ДобавитьСсылки", Variant(false));
  child->SetValue(Variant(RequiredLayersManager("TSetParamsController")->GetLayerID(kRequestsRegisterLayer, true)));
}

// A negative `checkState` leaves the state the kind starts with; "Accepted" is added this way, as
// it is a choice of state and not a tick.
void AddOptionChild(IParamDescription& param, const char* kind, const char* suffix, const char* caption,
                    int32_t checkState) {
  auto child = MakeListChild(param, kind, suffix, caption);
  if (!child) return;
  if (checkState >= 0) child->SetCheckState(checkState);
  param.AttachChild(child.Get());
}

}  // namespace

void TAddParamsController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрСлой", "КоллекцияПараметров", "Представление"});
  auto layerParam = ParamArgument(params, "ПараметрСлой", ClassName());
  auto panel = PanelArgument(params, "КоллекцияПараметров", ClassName());
  const bool checkData = OptionalBoolParam(*params, "ПроверятьДанные", false);
  // Removed before any of the checks below can return, so a layer that does not qualify is left
  // without the parameter of the layer shown before it.
  panel->RemoveParam(kModificationsParamName);
  const std::string layerID = ValueText(layerParam->GetValue());
  if (layerID.empty() || !RequiredLayersManager(ClassName())->HasLayer(kAmendmentsRegisterLayer)) return;
  // Opt-in, and placed after the register check, so the layer's data is looked at only when the
  // register exists and the caller asked for it.
  if (checkData && !LayerHasModifications(Variant(layerID).AsInt32())) return;
  auto param = CreateParamOfKind(kModificationsParamKind, kModificationsParamName, "Поправки к закону");
  if (!param) return;
  // The context and the "УстановитьЗначение" controller are set before the panel receives the
  // parameter: TSyncVersionWithDocumentParamsController reads the panel and the view from this
  // context and does nothing without the panel.
  auto context = param->GetContext();
  context->Set("КоллекцияПараметров", AsValue(QueryAs<IUnknown>(panel).Get()));
  context->Set("ПараметрСлой", AsValue(QueryAs<IUnknown>(layerParam).Get()));
  context->Set("Представление", Variant(ComPtr<IUnknown>(params->Get_Value("Представление").IfUnknown())));
  param->ConnectController("УстановитьЗначение", MakeCom<TSyncVersionWithDocumentParamsController>());
  panel->AddParam(param.Get());
  layerParam->GetContext()->Set("ПараметрДокумент", AsValue(QueryAs<IUnknown>(param).Get()));
}

void TInitParamsController::Perform(IParamDescription& param, IParamValues&) {
  param.SetExpandable(true);
  param.SetReadOnly(true);
  auto projects = RequiredLayersManager(ClassName())->CreateLayer(Variant(kLawProjectsLayer));
  projects->Open(nullptr, true);
  TStaticSet& rows = *projects->GetData();
  std::string list;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string caption = rows.FieldByName("НомерПроекта").AsString() + " - " +
                                rows.FieldByName("Наименование").AsString() + "(" +
                                rows.FieldByName("Документ_Год").AsString() + ")";
    // Items are joined by commas with none in front of the first. The ID goes in as the item's
    // value, which is what TSetParamsController later compares with "Проект_ИД".
    list += (list.empty() ? "" : ",") + PickListItem(caption, ValueText(rows.FieldByName("ИД").Value()));
  }
  if (!list.empty()) param.AddValueListItem(list);
}

// Old children go first, or those of the previous project would stay beside the new ones. The line
// is expanded last, once it has children to show and after the clearing step, which may have
// collapsed it.
void TSetParamsController::Perform(IParamDescription& param, IParamValues& call) {
  CreateController(kClearChildrenControllerName)->Execute(&call);
  AddAmendmentChildren(param, ValueText(param.GetValue()));
  AddRequestContextChild(param);
  AddOptionChild(param, "Состояние", "Accepted", "Состояние заявок", -1);
  AddOptionChild(param, "Флаг", "Collapse", "Сгруппировать данные", 1);
  AddOptionChild(param, "ИсходныеДанные", "SourceData", "Исходные данные", 1);
  SetRowCollapsed(InspectorRowOf(param).Get(), false);
}

// Both names and the old value are read before the first controller runs, because it works on the
// same collection and parameter and may change them. Setting 5 over 5 therefore does not start the
// second controller.
void TOnChangeValueController::Perform(IParamDescription& param, IParamValues& call) {
  const std::string setter = call.Get_AsString("УстановитьЗначение");
  const std::string onChange = call.Get_AsString("НаИзменениеЗначения");
  const Variant before = param.GetValue();
  CreateController(setter)->Execute(&call);
  if (!(param.GetValue() == before)) CreateController(onChange)->Execute(&call);
}

// The children are dropped whatever the value; only the collapse depends on it being empty.
void TCollapsedChildOnClearParentParamsController::Perform(IParamDescription& param, IParamValues&) {
  param.ClearChildren();
  if (ValueText(param.GetValue()).empty()) SetRowCollapsed(InspectorRowOf(param).Get(), true);
}

// Each name is bound to one instance that serves all its callers. The version controller
// registered here is separate from the instances TAddParamsController creates for its parameters.
void RegisterModificationParamControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  const std::pair<const char*, ComPtr<IController>> rows[] = {
      {"Платформа.ПараметрыОграничений.Параметр.Поправки.ДобавитьПараметр", MakeCom<TAddParamsController>()},
      {"Платформа.ПараметрыОграничений.Параметр.Поправки.ИнициализироватьПараметр", MakeCom<TInitParamsController>()},
      {"Платформа.ПараметрыОграничений.Параметр.Поправки.УстановитьЗначение", MakeCom<TSetParamsController>()},
      {"Платформа.ПараметрыОграничений.Параметр.Поправки.ПолучитьРезультат", MakeCom<TGetParamsController>()},
      {"Платформа.ПараметрыОграничений.Параметр.Поправки.СинхронизироватьВерсию",
       MakeCom<TSyncVersionWithDocumentParamsController>()},
      {"Платформа.ПараметрыОграничений.Параметр.НаИзменениеЗначения", MakeCom<TOnChangeValueController>()},
      {kClearChildrenControllerName, MakeCom<TCollapsedChildOnClearParentParamsController>()},
      {"Платформа.Поправки.ЗаполнитьПоляПоправокВСлое", MakeCom<TAddModificationFieldsController>()},
  };
  for (const auto& [name, controller] : rows) registrator->RegisterInstance(name, ComPtr<IUnknown>(controller));
}

}  // namespace mv
