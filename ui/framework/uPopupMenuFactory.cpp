/*
 * Makes pop-up menu views by name and shows them at the cursor. Creating a view builds its menu at
 * once by writing the name property; showing it is a separate controller that takes a finished
 * view.
 */
#include "ui/framework/uPopupMenuFactory.h"

#include <QCursor>

#include "platform/orvanta/uController.h"
#include "ui/framework/uMenuView.h"

namespace mv {

TPopupMenuFactory::TPopupMenuFactory() : ComImplements(kMenuDefsLayer, "Название") {}

ComPtr<IUnknown> TPopupMenuFactory::CreateObject(const std::string& name) {
  auto view = MakeCom<TMenuView>(new TPopupMenuControl(), true);
  view->SetPropValue("Имя", Variant(name));
  return ComPtr<IUnknown>(static_cast<IView*>(view.Get()));
}

bool TPopupMenuFactory::CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                                           IParamValues*) {
  // Cleared first, so an answer of false leaves the caller with null and not an old object.
  object = {};
  ComPtr<IUnknown> view = CreateObject(name);
  if (!Supports(view.Get(), iid)) return false;
  object = view;
  return true;
}

ComPtr<IObjectFactory> TPopupMenuFactory::FindChild(const std::string& name) {
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  const bool found = GuardedRowLookup([&] { return static_cast<bool>(FindMenuDef(name)); });
  return found ? ComPtr<IObjectFactory>(this) : nullptr;
}

ComPtr<IObjectFactory> TPopupMenuFactory::GetChild(const std::string& name) {
  // Asks the base class, not this class's FindChild, so an undescribed name still gets the factory
  // and fails later, in CreateObject.
  if (auto child = TDynamicObjectFactory::FindChild(name)) return child;
  return ComPtr<IObjectFactory>(this);
}

void TViewMenu::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Меню"});
  auto view = params->Get_AsItf("Меню").As<IViewControl>();
  TControl* control = view ? view->GetControl() : nullptr;
  // The cast gives null for a missing control as well as for one of another class, so one check
  // covers both.
  auto* popup = dynamic_cast<TPopupMenuControl*>(control);
  if (!popup) RaiseInvalidCast(control ? control->ClassName() : "nil", "TPopupMenuControl");
  // popup() returns without waiting for a choice, so the view must stay alive after Execute ends.
  popup->Menu().popup(QCursor::pos());
}

void RegisterMenuDef() {
  RegisterMenuDefLists();
  ObjectFactory()->RegisterFactory(kPopupMenuFactoryName, MakeCom<TPopupMenuFactory>(), "КонтекстноеМеню");
}

}  // namespace mv
