#pragma once
// The grid a controller's parameter names: by the grid control's object handle, or through a
// view over it (IViewControl). Raises "Неверная ссылка на объект" for a dead handle and the
// invalid-cast error for a control that is no TCoolGrid.

#include "platform/orvanta/uControllerItf.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

TCoolGrid& GridOfParam(IParamValues* params, const char* name);

}  // namespace mv
