/*
 * Builds a parameter from call arguments, links a parameter model to its panel, and answers the
 * folder and file choices of such parameters. TAddParamInModel is meant to run once per parameter
 * and TInitConnectViewToModelParam works on the model as a whole; both reach the model by path
 * from the interface in the call. For folder and file kinds the first one connects a dialog
 * controller to the parameter, which runs later when the parameter raises its event. The file mask
 * travels between the two in the parameter's context.
 */
#include "ui/framework/wizards/uRestrictionParamControllers.h"

#include <string_view>

#include "engine/components/uControllersStd.h"
#include "engine/components/uObjectPaths.h"
#include "engine/fields/uCommonUtils.h"
#include "params/newer/uConstraintParamsItf.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/uDialogControllers.h"

namespace mv {

namespace {

constexpr const char* kDateMask = "99/99/9999";
// Written by ApplyKind and read by TEditButtonClickFileController; both must use the same key.
constexpr const char* kFileMaskVariable = "МаскаФайлов";

// What a parameter kind ("Тип") changes beyond the value type.
struct TParamKind {
  std::string_view name;
  int32_t valueType;
  const char* dialogController;  // connected to "ВызватьСправочник"; nullptr: none
  // Handed to TStdControllerCaller with the model. The file kind's mapping also has an entry for
  // "Параметр", which the file controller requires and the folder one does not.
  const char* dialogMapping;
};

// A kind missing here, such as "Список", is no error: it keeps the value type 0 that Execute sets
// beforehand.
constexpr TParamKind kKinds[] = {
    {"Целое", 1, nullptr, nullptr},
    {"Вещественное", 2, nullptr, nullptr},
    {"Дата", 4, nullptr, nullptr},
    {"Флаг", 5, nullptr, nullptr},
    {"Папка", 0, kEditButtonClickFolderName, "Значение>Параметры:Значение"},
    {"Файл", 0, kEditButtonClickFileName, "Параметр<Параметры:Параметр,Значение>Параметры:Значение"},
};

// The match is exact, including case; nullptr means the kind has no row.
const TParamKind* FindKind(const std::string& name) {
  for (const TParamKind& kind : kKinds)
    if (kind.name == name) return &kind;
  return nullptr;
}

ComPtr<IUserInterface> InterfaceOf(IParamValues* params) {
  return SupportsOrRaise<IUserInterface>(params->Get_Value("Представление").IfUnknown(), "IUserInterface");
}

template <class I>
ComPtr<I> PathValue(IUserInterface& ui, const char* path, const char* itfName) {
  const Variant value = GetValueByPath(Variant(ComPtr<IUnknown>(&ui)), path);
  return SupportsOrRaise<I>(value.IfUnknown(), itfName);
}

ComPtr<IConstraintParams> ModelOf(IUserInterface& ui) {
  return PathValue<IConstraintParams>(ui, "МодельПараметров", "IConstraintParams");
}

// A new parameter from the flag prototype or the empty one.
ComPtr<IParamDescription> NewParam(const std::string& kind) {
  // The prototype has to be chosen here, before ApplyKind runs, because the later settings change
  // a parameter but not what it was made from. Any kind other than "Флаг" starts from the empty
  // one.
  const char* prototype = kind == "Флаг" ? "Объект[Платформа.ПараметрыОграничений.Параметр.Флаг]"
                                         : "Объект[Платформа.ПараметрыОграничений.Параметр.ПустойПараметр]";
  const Variant made = GetValueByPath(Variant(ComPtr<IUnknown>(ObjectFactory())), prototype);
  return SupportsOrRaise<IParamDescription>(made.IfUnknown(), "IParamDescription");
}

void ConnectDialog(IParamDescription& param, IConstraintParams& model, const TParamKind& kind) {
  // The wrapper carries the model and the mapping, so the shared dialog controllers hold no link
  // to a particular model.
  auto caller = MakeCom<TStdControllerCaller>(ComPtr<IObject>(static_cast<IObject*>(&model)), kind.dialogMapping,
                                              CreateController(kind.dialogController));
  SupportsOrRaise<IEventedObject>(&param, "IEventedObject")->ConnectController("ВызватьСправочник", caller);
}

// The settings of a parameter of kind "Тип" (present in the call).
void ApplyKind(IParamDescription& param, IConstraintParams& model, IParamValues* params) {
  const std::string kindName = params->Get_AsString("Тип");
  const TParamKind* kind = FindKind(kindName);
  if (kind) param.SetValueType(kind->valueType);
  const bool hasExtension = params->HasValue("Расширение");
  const std::string extension = hasExtension ? params->Get_AsString("Расширение") : std::string();
  // Both names have rows with a dialog in kKinds, which is what makes the dereference of `kind`
  // below valid; a name added to this test needs such a row too.
  if (kindName == "Папка" || kindName == "Файл") {
    param.SetPropValue("ЭтоСправочник", Variant(true));
    // Kept with the parameter because one controller instance serves all file parameters. Without
    // "Расширение" an empty mask is stored.
    if (kindName == "Файл") param.GetContext()->Set(kFileMaskVariable, Variant(extension));
    ConnectDialog(param, model, *kind);
  } else if (kindName == "Дата") {
    param.SetPropValue("ЭтоСписок", Variant(true));
    // Replaces a "Маска" given in the call, since Execute sets that one earlier.
    param.SetMask(kDateMask);
  } else if (kindName == "Список") {
    param.SetPropValue("ЭтоСписок", Variant(true));
    param.AddValueListItem(extension);  // an empty item clears the list
  }
}

void PlaceParam(IParamDescription& param, IConstraintParams& model, IParamValues* params, const std::string& className) {
  if (!params->HasValue("Владелец")) {
    model.AddParam(&param);
    return;
  }
  const std::string ownerName = params->Get_AsString("Владелец");
  // The owner is looked up in the model, so it must have been added before its children.
  auto owner = QueryAs<IParamDescription>(model.GetPropValue(ownerName).IfUnknown());
  if (!owner)
    throw EBaseException(className, "Параметр-владелец \"" + ownerName + "\" не найден в модели параметров",
                         "Execute");
  owner->AttachChild(&param);
}

}  // namespace

void TAddParamInModel::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Имя", "Идентификатор"});
  ComPtr<IConstraintParams> model = ModelOf(*InterfaceOf(params));
  ComPtr<IParamDescription> param = NewParam(params->Get_AsString("Тип"));
  param->SetName(params->Get_AsString("Идентификатор"));
  param->SetCaption(params->Get_AsString("Имя"));
  if (params->HasValue("Маска")) param->SetMask(params->Get_AsString("Маска"));
  // Written on every call, so without the optional flag the parameter is editable whatever its
  // prototype said.
  param->SetReadOnly(params->HasValue("ТолькоЧтение") && params->Get_AsBoolean("ТолькоЧтение"));
  // The default that ApplyKind overrides for known kinds: "Вещественное" goes from 0 to 2, while
  // "Список" or a call without "Тип" stays at 0.
  param->SetValueType(0);
  if (params->HasValue("Тип")) ApplyKind(*param, *model, params);
  // Set after the type and mask, so the value meets a parameter that is already configured.
  if (params->HasValue("Значение")) param->SetValue(params->Get_Value("Значение"));
  // Comes last, so the model receives a finished parameter and an unknown owner throws before
  // anything is added.
  PlaceParam(*param, *model, params, ClassName());
}

void TInitConnectViewToModelParam::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление"});
  ComPtr<IUserInterface> ui = InterfaceOf(params);
  ComPtr<IConstraintParams> model = ModelOf(*ui);
  auto panel = PathValue<IViewControl>(*ui, "Представление.Элемент[ПанельПараметров]", "IViewControl");
  auto bind = PathValue<IObjectsBind>(*ui, "СвязьПараметров", "IObjectsBind");
  // Lives until the function ends, so both controllers below run while the panel is parked, and
  // the scope also closes when one of them throws.
  TFictiveParentScope parked(panel->GetControl());
  auto call = MakeCom<TParamValues>();
  call->Set_AsItf("ПараметрыОграничений", ComPtr<IUnknown>(model));
  CreateController("Платформа.ПараметрыОграничений.ИнициализацияПараметров")->Execute(call.Get());
  // Added only now, so the initialising controller saw the model alone. In this collection
  // "Представление" is the panel, not the interface as in the incoming call.
  call->Set_AsItf("Связь", ComPtr<IUnknown>(bind));
  call->Set_AsItf("Модель", ComPtr<IUnknown>(model));
  call->Set_AsItf("Представление", ComPtr<IUnknown>(panel));
  CreateController("Платформа.Представления.СвязатьСМоделью")->Execute(call.Get());
}

void TEditButtonClickFolderController::Execute(IParamValues* params) {
  std::string folder;
  // Cleared explicitly, so the answer does not depend on what a cancelled dialog left in the
  // variable.
  if (!ProjectFileDialogs(ClassName())->ChooseFolder(folder)) folder.clear();
  params->Set_AsString("Значение", folder);
}

void TEditButtonClickFileController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр"});
  ComPtr<IParamDescription> param = ParamArgument(params, "Параметр", ClassName());
  TOpenFileRequest request;
  request.filter = param->GetContext()->Get(kFileMaskVariable).AsString();
  const TOpenFileAnswer answer = ProjectFileDialogs(ClassName())->OpenFiles(request);
  // Only the first file counts when several come back. The emptiness test guards front(), which is
  // undefined on an empty vector.
  params->Set_AsString("Значение", answer.confirmed && !answer.files.empty() ? answer.files.front() : std::string());
}

}  // namespace mv
