#pragma once
// Building a composite view from its definition: the child views, then their layout.
//
// BuildCompositeView (Def, Owner): for each component of Def, in list order, logs "Создание
// представления <component>(<kind>)", makes the view registered under the component's kind name
// as IView (a view kind of "System.Views", or a view defined in metadata, so composite views
// nest), names it after the component, adds it to Owner and connects the component's handlers
// (objects of their paths found in Owner). Components added before a failure stay in Owner.
// A definition that contains itself, directly or through the views it holds, is refused with
// its chain before anything of the nested build is made.
//
// SetViewLayout (LayoutDef, View): View must be a layout container. Its old manager clears its
// layout and goes; then the area layout constructor (uAreaLayoutConstructor.h) fills it from
// LayoutDef with the managers of "System.Layouts", taking controls from the sources
// "Представление" (the view's child views, by name) and "Фабрика" (new controls by class name
// through the object factory, kept in the view's control storage).
//
// Both are also controllers: "Владелец" and "Описание" / "Представление" and "Описание", each
// read only when present.
//
// Errors:
//   "Def = nil", "Owner = nil" (EIllegalArgumentException, method "BuildCompositeView")
//   "Представление не найдено: <kind>" (EBaseException) for a kind nothing makes
//   "Описание представления содержит само себя: a -> b -> a", and "Описания представлений
//   вложены глубже 64 уровней: …" (EBaseException)
//   "Представление не поддерживает раскладки" (EIllegalArgumentException, method "SetViewLayout")
// Exceptions of handler connections, the layout constructor and the object factory pass on.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uViewItf.h"
#include "ui/framework/uViewDefsItf.h"

namespace mv {

struct ICompositeViewConstructor : virtual IUnknown {
  MV_INTERFACE("{2F0A7C55-91B3-4E6D-A8C2-5D73E1B9F046}", IUnknown);
  virtual void BuildCompositeView(ICompositeViewDef* def, ICompositeView* owner) = 0;
};

struct IViewLayoutConstructor : virtual IUnknown {
  MV_INTERFACE("{8B4D2E17-6C09-4F3A-B571-E2A96D0C4F83}", IUnknown);
  virtual void SetViewLayout(ILayoutDescription* layoutDef, ICompositeView* view) = 0;
};

class TCompositeViewConstructor : public ComImplements<TBaseObject, ICompositeViewConstructor, IController> {
 public:
  void BuildCompositeView(ICompositeViewDef* def, ICompositeView* owner) override;
  void Execute(IParamValues* params) override;

 private:
  void AddComponent(IViewComponentDef* component, ICompositeView* owner);
};

class TViewLayoutConstructor : public ComImplements<TBaseObject, IViewLayoutConstructor, IController> {
 public:
  void SetViewLayout(ILayoutDescription* layoutDef, ICompositeView* view) override;
  void Execute(IParamValues* params) override;
};

}  // namespace mv
