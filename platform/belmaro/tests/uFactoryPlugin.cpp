// A loadable module standing in for one of the system's two shared libraries: it registers and
// looks up objects through the process-wide object factory it links against.

#include <string>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"

extern "C" {

// Registers a ready object under `name` holding `text`.
__attribute__((visibility("default"))) void PluginRegister(const char* name, const char* text) {
  mv::ObjectFactory()->RegisterObject(name, mv::MakeCom<mv::TStringValue>(text));
}

// The text of the object registered under `name`, or "" when the factory has none.
__attribute__((visibility("default"))) const char* PluginLookup(const char* name) {
  static thread_local std::string text;
  auto object = mv::CreateObjectAs<mv::IValueBox>(name);
  text = object ? object->Value().AsString() : std::string();
  return text.c_str();
}
}
