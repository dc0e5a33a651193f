/*
 * Turns call arguments and views into the inspector types the panel's controllers work with,
 * raising an error instead of returning null.
 */
#include "params/older/qt/uPanelViewArguments.h"

#include "params/newer/uParamControllerProtocol.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"

namespace mv {

ComPtr<IParamsPropertyItf> RowArgument(IParamValues* params, const std::string& name, const std::string& className) {
  return InterfaceArgument<IParamsPropertyItf>(params, name, "строкой инспектора параметров", className);
}

TParamsObjectInspector& InspectorOf(IViewControl& view) {
  TControl* control = view.GetControl();
  auto* inspector = dynamic_cast<TParamsObjectInspector*>(control);
  // A view without a control also ends here, since casting null gives null; the error then names
  // "nil".
  if (!inspector) RaiseInvalidCast(control ? control->ClassName() : "nil", "TParamsObjectInspector");
  return *inspector;
}

}  // namespace mv
