#pragma once
// The connection scripts of the panel object: every script of one registry folder runs with the
// arguments [the panel object, the handler parameters it was given], in the folder's order.
// Such scripts usually register event handlers on the panel object. A failing script ends the
// round with its error.

#include <string>

#include "controllers/uLayerScriptHooks.h"

namespace mv {

struct IConnectABLHandlersListener : virtual IUnknown {
  MV_INTERFACE("{AC53B911-7BF4-4907-8F7F-EAD28C344165}", IUnknown);
  virtual void Connect(const Variant& sender, const Variant& handlersParams) = 0;
};

class TConnectABLHandlersListener : public ComImplements<TABLListenerBase, IConnectABLHandlersListener> {
 public:
  using ComImplements::ComImplements;
  void Connect(const Variant& sender, const Variant& handlersParams) override;
};

class TConnectABLHandlersDelegate : public ComImplements<TABLDelegate, IConnectABLHandlersListener> {
 public:
  using ComImplements::ComImplements;
  void Connect(const Variant& sender, const Variant& handlersParams) override;

 protected:
  ComPtr<TABLListenerBase> CreateListener(const std::string& scriptName) override;
};

}  // namespace mv
