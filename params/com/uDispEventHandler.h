#pragma once
// TDispEventHandler: a sink of one outgoing (event) interface, whose ID it keeps from creation.
// Asked for that ID it answers its raw dispatch (IDispatchParams); a subclass answers the events
// in Dispatch, with the arguments in declaration order.
//
// InvokeParams refuses named arguments (DISP_E_NONAMEDARGS), turns the arguments, which arrive
// last first, into declaration order, runs Dispatch and, when it answers 0, writes every
// by-reference argument back converted to the caller's type of it (a value that does not fit
// fails the call with DISP_E_OVERFLOW or DISP_E_TYPEMISMATCH). An exception in Dispatch becomes
// the failed result with its message. Host thread.

#include <span>

#include "com/automation/uServerObjects.h"
#include "platform/com/uDispatchParams.h"

namespace mv {

class TDispEventHandler : public ComImplements<TServerObjectRoot, IDispatchParams> {
 public:
  explicit TDispEventHandler(const GUID& eventsIID) : eventsIID_(eventsIID) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  HRESULT InvokeParams(int32_t dispid, TDispParams& params) override;

 protected:
  // Answers event `dispid`; `args` in declaration order, changed in place for by-reference ones.
  virtual HRESULT Dispatch(int32_t dispid, std::span<Variant> args) = 0;

 private:
  GUID eventsIID_;
};

// `value` as a by-reference argument of `type` holds it; raises EComError when it does not fit.
Variant ConvertToDispArgType(const Variant& value, TDispArgType type);

}  // namespace mv
