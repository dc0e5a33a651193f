#pragma once
// The script bridge a form makes on the first request (uScriptFormItf.h). The form's lookup
// answers each name; the bridge turns what the lookup raises into a result code. The form lets
// go of its bridge when it goes (Detach): a script still holding the bridge then gets the code
// of "Форма уже закрыта" instead of reaching a freed form. Counted by the library's server like
// the forms, so the library stays loaded while a script holds a bridge. Host thread (the GUI
// thread).

#include <functional>
#include <string>

#include "metaeditors/uScriptFormItf.h"
#include "metaeditors/uLayersComServer.h"

namespace mv {

class TFormScriptBridge : public ComImplements<TLayersServerObject, IScriptFormBridge> {
 public:
  // The adapter of the form's part named by the argument; nil when none answers to it.
  using TLookup = std::function<ComPtr<IDispatch>(const std::string&)>;

  explicit TFormScriptBridge(TLookup lookup) : lookup_(std::move(lookup)) {}

  HRESULT GetComponentByName(const std::string& name, ComPtr<IDispatch>& adapter) override;
  // The form is gone: every lookup fails from now on.
  void Detach() { lookup_ = nullptr; }

 private:
  TLookup lookup_;
};

}  // namespace mv
