#pragma once
// The classes the library serves and their factories, in the order the library sets them up:
// the automation objects of the layers manager, then (when the parameter panel is built) the
// panel object "spLayer" and its parameter-event handlers, then the view wafer's form, then the
// electronic-signature servers.

#include <span>
#include <string_view>

#include "platform/com/uClassFactory.h"
#include "platform/com/uComPtr.h"

namespace mv {

enum class TThreadingModel { Apartment, Free, Single };
// The name the class registry knows the model by ("Apartment", "Free", "Single").
std::string_view ThreadingModelName(TThreadingModel model);

enum class TFactoryKind {
  AutomationObject,
  // An ActiveX form: registered as a control as well (toolbox bitmap, status bits, type library).
  ActiveXForm,
  // A library of the script language (uScriptLibraryFactories.h): no type library describes it.
  ScriptLibrary,
  // An object called through its own interfaces only (the signature servers): no type library
  // describes it.
  PlainObject,
};

// A class of the library; its name and description are those of its co-class in the type
// library "Layers".
struct TServerClass {
  std::string_view name;
  GUID clsid;
  TFactoryKind kind;
  TThreadingModel threading;
  // Makes a new object of the class; null while the library does not make its objects yet.
  ComPtr<IUnknown> (*create)();
};

// Every class of the library, each served by one multi-instance factory: the fixed ones, then
// the script libraries registered while the library loaded.
std::span<const TServerClass> ServerClasses();
// The class with `clsid`, or null.
const TServerClass* FindServerClass(const GUID& clsid);
// A new factory of `serverClass`; it counts as a live server object until its final release.
ComPtr<IClassFactory> MakeClassFactory(const TServerClass& serverClass);

}  // namespace mv
