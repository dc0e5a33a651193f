/*
 * Turns a controller's parameter into a reference to a grid or raises, so callers need no null
 * check of their own.
 */
#include "workflow/states/qt/uGridParam.h"

#include "engine/fields/uCommonUtils.h"
#include "platform/controls/uControlView.h"

namespace mv {

TCoolGrid& GridOfParam(IParamValues* params, const char* name) {
  const Variant value = params->Get_Value(name);
  TControl* control = nullptr;
  if (value.IsNumeric()) {
    control = ResolveHandleAs<TControl>(value.AsInt64());
    if (!control) RaiseBadHandle(value.AsInt64());
  } else {
    control = SupportsOrRaise<IViewControl>(value.AsUnknown().Get(), "IViewControl")->GetControl();
  }
  auto* grid = dynamic_cast<TCoolGrid*>(control);
  // A view without a control also ends here, reported as "nil".
  if (!grid) RaiseInvalidCast(control ? control->ClassName() : "nil", "TCoolGrid");
  return *grid;
}

}  // namespace mv
