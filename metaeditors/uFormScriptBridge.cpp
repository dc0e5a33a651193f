/*
 * Looks up a form's parts for scripts, reporting a closed form as a result code.
 */
#include "metaeditors/uFormScriptBridge.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

HRESULT TFormScriptBridge::GetComponentByName(const std::string& name, ComPtr<IDispatch>& adapter) {
  // Cleared first, so a failed lookup leaves nil behind, not the caller's earlier pointer.
  adapter.Reset();
  return ComBoundary([&] {
    if (!lookup_) throw EBaseException("TFormScriptBridge", "Форма уже закрыта", "GetComponentByName");
    adapter = lookup_(name);
  });
}

}  // namespace mv
