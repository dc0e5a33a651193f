/*
 * Passes one sender and its handler parameters to a series of scripts. The delegate creates a
 * listener for a script name, and each listener hands both values to its script as one two-element
 * array.
 */
#include "params/com/uConnectABLHandlers.h"

namespace mv {

void TConnectABLHandlersListener::Connect(const Variant& sender, const Variant& handlersParams) {
  RunScript(Variant::MakeArray({sender, handlersParams}));
}

void TConnectABLHandlersDelegate::Connect(const Variant& sender, const Variant& handlersParams) {
  for (auto scripts = CreateIterator(); scripts->HasNext();)
    QueryAs<IConnectABLHandlersListener>(scripts->Next().Get())->Connect(sender, handlersParams);
}

ComPtr<TABLListenerBase> TConnectABLHandlersDelegate::CreateListener(const std::string& scriptName) {
  return MakeCom<TConnectABLHandlersListener>(ComPtr<IUnknown>(Engine()), FolderPath(), scriptName);
}

}  // namespace mv
