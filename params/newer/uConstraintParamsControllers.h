#pragma once
// The named controllers of the newer parameter panel in "System.Controllers", registered in the
// panel block's fixed order (uConstraintParamsControllers.cpp holds the table): initialisation
// and pick lists (uPickListControllers.h), value, check and drop-down requests
// (uParamRequestControllers.h), classifier codes (uClsParamControllers.h), the result builders
// (uResultBuilders.h), grouping (uGroupParamControllers.h), the input-form filter
// (uBudgetClsParamControllers.h, uBudgetClsHeaderFilter.h) and the panel's own.
//
// The rows of the inspector's lines, binds and edit buttons are built by the screens' library
// (params/newer/qt), which fills them in with SetConstraintParamsController before the engine
// starts; an engine without screens registers the other rows only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/orvanta/uControllerItf.h"

namespace mv {

using TParamControllerMaker = ComPtr<IController> (*)();

// Gives the row of that name its maker; raises EBaseException "Неизвестный контроллер панели
// параметров: <name>" for a name the table does not hold.
void SetConstraintParamsController(std::string_view name, TParamControllerMaker make);

// The names of the table's rows in registration order (the amendment parameters' controllers,
// which register themselves, left out).
std::vector<std::string> ConstraintParamsControllerNames();

// Called once by the layers manager's start: one instance per row that has a maker, in row
// order; the two pick-list rows register their class, so every lookup makes a new one.
void RegisterConstraintParamsControllers();

}  // namespace mv
