#pragma once
// Declared user interfaces (IUserInterface, platform/orvanta/uUserInterfaceItf.h).
//
// TStdUserInterface places and removes a view and keeps one object cache: "Интерфейс" (the
// interface, not owned), "Представление" (the view, owned when asked) and the initialisation
// parameters (not owned); every other cache entry is a property too. As IOwnedObjects it lists
// the objects the cache owns, in the cache's order, then itself; and the names of all cache
// entries joined by commas.
//
// "ЕстьИзменения" asks, in order: "Представление.Элемент[Кнопка_Сохранение].ЕстьИзменения"; the
// nested interfaces of "Связь.Кэш[КэшИнтерфейсов]" (the first True wins, a failing one is
// skipped; a Boolean read there is the answer); the event "ПолучитьНаличиеИзменений"; then, when
// the answer is False or missing, "Модель.ЕстьИзменения". A path read that fails counts as no
// value and is logged; an exception of an event handler passes to the caller.
//
// TDeclaredUserInterface::Create builds one from its definition (uUserInterfaceDefs.h): the view
// of the definition's view name through the object factory (as IView; "Представление с именем
// \"<name>\" не зарегистрировано" when nothing makes it), its inner objects through the cache
// filler, its own settings and handlers, and one run of its initialisation pipeline, while the
// view's control is parked on "FictiveForm". When a step fails, the half-built interface is
// finalised (its connections undone) and the error passes on. A definition that holds itself,
// directly or through other declared interfaces among its inner objects, is refused with its
// chain ("Описание интерфейса содержит само себя: А -> Б -> А"), as is a nesting deeper than 64.
//
// Finalize: a second call does nothing. An interface whose control still has a parent only lets
// its cache go; otherwise its events are dropped and the cache let go while the control is
// parked on "FictiveForm". Letting the cache go finalises what it owns, the view among them.
// The cache holds the interface itself, so an interface lives until it is finalised.
//
// Threads: the GUI thread.

#include <string>

#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/controls/uForm.h"
#include "ui/framework/uUserInterfaceDefs.h"

namespace mv {

namespace UserInterfaceEvent {
inline constexpr const char* Refresh = "ОбновлениеИнтерфейса";
inline constexpr const char* BeforeInstall = "ДоУстановки";
inline constexpr const char* AfterInstall = "ПослеУстановки";
inline constexpr const char* BeforeUninstall = "ДоУдаления";
inline constexpr const char* AfterUninstall = "ПослеУдаления";
inline constexpr const char* ContentChanged = "ИзменениеСодержимого";
inline constexpr const char* GetHasChanges = "ПолучитьНаличиеИзменений";
}  // namespace UserInterfaceEvent

class TStdUserInterface : public ComImplements<TEventedObject, IUserInterface, IRefreshable, IOwnedObjects> {
 public:
  // A new interface over the view with its cache filled.
  static ComPtr<TStdUserInterface> Create(ComPtr<IUnknown> view, bool ownsView, IParamValues* params);

  // IUserInterface
  ComPtr<IUnknown> GetView() override { return view_; }
  Variant GetProperty(const std::string& name) override { return Get_PropValue(name); }
  void SetProperty(const std::string& name, const Variant& value) override { Set_PropValue(name, value); }
  void InstallInForm(int64_t formHandle, int32_t alignment) override;
  void InstallInForm(TForm* form, TAlign alignment);
  void Install(ILayoutContainer* container, const std::string& layoutProperties) override;
  void Uninstall(ILayoutContainer* container) override;
  int32_t ShowModal(const std::string& caption) override;
  void NotifyContentChanged() override;
  void AddParams(IParamValues* params) override;

  void Refresh() override;
  bool HasChanges();

  // IOwnedObjects
  ComPtr<IList> GetOwnedObjects() override;
  std::string GetOwnedObjectNames() override;

  bool Finalized() override { return finalized_; }
  void Finalize() override;
  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 protected:
  TStdUserInterface(ComPtr<IUnknown> view, bool ownsView);
  // Puts the interface, the view and the parameters into the cache.
  void InitCache(IParamValues* params);
  // The view as a layout control; raises the two messages of the interface.
  ComPtr<ILayoutControl> GetViewControl();
  IObjectCache* Cache() const { return cache_.Get(); }

 private:
  void FireInterfaceEvent(const char* eventName);
  // The value at the path from the interface; Null when the read fails (the failure is logged).
  Variant ReadPath(const std::string& path);
  // The Boolean answer of the nested interfaces of "Связь.Кэш[КэшИнтерфейсов]", or Null.
  Variant NestedInterfacesHaveChanges();

  ComPtr<IUnknown> view_;
  bool ownsView_;
  ComPtr<IObjectCache> cache_;
  bool finalized_ = false;
};

class TDeclaredUserInterface : public ComImplements<TStdUserInterface> {
 public:
  static ComPtr<TDeclaredUserInterface> Create(IUserInterfaceDef* definition, IParamValues* params);

  std::string GetInternalObjectName() override { return name_; }
  // Disconnects the connections made for the interface first.
  void Finalize() override;

 private:
  TDeclaredUserInterface(ComPtr<IUnknown> view, std::string name);
  // The inner objects, the component set-up and the pipeline, the control parked meanwhile.
  void Build(IUserInterfaceDef& definition);

  std::string name_;
  ComPtr<IList> connections_;
};

}  // namespace mv
