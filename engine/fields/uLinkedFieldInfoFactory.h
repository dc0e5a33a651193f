#pragma once
// The factory of linked-field handlers: handler names of the metadata ("HandlerName") to handler
// classes. A new factory serves the eleven calculating handlers; a layer customizer adds the
// handbook handlers of its table. The object factory makes a new one for every request of
// "TLinkedFieldInfoFactory" (RegisterLinkedFieldInfoFactory).
//
// Handler classes are known by name process-wide: the calculating handlers and those of the
// organisation and classifier handbooks are known from the start; other units add theirs with
// RegisterLinkedFieldClass. A handler name whose class nobody knows creates nothing.
// Threads: the layer's thread. Errors: none of its own.

#include <functional>
#include <string>
#include <vector>

#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {

using LinkedFieldClassCreator = std::function<ComPtr<TLinkedFieldInfo>()>;

// Makes a handler class known under its class name (a known name keeps its first creator).
void RegisterLinkedFieldClass(const std::string& className, LinkedFieldClassCreator creator);

class TLinkedFieldInfoFactory : public ComImplements<TBaseObject, ILinkedFieldHandlerFactory> {
 public:
  // Serves the calculating handlers: "SimpleCopy", "SimpleNullCopy", "Sum", "ActiveSum", "Sub",
  // "ActiveSub", "Multiply", "PercentValue", "PercentValueWithNull", "QuarterMonth", "Expression".
  TLinkedFieldInfoFactory();

  // Serves `name` (without regard to case) by the class, unless the name is served already.
  void RegisterHandler(const std::string& name, const std::string& className);
  void RegisterHandlers(const std::vector<LinkedFieldHandlerEntry>& entries) override;
  ComPtr<IUnknown> CreateHandler(const std::string& name) override;
  // The served names as "name=class", in registration order.
  const std::vector<std::string>& HandlerTexts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

// Handler tables (name, caption stored between double quotes, class).
// The names, or with `captions` the captions as stored, joined by ",".
std::string HandlerInfosToCommaText(const std::vector<LinkedFieldHandlerEntry>& table, bool captions);
// The caption of the row named exactly `name`, without its quotes (the last such row wins);
// empty when none.
std::string GetHandlerCaption(const std::vector<LinkedFieldHandlerEntry>& table, const std::string& name);
std::string GetHandlerNameByIndex(const std::vector<LinkedFieldHandlerEntry>& table, size_t index);

// Registers "TLinkedFieldInfoFactory" in the object factory: a new factory per request.
void RegisterLinkedFieldInfoFactory();

}  // namespace mv
