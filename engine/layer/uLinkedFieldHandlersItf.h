#pragma once
// What a layer customizer asks of the linked-field handlers of the field-types subsystem.
//
// The handler factory is found in the object factory under kLinkedFieldHandlerFactoryName; as
// long as nothing is registered there, layers simply have no linked-field handlers.
// Threads: the layer's thread. Errors: EBaseException family.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

inline constexpr const char* kLinkedFieldHandlerFactoryName = "TLinkedFieldInfoFactory";

// One handler name the factory serves: its name in metadata ("HandlerName"), a caption for
// people and the class that implements it.
struct LinkedFieldHandlerEntry {
  std::string name;
  std::string caption;
  std::string className;
};

struct ILinkedFieldHandlerFactory : virtual IUnknown {
  MV_INTERFACE("{6C1F0E52-3B7A-4D8E-A5C4-9E2B7F1D3A60}", IUnknown);
  // Registers each entry whose name is not served yet.
  virtual void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>& entries) = 0;
  // A new handler of the class registered under the name; empty for an unknown name.
  virtual ComPtr<IUnknown> CreateHandler(const std::string& name) = 0;
};

}  // namespace mv
