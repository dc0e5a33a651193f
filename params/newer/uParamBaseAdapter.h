#pragma once
// TParamBaseAdapter: a parameter of an older panel (IParamBase) seen by the newer panel's
// controllers. The older parameter reports its edit button as "РедактироватьПоКлику"; the
// adapter turns that click into its own event "ВызватьСправочник", to which handbook calls are
// connected, and writes the value they answer back into the parameter. A controller may also ask
// it for the parameter's result ("ИмяСобытия" = "ПолучитьРезультат").
//
// Create connects a standard caller to the parameter's "РедактироватьПоКлику" with the mapping
// "ИмяСобытия=Константа:РедактироватьПоКлику,Модель=Параметры:Модель", the adapter being its
// controller and container.
//
// Events of the adapter (direct delegates; EnumConnectionPoints lists "ВызватьСправочник" only):
//   "ВызватьСправочник"  "Объект" = the handle of the parameter's inspector property (0 without
//                        one); an answered "Значение" goes into the parameter (SetValue), Null too
//   "ПолучитьРезультат"  "Параметр" = the same handle; an answered "Результат" is copied into
//                        the caller's collection
//
// Execute requires "ИмяСобытия" (CheckRequiredParams): "РедактироватьПоКлику" and
// "ПолучитьРезультат" fire the events above; any other name does nothing.
//
// Lifetime: the parameter holds the adapter through its event, the adapter holds the parameter,
// and the adapter's own listeners hold it as their container. Finalizing the parameter drops its
// listeners, which finalizes the adapter: it lets go of the parameter and of its own listeners,
// so neither object outlives the parameter's end. A finalized adapter's Execute does nothing.
//
// Threads: the host thread. Errors: a missing "ИмяСобытия" fails in CheckRequiredParams;
// exceptions of the connected controllers and of the parameter's SetValue pass through.

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

class TParamBaseAdapter : public ComImplements<TEventedObject, IController> {
 public:
  // Adapts `param` and connects to its click; a value without IParamBase raises
  // EIllegalArgumentException "Параметр не является параметром панели" (method "Create").
  static ComPtr<TParamBaseAdapter> Create(IUnknown* param);

  void Execute(IParamValues* params) override;
  void Finalize() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

  // The adapted parameter; nil once finalized.
  ComPtr<IParamBase> Param() const { return param_; }

 private:
  // A new collection holding the handle of the parameter's inspector property under `name`.
  ComPtr<IParamValues> PropertyParams(const char* name);

  ComPtr<IParamBase> param_;
};

}  // namespace mv
