#pragma once
// What the older panel's screen controllers take from their call: a row of the parameter
// inspector, and the inspector behind a view.

#include <string>

#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsInspectorItf.h"

namespace mv {

class TParamsObjectInspector;

// `name` of the call as a row (IParamsPropertyItf); a value without it raises
// EIllegalArgumentException "Параметр \"<name>\" не является строкой инспектора параметров".
ComPtr<IParamsPropertyItf> RowArgument(IParamValues* params, const std::string& name, const std::string& className);
// The view's control as the parameter inspector; the invalid-cast error for a control of another
// class or none.
TParamsObjectInspector& InspectorOf(IViewControl& view);

}  // namespace mv
