#pragma once
// The linked-field kinds of the library's document forms and where the forms get them.
//
// The library makes its kind classes known process-wide under class names of its own
// ("Layers.<class>"), when it is loaded (RegisterDocumentLinkedFieldClasses, called once from
// the library's entry points); the engine's classes of the same short name keep theirs. A
// document form's linked-field factory serves the engine's calculating handlers and then the
// kinds below, by kind name: the hierarchical form's six, and for the task documents form its
// three after them. A kind name a factory already serves keeps its first class.
// Threads: registration before any form is made; factories on the host's GUI thread.

#include <vector>

#include "engine/layer/uLinkedFieldHandlersItf.h"

namespace mv::documents {

// "Organization", "FacialAcc", "BuhOperationCls", "BudTree", "Cls", "HandBook", in this order.
const std::vector<LinkedFieldHandlerEntry>& HierarchicalFormKinds();
// "Layer", "User", "ExecuterUser".
const std::vector<LinkedFieldHandlerEntry>& TaskFormKinds();

void RegisterDocumentLinkedFieldClasses();

// A new factory of the hierarchical form; with `taskKinds`, of the task documents form.
ComPtr<ILinkedFieldHandlerFactory> CreateDocumentLinkedFieldFactory(bool taskKinds);

}  // namespace mv::documents
