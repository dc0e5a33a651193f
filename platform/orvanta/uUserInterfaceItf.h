#pragma once
// A user interface: a named screen declared in metadata, placed into a layout container, into a
// form or into a modal window of its own. It keeps its view, itself, its initialisation
// parameters and its inner objects in one object cache whose entries are also its properties;
// the property "ЕстьИзменения" tells whether the screen holds unsaved changes.
//
// Its events, fired with a new collection holding "Интерфейс" = the interface:
//   "ОбновлениеИнтерфейса" (Refresh), "ДоУстановки" and "ПослеУстановки" (Install, InstallInForm),
//   "ДоУдаления" and "ПослеУдаления" (Uninstall), "ИзменениеСодержимого" (NotifyContentChanged);
//   "ПолучитьНаличиеИзменений" (an empty collection; a handler answers "Результат") when nothing
//   else tells whether there are changes.
//
// Every placing operation and ShowModal need a view that is a layout control: without a view
// they raise "Попытка получить интерфейс ILayoutControl у неописанного представления", with a
// view of another kind "TStdUserInterface.Install: представление не поддерживает интерфейс
// ILayoutControl". Threads: the GUI thread; nothing is locked.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uLayoutItf.h"

namespace mv {

inline constexpr const char* kHasChangesProperty = "ЕстьИзменения";

struct IUserInterface : virtual IObject {
  MV_INTERFACE("{6D576BA6-F435-40E0-A90B-D6666A4B7CDA}", IObject);
  virtual ComPtr<IUnknown> GetView() = 0;
  virtual Variant GetProperty(const std::string& name) = 0;
  virtual void SetProperty(const std::string& name, const Variant& value) = 0;
  // Makes the view's control a child of the form behind `formHandle` (an object handle) with
  // the given alignment (the control alignment's numeric value); relays it out when it is a
  // container.
  virtual void InstallInForm(int64_t formHandle, int32_t alignment) = 0;
  // Hands the view to the container's layout manager with the constraint text; the control is
  // added to the container itself only when that manager does not place controls by area.
  virtual void Install(ILayoutContainer* container, const std::string& layoutProperties) = 0;
  // Takes the view out of the container it was installed into; without one, out of its form.
  virtual void Uninstall(ILayoutContainer* container) = 0;
  // Shows the interface in a new modal window under the caption; the window's modal result. The
  // window is taken down and freed on every way out.
  virtual int32_t ShowModal(const std::string& caption) = 0;
  virtual void NotifyContentChanged() = 0;
  // Copies every value into the cache, not owned; nothing for an empty collection.
  virtual void AddParams(IParamValues* params) = 0;
};

}  // namespace mv
