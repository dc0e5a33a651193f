/*
 * Adds parameters to an older panel's model on request, finds them by name, and replaces the layer
 * behind a user interface. To add one, the call's values are gathered into a request, a definition
 * is made from it, either by adjusting a copied template or from nothing, and the model makes the
 * parameter from that definition. Replacing a layer writes the new one into the interface first
 * and then renews the object bind, if there is one. Arguments and answers travel in the call's
 * values.
 */
#include "params/older/uCustomParamControllers.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "params/older/uLayerFieldParamsBuilder.h"
#include "params/older/uLayerParamControllers.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamsConstraintFactory.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

// What the call asks of the new parameter.
struct TCustomParamRequest {
  int32_t type = 0;
  std::string name, caption;
  bool handbook = false;
  // Borrowed from the running Execute: it must be set before Has is used, and the request must not
  // outlive the call.
  IParamValues* call = nullptr;
  bool Has(const char* name) const { return call->HasValue(name); }
};

// A copy of the first template of the type; nil without one.
ComPtr<TParamBaseDefImpl> TemplateCopy(int32_t type) {
  // Nil here, as when no template matches, makes MakeParam build the definition itself.
  ComPtr<IParamsConstraint> templates = FindParamsConstraint(kParamTemplatesAssembly);
  if (!templates) return {};
  // AdjustTemplate sets no value type, so a request for type 9 goes on with the definition copied
  // from a type 3 template.
  const int32_t wanted = type == 9 ? 3 : type;
  ComPtr<IList> definitions = templates->GetParamDefs();
  for (int32_t i = 0; i < definitions->Size(); ++i) {
    auto definition = QueryAs<IParamBaseDef>(definitions->Get(i));
    if (definition->GetValueType() == wanted) return CopyParamBaseDef(*definition);
  }
  return {};
}

// A missing style is created and attached before it is returned; the callers write the edit style
// afterwards, which relies on the definition holding that same object.
ComPtr<IParamBaseStyleDef> StyleOf(TParamBaseDefImpl& definition) {
  ComPtr<IParamBaseStyleDef> style = definition.GetStyle();
  if (!style) {
    style = MakeCom<TParamBaseStyleDefImpl>();
    definition.SetStyle(style.Get());
  }
  return style;
}

void AdjustTemplate(TParamBaseDefImpl& definition, const TCustomParamRequest& request) {
  IParamValues& call = *request.call;
  definition.SetPosition(-1);
  definition.SetName(request.name);
  definition.SetCaption(request.caption);
  definition.SetEnabled(true);
  definition.SetVisible(true);
  ComPtr<IParamBaseStyleDef> style = StyleOf(definition);
  std::string editStyle = style->GetEditStyle();
  // Without "Уровень" the level becomes 0, so the template's own level is not inherited.
  definition.SetLevel(request.Has("Уровень") ? call.Get_AsInteger("Уровень") : 0);
  // Additions start with a comma because the template may already have a style. From an empty one,
  // type 5 with "ПикЛист" gives ",ebsCalendar,ebsPickList", and the first comma is dropped below.
  if (request.type == 5) editStyle += ",ebsCalendar";
  if (request.Has("Позиция")) definition.SetPosition(call.Get_AsInteger("Позиция"));
  if (request.handbook) editStyle += ",ebsEllipsis";
  if (request.Has("ПикЛист")) {
    editStyle += ",ebsPickList";
    definition.SetValueList(call.Get_AsString("ПикЛист"));
  }
  if (editStyle.starts_with(",")) editStyle.erase(0, 1);
  style->SetEditStyle(editStyle);
}

ComPtr<TParamBaseDefImpl> NewDefinition(const TCustomParamRequest& request) {
  IParamValues& call = *request.call;
  auto definition = MakeCom<TParamBaseDefImpl>();
  definition->SetName(request.name);
  definition->SetCaption(request.caption);
  definition->SetValueType(request.type);
  definition->SetEnabled(true);
  definition->SetVisible(true);
  // Here each part ends with a comma and the last one stays: type 5 with "ПикЛист" gives
  // "ebsCalendar,ebsPickList,".
  std::string editStyle;
  if (request.type == 7) editStyle += "ebsCheck,";
  if (request.type == 5) editStyle += "ebsCalendar,";
  if (request.Has("Значение")) definition->SetValue(call.Get_Value("Значение"));
  if (request.Has("Уровень")) definition->SetLevel(call.Get_AsInteger("Уровень"));
  definition->SetPosition(request.Has("Позиция") ? call.Get_AsInteger("Позиция") : -1);
  if (request.Has("ПикЛист")) {
    editStyle += "ebsPickList,";
    definition->SetValueList(call.Get_AsString("ПикЛист"));
  }
  if (request.handbook) editStyle += "ebsEllipsis,";
  StyleOf(*definition)->SetEditStyle(editStyle);
  return definition;
}

ComPtr<IParamBase> MakeParam(IParamsConstraint& model, const TCustomParamRequest& request) {
  if (ComPtr<TParamBaseDefImpl> definition = TemplateCopy(request.type)) {
    AdjustTemplate(*definition, request);
    ComPtr<IParamBase> param = model.AddParam(definition.Get());
    // Sets again on the made parameter what the definition already carried, so these three hold
    // whatever the model did with them.
    param->SetName(request.name);
    param->SetCaption(request.caption);
    param->SetEnabled(true);
    return param;
  }
  return model.AddParam(NewDefinition(request).Get());
}

}  // namespace

void TAdditionCustomParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ТипПараметра", "КоллекцияПараметров", "Имя", "Подпись"});
  ComPtr<IParamsConstraint> model = QueryAs<IParamsConstraint>(params->Get_AsItf("КоллекцияПараметров"));
  if (!model) return;
  TCustomParamRequest request;
  request.call = params;
  request.type = params->Get_AsInteger("ТипПараметра");
  request.name = params->Get_AsString("Имя");
  request.caption = params->Get_AsString("Подпись");
  request.handbook = OptionalIntParam(*params, "ЭтоСправочник", 0) != 0;
  // Done before the request is used: type 5 with "ЭтоСправочник" 1 looks for a template of type 0
  // and gets no calendar.
  if (request.handbook) request.type = 0;

  ComPtr<IParamBase> param = model->FindParam(request.name);
  if (param && OptionalBoolParam(*params, "Перезаписать", false)) {
    // The local reference keeps the parameter alive during its removal; the reset then leads into
    // making a new one.
    model->RemoveParam(param.Get());
    param.Reset();
  }
  if (!param) param = MakeParam(*model, request);
  // The answer is stored before the value is set, so it is in the call even if SetValue throws.
  params->Set_AsItf("Результат", ComPtr<IUnknown>(param));
  // This also applies to a parameter that already existed and was not overwritten: its value
  // changes, the rest of it stays.
  if (param && params->HasValue("Значение")) param->SetValue(params->Get_Value("Значение"));
}

void TFindParamInParamsConstraintController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметры", "Имя"});
  ComPtr<IParamsConstraint> model = ParamsConstraintArgument(params, "Параметры", ClassName());
  params->Set_AsItf("Параметр", ComPtr<IUnknown>(model->FindParam(params->Get_AsString("Имя"))));
}

void TReplaceModelInterfaceController::Execute(IParamValues* params) {
  ComPtr<IObjectsBind> bind = QueryAs<IObjectsBind>(params->Get_AsItf("Связь"));
  ComPtr<IVariables> variables = QueryAs<IVariables>(params->Get_AsItf("Параметры"));
  // Checked before the manager is asked for, so a call without "$Layer" does not need one.
  if (!variables || !variables->Has("$Layer")) return;
  ComPtr<ILayersManager> manager = PanelLayersManager(ClassName(), "TTestInterfaceController");
  const Variant layerRef = variables->Get("$Layer");
  int64_t id = 0;
  // A text such as "77" is taken as a layer ID; one that is no number is passed on unchanged as an
  // alias.
  const bool byID = TryStrToInt(layerRef.AsString(), id);
  const std::string alias = manager->CreateLayer(byID ? Variant(static_cast<int32_t>(id)) : layerRef)
                                ->GetDescription()
                                ->Get_Alias();
  // The first layer serves to learn the alias; the one handed out is created from that alias,
  // whether an ID or an alias came in.
  ComPtr<ILayer> layer = manager->CreateLayer(Variant(alias));
  const Variant model{ComPtr<IUnknown>(QueryAs<IUnknown>(layer))};
  SetValueByPath(Variant(params->Get_AsItf("Интерфейс")), "Модель", model);
  if (!bind) return;
  // The objects are exchanged while the bind is disconnected, so it is never connected to a mix of
  // the old and the new layer.
  bind->Disconnect();
  bind->Set_Obj("Представление", QueryAs<IObject>(params->Get_AsItf("Представление")));
  bind->Set_Obj("Модель", QueryAs<IObject>(layer));
  bind->Set_Obj("ИтоговыеЗаписи", QueryAs<IObject>(layer));
  bind->Connect();
}

}  // namespace mv
