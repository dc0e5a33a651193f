#pragma once
// The older parameter panel's screen controllers, by the names its metadata uses
// ("Платформа.ПанельПараметров.*"): one shared instance each in "System.Controllers", in table
// order. The start-up registers them with the layer screens.
//
// Threads: the GUI thread, while the layers manager starts. Errors: as RegisterUiControllers.

#include <span>

#include "ui/layer/registration/uLayerViewsRegistration.h"

namespace mv {

std::span<const TUiControllerRow> ParamsPanelUiControllers();

void RegisterParamsPanelUiControllers();

}  // namespace mv
