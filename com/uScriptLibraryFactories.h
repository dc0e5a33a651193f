#pragma once
// How script libraries become creatable by their class name ("CoreBase", "Encoding", ...).
//
// Each library unit holds one TScriptLibraryRegistration at namespace scope. While the library
// (libMarvesta.so) loads, it
//   - adds the class to the classes the server serves (ServerClasses, uClassFactories.h): the
//     host registers it as "Layers.<class name>" with its class ID, single-threaded, without a
//     type library, and creates it through the server's factory;
//   - registers a factory under the class name with the script engine's registry of libraries
//     (RegisterScriptLibrary, uAblNativeLibraries.h), so that a module path standing for the
//     library reaches it.
// Unloading the library takes the engine's factory back.
//
//   const TScriptLibraryRegistration registration{"Encoding", kEncodingClassId,
//                                                 CreateScriptLibrary<TEncodingImpl>};

#include <span>
#include <string_view>

#include "com/uClassFactories.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv {

template <class TLibrary>
ComPtr<IUnknown> CreateScriptLibrary() {
  return MakeCom<TLibrary>().template As<IUnknown>();
}

class TScriptLibraryRegistration {
 public:
  // `className` must outlive the library (a literal).
  TScriptLibraryRegistration(std::string_view className, const GUID& clsid, ComPtr<IUnknown> (*create)());
  ~TScriptLibraryRegistration();
  TScriptLibraryRegistration(const TScriptLibraryRegistration&) = delete;
  TScriptLibraryRegistration& operator=(const TScriptLibraryRegistration&) = delete;

 private:
  std::string_view className_;
};

// The script libraries registered so far, in the order their units loaded.
std::span<const TServerClass> ScriptLibraryClasses();

}  // namespace mv
