/*
 * Turns the metadata rows of one wizard into a dialog object, working down from the wizard row to
 * its step rows and from each step to its button rows. The one TMasterDlg is passed down by
 * reference and gathers the results: steps go into its steps map and handler connections into its
 * list, while button views go into their step's bag. CreateObjectGetItf does the building and
 * CreateObject goes through it; GetChild and FindChild only answer which factory serves a name. In
 * these lookups a registered child factory wins over a wizard row of the same name.
 */
#include "ui/framework/wizards/uMasterDlgFactory.h"

#include "engine/components/uControllerConnections.h"
#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uLayoutControls.h"
#include "ui/framework/wizards/uMasterDlg.h"
#include "ui/framework/wizards/uMasterDlgDefs.h"

namespace mv {

namespace {

constexpr const char* kFactoryClass = "TMasterDlgFactory";

// Wizard rows and button rows both offer their handlers through this one interface, so a row
// without it raises instead of passing for a row with no handlers.
ComPtr<IList> HandlersOf(IUnknown* row) { return SupportsOrRaise<IMasterDlgHandlersDef>(row, "IMasterDlgHandlersDef")->Get_Handlers(); }

void LayoutButton(TMasterDlg& dlg, IMasterDlgStep& step, IMasterDlgBtnDef& definition) {
  ComPtr<IView> button = CreateMasterDlgButton(definition.Get_Name(), definition.Get_Caption(), kFactoryClass);
  auto layout = QueryAs<ILayoutControl>(button.Get());
  if (!layout) throw EBaseException(kFactoryClass, "Не удалось получить интерфейс ILayoutControl от Btn", "LayoutBtns");
  if (TControl* control = ControlOf(layout.Get()))
    control->SetBounds(definition.Get_Left(), definition.Get_Top(), definition.Get_Width(), definition.Get_Height());
  // The bag keeps the view alive after this function returns, under the view's internal object
  // name.
  step.Get_Props()->Put(button->GetInternalObjectName(), Variant(button), true);
  ComPtr<IList> connections = ConnectControllers(button.Get(), dlg.Link().Get(), HandlersOf(&definition).Get(), false);
  // Joins the list BuildMasterDlg has already set, so a button's connections are undone together
  // with the wizard's own.
  dlg.AddConnections(connections.Get());
}

ComPtr<TMasterDlgStep> LayoutStep(TMasterDlg& dlg, IMasterDlgStepDef& definition) {
  auto step = MakeCom<TMasterDlgStep>();
  step->Set_Name(definition.Get_Name());
  step->Set_Number(definition.Get_Number());
  step->Set_Help(definition.Get_Help());
  ComPtr<IUserInterfaceDef> itfDef = definition.Get_UserItfStep();
  if (!itfDef)
    throw EBaseException(kFactoryClass, "Шаг мастера \"" + definition.Get_Name() + "\" не связан с интерфейсом",
                         "LayoutUserItfStep");
  // The definition row supplies only a name; the object factory makes the instance, so an
  // unregistered name shows up here as an empty pointer.
  auto ui = CreateObjectAs<IUserInterface>(itfDef->Get_Name());
  if (!ui)
    throw EBaseException(kFactoryClass, "Интерфейс с именем \"" + itfDef->Get_Name() + "\" не зарегистрирован",
                         "LayoutUserItfStep");
  step->AdoptUserItf(ui);
  dlg.Get_Steps()->Put(step->Get_Name(), ComPtr<IUnknown>(static_cast<IMasterDlgStep*>(step.Get())));
  ComPtr<IList> buttons = definition.Get_Buttons();
  for (int32_t i = 0; buttons && i < buttons->Size(); ++i)
    LayoutButton(dlg, *step, *SupportsOrRaise<IMasterDlgBtnDef>(buttons->Get(i).Get(), "IMasterDlgBtnDef"));
  return step;
}

ComPtr<TMasterDlg> BuildMasterDlg(const std::string& name, IParamValues* params) {
  ComPtr<IMasterDlgDef> definition = name.empty() ? nullptr : FindMasterDlgDef(name);
  if (!definition) throw EBaseException(kFactoryClass, "Описание мастера отсутвует");
  auto dlg = MakeCom<TMasterDlg>();
  dlg->Set_Title(definition->Get_Caption());
  dlg->Set_Width(definition->Get_Width());
  dlg->Set_Height(definition->Get_Height());
  dlg->AddParams(params);
  // Only the value 1 allows resizing; 0, 2 or -1 all give a fixed size.
  dlg->Set_Resizable(definition->Get_Resizable() == 1);
  // Must come before the steps: LayoutButton adds to this list, and setting it afterwards would
  // put the wizard's connections in place of the buttons'.
  dlg->Set_Connections(ConnectControllers(dlg.Get(), dlg->Link().Get(), HandlersOf(definition.Get()).Get(), false));
  ComPtr<IList> steps = definition->Get_Steps();
  for (int32_t i = 0; steps && i < steps->Size(); ++i)
    LayoutStep(*dlg, *SupportsOrRaise<IMasterDlgStepDef>(steps->Get(i).Get(), "IMasterDlgStepDef"));
  // Runs once all steps exist, because the buttons are handed out per step and only where the bag
  // lacks them; a row's button already there under a system name is kept.
  dlg->AddSystemButtons();
  return dlg;
}

}  // namespace

TMasterDlgFactory::TMasterDlgFactory() : ComImplements(kMasterDlgDefsLayer, "Наименование") {}

bool TMasterDlgFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                           IParamValues* params) {
  object.Reset();
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child->CreateObjectGetItf(name, iid, object, params);
  // The whole wizard is built before the interface is checked, so an unsupported iid costs a full
  // build and answers false with `object` empty, while a bad row throws.
  ComPtr<IUnknown> made(static_cast<IMasterDlg*>(BuildMasterDlg(name, params).Get()));
  if (!Supports(made.Get(), iid)) return false;
  object = made;
  return true;
}

ComPtr<IUnknown> TMasterDlgFactory::CreateObject(const std::string& name) {
  ComPtr<IUnknown> object;
  CreateObjectGetItf(name, IObject::IID, object);
  return object;
}

ComPtr<IObjectFactory> TMasterDlgFactory::GetChild(const std::string& name) {
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  return ComPtr<IObjectFactory>(this);
}

ComPtr<IObjectFactory> TMasterDlgFactory::FindChild(const std::string& name) {
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  // The empty name is turned down before any row is searched, so this never claims a name that
  // BuildMasterDlg would refuse as empty.
  const bool found = GuardedRowLookup([&] { return !name.empty() && static_cast<bool>(FindMasterDlgDef(name)); });
  return found ? ComPtr<IObjectFactory>(this) : nullptr;
}

}  // namespace mv
