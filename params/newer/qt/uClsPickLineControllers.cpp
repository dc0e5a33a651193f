#include "params/newer/qt/uClsPickLineControllers.h"

#include "params/newer/uParamControllerProtocol.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

namespace mv {

void TClsPickLineController::Perform(IParamDescription& param, IParamValues& call) {
  // The line is checked before the dialog shows, so a bad handle never costs the user a choice.
  TParamsProperty& line = HandleArgument<TParamsProperty>(&call, "Объект", ClassName());
  const std::optional<TClsPick> pick = Pick(param);
  if (!pick) return;
  call.Set_AsString("Значение", pick->text);
  line.SetCheckState(pick->checkState);
}

}  // namespace mv
