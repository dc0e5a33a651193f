#pragma once
// What scripts reach of a form of the metadata editor library: its script bridge, which finds the
// form's parts by name and hands them out as objects scripts call by name (the control adapter of
// a control, the dataset adapter of a data set). The bridge is a boundary object: what fails
// inside it comes back as a result code with the error information of the current thread
// (platform/com/uHResult.h), never as an exception. Host thread (the GUI thread).

#include <string>

#include "platform/com/uDispatch.h"
#include "platform/com/uHResult.h"

namespace mv {

struct IScriptFormBridge : virtual IUnknown {
  MV_INTERFACE("{960A696F-FF80-4CF0-BF59-34F2568E8E77}", IUnknown);
  // The adapter of the form's part named `name`: S_OK with `adapter` set, or S_OK with `adapter`
  // nil when nothing of the form answers to the name. When the lookup fails (the form is gone,
  // or making the adapter raised) `adapter` is nil and the answer is the failure's code.
  virtual HRESULT GetComponentByName(const std::string& name, ComPtr<IDispatch>& adapter) = 0;
};

// A form that offers scripts a bridge.
struct IScriptForm : virtual IUnknown {
  MV_INTERFACE("{E1C974D3-A201-49C6-853B-F2592649B324}", IUnknown);
  // The form's bridge, made on the first request and the same one afterwards; it outlives the
  // form when a script holds it, and then fails every lookup.
  virtual ComPtr<IScriptFormBridge> GetABLForm() = 0;
};

}  // namespace mv
