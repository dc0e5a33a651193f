/*
 * Turns the event table a subclass supplies into delegates and connection points, and fires events
 * with a parameter collection that handlers can write their answers into. Both lookup and listing
 * read the table afresh through Events(), so one entry there is enough to add an event.
 */
#include "workflow/states/uWorkflowEvents.h"

#include <string>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "workflow/states/uOptionalCachingDelegate.h"

namespace mv {

ComPtr<IControllerDelegate> TWorkflowEventedObject::CreateDelegateForEvent(const std::string& eventName) {
  for (const WorkflowEvent& event : Events()) {
    if (!SameText(event.name, eventName)) continue;
    // The delegate carries the table's spelling of the name, not the caller's.
    std::string name(event.name);
    switch (event.delegate) {
      case WorkflowDelegate::Plain: return MakeCom<TControllerDelegate>(name, 1);
      case WorkflowDelegate::Direct: return MakeCom<TDirectControllerDelegate>(name, 1);
      case WorkflowDelegate::BoolResult: return MakeCom<TBoolResultControllerDelegate>(name, event.answer, 1);
      case WorkflowDelegate::CachingBool: return MakeCom<TOptionalCachingOfBoolDelegate>(name, event.answer, true);
      case WorkflowDelegate::MergeLists: return MakeCom<TMergeListsControllerDelegate>(name, event.answer, 1);
    }
  }
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TWorkflowEventedObject::EnumConnectionPoints() {
  // The views borrow the table's text, so it must stay alive until the list is built.
  std::vector<std::string_view> names;
  for (const WorkflowEvent& event : Events()) names.push_back(event.name);
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), names);
}

ComPtr<IParamValues> TWorkflowEventedObject::Fire(std::string_view eventName, EventValues values) {
  auto params = MakeCom<TParamValues>();
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  FireEvent(eventName, params.Get());
  return params;
}

}  // namespace mv
