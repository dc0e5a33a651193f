#pragma once
// Menus from metadata by name, and their registration.
//
// TPopupMenuFactory is "System.PopupMenu" ("КонтекстноеМеню"): every name it is asked for gives
// a new TMenuView (uMenuView.h) over a new pop-up menu whose "Имя" is then set to the name, which
// builds the menu; a name no menu description has fails there. GetChild answers a registered
// child, else the factory itself; FindChild (what the root object factory routes bare names by)
// the factory itself only for a menu description's name. CreateObjectGetItf answers whether the
// view offers the interface. Supported names: the registered ones, then every "Название" of
// "Платформа.Представления.Меню.ОписаниеМеню", which it names as its metadata source.
//
// TViewMenu, "Платформа.Представления.Меню.УстановитьКонтекстноеМеню": pops up the pop-up menu of
// the view in "Меню" (required) at the mouse cursor. A view over another control, or none,
// raises the invalid-cast error.
//
// RegisterMenuDef (the engine's "RegisterMenuDef"): the two menu layers' list classes, then
// "System.PopupMenu".
// Threads: the GUI thread.

#include "engine/components/uMetadataRowFactory.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kPopupMenuFactoryName = "System.PopupMenu";
inline constexpr const char* kViewMenuControllerName = "Платформа.Представления.Меню.УстановитьКонтекстноеМеню";

class TPopupMenuFactory : public ComImplements<TMetadataRowFactory> {
 public:
  TPopupMenuFactory();
  ComPtr<IUnknown> CreateObject(const std::string& name) override;
  bool CreateObjectGetItf(const std::string& name, const GUID& iid, ComPtr<IUnknown>& object,
                          IParamValues* params = nullptr) override;
  ComPtr<IObjectFactory> FindChild(const std::string& name) override;
  ComPtr<IObjectFactory> GetChild(const std::string& name) override;
};

class TViewMenu : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterMenuDef();

}  // namespace mv
