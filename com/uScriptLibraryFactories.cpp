/*
 * Collects the server's script library classes from registration objects as the library loads, and
 * gives the script engine a matching factory for each.
 */
#include "com/uScriptLibraryFactories.h"

#include <string>
#include <vector>

#include "platform/host/uAblNativeLibraries.h"

namespace mv {

namespace {
// Filled while the library loads, before anyone asks for the server's classes.
std::vector<TServerClass>& Registered() {
  // Built on the first call, so a registration object in another unit can add to it whatever order
  // the units' globals are initialised in.
  static std::vector<TServerClass> classes;
  return classes;
}
}  // namespace

TScriptLibraryRegistration::TScriptLibraryRegistration(std::string_view className, const GUID& clsid,
                                                       ComPtr<IUnknown> (*create)())
    : className_(className) {
  Registered().push_back({className, clsid, TFactoryKind::ScriptLibrary, TThreadingModel::Single, create});
  // The engine's registry wants an IScriptLibrary, so the lambda converts what `create` returns at
  // each creation.
  RegisterScriptLibrary(std::string(className), [create] { return create().As<IScriptLibrary>(); });
}

TScriptLibraryRegistration::~TScriptLibraryRegistration() { UnregisterScriptLibrary(std::string(className_)); }

std::span<const TServerClass> ScriptLibraryClasses() { return Registered(); }

}  // namespace mv
