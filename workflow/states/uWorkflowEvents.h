#pragma once
// TWorkflowEventedObject: the base of the workflow's evented objects (workflows, jumps, their
// per-layer companions, actions). Each names its events in one table; the table decides the
// delegate an event gets, what EnumConnectionPoints lists after the inherited points, and a
// name outside the table goes to TEventedObject. Fire builds an event's fresh parameter
// collection and answers it, so the firer reads the handlers' answers from it.
//
// Threads: the host thread.

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

enum class WorkflowDelegate {
  Plain,        // TControllerDelegate
  Direct,       // TDirectControllerDelegate
  BoolResult,   // TBoolResultControllerDelegate, answer under `answer`
  CachingBool,  // TOptionalCachingOfBoolDelegate with caching on, answer under `answer`
  MergeLists,   // TMergeListsControllerDelegate, the lists under `answer`
};

struct WorkflowEvent {
  std::string_view name;
  WorkflowDelegate delegate;
  const char* answer = "Результат";
};

class TWorkflowEventedObject : public ComImplements<TEventedObject> {
 public:
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  using EventValues = std::initializer_list<std::pair<const char*, Variant>>;
  // Fires `eventName` with a new collection holding `values`; answers the collection.
  ComPtr<IParamValues> Fire(std::string_view eventName, EventValues values);

 protected:
  virtual std::span<const WorkflowEvent> Events() const = 0;
};

}  // namespace mv
