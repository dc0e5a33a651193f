/*
 * Bridges a click on an older panel's parameter to controllers that expect the newer panel's
 * handbook call. Create chains the click event through a standard caller and a small link object
 * to Execute, which fires the adapter's own event and carries the answer back: into the parameter
 * for a click, into the caller's collection for a result request. The parameter pointer is the
 * state they share, and Execute does its work only while it is set. Teardown starts in the link's
 * destructor, which calls Finalize.
 */
#include "params/newer/uParamBaseAdapter.h"

#include <array>
#include <string_view>

#include "engine/components/uControllersStd.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

constexpr const char* kClickEvent = "РедактироватьПоКлику";
constexpr const char* kHandbookEvent = "ВызватьСправочник";
constexpr const char* kResultEvent = "ПолучитьРезультат";
constexpr const char* kClickMapping = "ИмяСобытия=Константа:РедактироватьПоКлику,Модель=Параметры:Модель";

// What the parameter's click reaches: it runs the adapter, and finalizes it when the parameter
// lets go of its listeners, so the references the adapter holds do not keep both alive.
class TClickLink : public ComImplements<TBaseObject, IController> {
 public:
  explicit TClickLink(ComPtr<TParamBaseAdapter> adapter) : adapter_(std::move(adapter)) {}
  ~TClickLink() override {
    try {
      adapter_->Finalize();
    } catch (...) {  // a destructor must not throw; the adapter is dropped all the same
    }
  }
  void Execute(IParamValues* params) override { adapter_->Execute(params); }

 private:
  ComPtr<TParamBaseAdapter> adapter_;
};

}  // namespace

ComPtr<TParamBaseAdapter> TParamBaseAdapter::Create(IUnknown* param) {
  auto adapted = QueryAs<IParamBase>(param);
  if (!adapted) throw EIllegalArgumentException("TParamBaseAdapter", "Параметр не является параметром панели", "Create");
  auto adapter = MakeCom<TParamBaseAdapter>();
  adapter->param_ = adapted;
  // The caller gets the link rather than the adapter as its controller, because the link's
  // destruction is the signal that the parameter has dropped the connection.
  auto caller = MakeCom<TStdControllerCaller>(QueryAs<IObject>(adapter), kClickMapping,
                                              ComPtr<IController>(MakeCom<TClickLink>(adapter)));
  QueryAs<IEventedObject>(adapted)->ConnectController(kClickEvent, ComPtr<IController>(caller));
  return adapter;
}

ComPtr<IParamValues> TParamBaseAdapter::PropertyParams(const char* name) {
  auto call = MakeCom<TParamValues>();
  auto link = QueryAs<IParamPropertyLink>(param_);
  // Either step can be missing, and both cases give the handle 0, so a handler has to accept 0.
  HandleOwner* property = link ? link->GetProperty() : nullptr;
  call->Set_AsInteger(name, property ? property->ObjectHandle() : 0);
  return call;
}

void TParamBaseAdapter::Execute(IParamValues* params) {
  // The name check comes before the finalized test, so a missing event name fails even on a
  // finalized adapter.
  CheckRequiredParams(ClassName(), params, {"ИмяСобытия"});
  if (!param_) return;
  const std::string event = params->Get_AsString("ИмяСобытия");
  if (event == kClickEvent) {
    ComPtr<IParamValues> call = PropertyParams("Объект");
    FireEvent(kHandbookEvent, call.Get());
    // A handler may finalize the adapter while the event runs, which clears param_, hence the
    // second test. An answer of 5 leads to SetValue(5); without an answer SetValue is not called.
    if (call->HasValue("Значение") && param_) param_->SetValue(call->Get_Value("Значение"));
  } else if (event == kResultEvent) {
    ComPtr<IParamValues> call = PropertyParams("Параметр");
    FireEvent(kResultEvent, call.Get());
    if (call->HasValue("Результат")) params->Set_Value("Результат", call->Get_Value("Результат"));
  }
}

void TParamBaseAdapter::Finalize() {
  param_.Reset();
  TEventedObject::Finalize();
}

ComPtr<IControllerDelegate> TParamBaseAdapter::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kHandbookEvent) || SameText(eventName, kResultEvent))
    return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TParamBaseAdapter::EnumConnectionPoints() {
  static constexpr std::array<std::string_view, 1> kListed{kHandbookEvent};
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kListed);
}

}  // namespace mv
