/*
 * Turns view definitions from metadata into live child views and a layout, in two separate steps
 * that can also be run as controllers. The first step makes one view per component through the
 * object factory; a component of a composite kind leads back into the same step, so builds nest. A
 * chain of names kept per thread stops definitions that run in a circle. The second step needs the
 * children in place, because the layout looks them up in the view by name.
 */
#include "ui/framework/construction/uCompositeViewConstructor.h"

#include "engine/components/uControllerConnections.h"
#include "engine/components/uNameChainGuard.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/controls/uLayoutControls.h"
#include "ui/framework/construction/uFactoryControlSource.h"
#include "ui/framework/construction/uLayoutFactoryWrapper.h"
#include "ui/framework/uAreaLayoutConstructor.h"

namespace mv {

namespace {

// A view defined in metadata may hold views defined in metadata; past this depth the definitions
// are taken for a loop even when no name repeats.
constexpr size_t kMaxViewNesting = 64;

// The definitions being built on this thread, outermost first.
std::vector<std::string>& BuildChain() {
  // Nested builds are reached through the object factory, which has no argument to carry the
  // chain, so the chain lives with the thread and one build never sees the names of another
  // thread's build.
  thread_local std::vector<std::string> chain;
  return chain;
}

}  // namespace

// The arguments are checked before the guard, which already reads the definition's name.
void TCompositeViewConstructor::BuildCompositeView(ICompositeViewDef* def, ICompositeView* owner) {
  if (!def) throw EIllegalArgumentException(ClassName(), "Def = nil", "BuildCompositeView");
  if (!owner) throw EIllegalArgumentException(ClassName(), "Owner = nil", "BuildCompositeView");
  // Holds the name in the chain for the length of this call, and leaving by an exception removes
  // it as well. If a holds b and b holds a, the third entry finds a in the chain and throws. The
  // second text spells out 64 and has to change together with kMaxViewNesting.
  TNameChainGuard guard(BuildChain(), def->Get_Name(), kMaxViewNesting, ClassName(),
                        "Описание представления содержит само себя",
                        "Описания представлений вложены глубже 64 уровней");
  ComPtr<IList> components = def->Get_Components();
  // A definition without a component list builds nothing, and items that are not view components
  // are skipped.
  for (int32_t i = 0; components && i < components->Size(); ++i)
    if (auto component = components->Get(i).As<IViewComponentDef>()) AddComponent(component.Get(), owner);
}

void TCompositeViewConstructor::AddComponent(IViewComponentDef* component, ICompositeView* owner) {
  const std::string name = component->Get_Name();
  ComPtr<IViewDef> kind = component->Get_ComponentType();
  const std::string kindName = kind ? kind->Get_Name() : std::string();
  Log::Format(LogLevel::Info, ClassName(), "Создание представления {}({})", name, kindName);
  // For a kind that is itself a composite definition this call re-enters BuildCompositeView with a
  // new owner before it returns.
  auto view = CreateObjectAs<IView>(kindName);
  // Checked before AddView, so a component that could not be made never reaches the owner. The
  // error names the public method, not this helper.
  if (!view) throw EBaseException(ClassName(), "Представление не найдено: " + kindName, "BuildCompositeView");
  view->SetInternalObjectName(name);
  // The view joins the owner before its handlers are connected, because their paths are looked up
  // in the owner. Views of later components are not there yet at this point.
  owner->AddView(name, view);
  ComPtr<IEventedObjectDef> handlers = component->AsComponentDef();
  if (handlers)
    ConnectControllers(view.Get(), ComPtr<IObject>(owner).Get(), handlers->GetHandlerConnections().Get(), false);
}

// A parameter that is absent becomes null and meets the checks of BuildCompositeView; with both
// absent the error is about Def, which is checked first.
void TCompositeViewConstructor::Execute(IParamValues* params) {
  auto owner = params->HasValue("Владелец") ? params->Get_AsItf("Владелец").As<ICompositeView>() : nullptr;
  auto def = params->HasValue("Описание") ? params->Get_AsItf("Описание").As<ICompositeViewDef>() : nullptr;
  BuildCompositeView(def.Get(), owner.Get());
}

void TViewLayoutConstructor::SetViewLayout(ILayoutDescription* layoutDef, ICompositeView* view) {
  auto container = ComPtr<IUnknown>(view).As<ILayoutContainer>();
  if (!container) throw EIllegalArgumentException(ClassName(), "Представление не поддерживает раскладки", "SetViewLayout");
  // The old manager has to clear its layout while it still belongs to the container. Only then is
  // it detached, so the new layout starts from a container without a manager.
  if (ComPtr<ILayoutManager> old = container->Get_LayoutManager()) old->ClearLayout(container.Get());
  container->Set_LayoutManager({});
  auto sources = MakeCom<TLayoutControlsManager>();
  sources->RegisterSource("Представление", ComPtr<IUnknown>(view).As<ILayoutControlSource>());
  auto factorySource = MakeCom<TFactoryControlSource>();
  // Giving the source the view's own storage lets a repeated layout find the controls made
  // earlier. With one factory label in the layout, a second call still leaves one label.
  factorySource->SetControlStorage(ComPtr<IUnknown>(view).As<IControlStorage>());
  sources->RegisterSource("Фабрика", factorySource);
  MakeCom<TAreaLayoutConstructor>(LayoutsFactory(), sources)->FillContainer(container.Get(), layoutDef, true);
}

void TViewLayoutConstructor::Execute(IParamValues* params) {
  auto view = params->HasValue("Представление") ? params->Get_AsItf("Представление").As<ICompositeView>() : nullptr;
  auto def = params->HasValue("Описание") ? params->Get_AsItf("Описание").As<ILayoutDescription>() : nullptr;
  SetViewLayout(def.Get(), view.Get());
}

}  // namespace mv
