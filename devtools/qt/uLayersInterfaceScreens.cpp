/*
 * Puts the designer's dialogs and its paste handling behind controllers called by name. A call
 * checks its parameters first and takes a layer's data or a grid out of them; the dialog
 * controllers open their modal form only after that, so a failed check shows nothing. The grid
 * controller opens nothing and leaves a handler behind in the grid instead. The controllers
 * defined here have no fields, since the function at the end registers a single instance of each
 * under its name.
 */
#include "devtools/qt/uLayersInterfaceScreens.h"

#include "controllers/uControllerParams.h"
#include "devtools/designer/uLayerDesignerControllers.h"
#include "devtools/designer/uLayersInterfaceRegistration.h"
#include "devtools/qt/fFormulaGetIn.h"
#include "devtools/qt/fGroupFormula.h"
#include "devtools/qt/uFieldCellEditor.h"
#include "devtools/qt/fLayersLinkEditor.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/controls/uControlView.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// Codes the grid hands to OnNotify; the handler set below does nothing on other codes.
constexpr int kPasteBegins = 24, kPasteEnds = 25;

// Null when the view offers no IViewControl or when its control is of another class, so callers
// must test the result. The pointer is borrowed from the view.
TCoolGrid* GridOfView(IUnknown* view) {
  auto control = QueryAs<IViewControl>(view);
  return control ? dynamic_cast<TCoolGrid*>(control->GetControl()) : nullptr;
}

IGridColumns* GridColumnsOfView(IUnknown* view) {
  TCoolGrid* grid = GridOfView(view);
  return grid ? &grid->GetActiveColumns() : nullptr;
}

class TShowFormConventionalGroupController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    constexpr const char* kClassName = "TShowFormConventionalGroupController";
    CheckRequiredParams(kClassName, params, {"Слой"});
    TStaticSet& data = *RequiredLayerParam(kClassName, params)->GetData();
    const std::string stored = data.FieldByName("Формула").AsString();
    // Declared before the form and therefore destroyed after it: the guard does its closing work
    // when the dialog is already gone.
    TFocusGuard focus;
    devtools::TfGroupFormula form;
    form.ShowFormula(stored);
    if (form.exec() != QDialog::Accepted) return;
    const std::string edited = form.GetFormulaText();
    // OK with the same text leaves before Edit, so the row is neither put into edit state nor
    // posted.
    if (edited == stored) return;
    data.Edit();
    data.FieldByName("Формула").SetAsString(edited);
    data.Post();
  }
};

class TShowFormGetInController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    constexpr const char* kClassName = "TShowFormGetInController";
    CheckRequiredParams(kClassName, params, {"Слой"});
    TStaticSet& data = *RequiredLayerParam(kClassName, params)->GetData();
    TFocusGuard focus;
    ComPtr<ILayersManager> layers = CreateObjectAs<ILayersManager>("TLayersManager");
    devtools::TfFormulaGetIn form;
    // The form works on the layer's own data set, so there is nothing to copy back and its result
    // is not looked at.
    form.Execute(GetProjectServer().Get(), layers.Get(), data, devtools::TGetFromColumns{});
  }
};

// The links editor over the given field descriptions, or over those of the layer named by alias,
// which it then commits when the editor was left with OK.
class TLayersLinkEditor : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    constexpr const char* kClassName = "TLayersLinkEditor";
    ComPtr<ILayer> fields, header;
    // Given field descriptions win when both parameters are present. The variable header then
    // stays null, and that is what keeps the commit at the end away from the caller's layer.
    if (params->HasValue("ОписаниеПолей")) {
      fields = RequiredLayerParam(kClassName, params, "ОписаниеПолей");
    } else {
      CheckRequiredParams(kClassName, params, {"АлиасСлоя"});
      const std::string alias = params->Get_AsString("АлиасСлоя");
      header = CreateObjectAs<ILayer>("Платформа.Слои.ОписанияСлоев");
      if (!header) throw EBaseException(kClassName, std::string(kClassName) + ": Не удалось найти слой с алиасом " + alias, "Perform");
      ComPtr<IVariables> context = CoVariables::Create();
      // The alias reaches the query as a context variable, so it must be set before Open.
      context->Set("$Layer.АлиасСлоя", Variant(alias));
      header->Open(context.Get(), false);
      // Several rows are refused just like none: the detail fetched next must belong to one
      // certain layer.
      if (header->GetData()->RecordCount() != 1)
        throw EBaseException(kClassName, std::string(kClassName) + ": Не удалось найти слой с алиасом " + alias, "Perform");
      fields = header->GetDetail("Поля", false, false);
    }
    TFocusGuard focus;
    devtools::TfrmLayersLinkEditor form(RequiredLayersManager(kClassName), GetDialogService());
    if (form.Execute(*fields) == QDialog::Accepted && header) header->CommitUpdates(false);
  }
};

class TTuneGridForLayerFieldsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    constexpr const char* kClassName = "TTuneGridForLayerFieldsController";
    CheckRequiredParams(kClassName, params, {"Грид"});
    TCoolGrid* grid = GridOfView(params->Get_Value("Грид").IfUnknown());
    if (!grid)
      throw EIllegalArgumentException(kClassName, std::string(kClassName) + ".Perform: в Грид требуется грид", "Perform");
    // The handler captures nothing and works on the grid it is passed, so it may outlive this call
    // and the controller. Calling the controller again for the same grid replaces the handler and
    // does not add a second one.
    grid->OnNotify = [](TCoolGrid& notifying, int code) {
      TStaticSet* rows = notifying.GetActiveDataSet();
      if (!rows) return;
      if (code == kPasteBegins) rows->SetParam("InPasteMode", "1");
      if (code == kPasteEnds) RelinkPastedMainFields(*rows);
    };
  }
};

}  // namespace

// The registered objects are shared by their callers, so a controller added here should keep the
// state of a call in local variables, as the ones above do.
void RegisterLayersInterfaceControllersWithScreens() {
  RegisterLayersInterfaceControllers();
  SetGridColumnsOfView(&GridColumnsOfView);
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance(std::string(kLayersInterfacePrefix) + "ПоказатьФормуРедактирования",
                                MakeCom<TShowFormEditController>());
  registrator->RegisterInstance(std::string(kLayersInterfacePrefix) + "НастроитьГридДляПолейСлоя",
                                MakeCom<TTuneGridForLayerFieldsController>());
  registrator->RegisterInstance(std::string(kLayersInterfacePrefix) + "ПоказатьРедакторУсловныхГруппировок",
                                MakeCom<TShowFormConventionalGroupController>());
  registrator->RegisterInstance(std::string(kLayersInterfacePrefix) + "ПоказатьРедакторВзятьИз",
                                MakeCom<TShowFormGetInController>());
  registrator->RegisterInstance(std::string(kLayersInterfacePrefix) + "РедакторСсылок", MakeCom<TLayersLinkEditor>());
}

}  // namespace mv
