/*
 * Lets a script create a controller by name and run it. The type of the optional second argument
 * decides whether the controller works on a converted copy or on the script's own collection.
 */
#include "engine/components/uAblEngineRoutines.h"

#include "engine/components/uComValueConversion.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kCallController = "ВызватьКонтроллер";

// The answers are copied back only after Execute returns, so a controller that raises leaves this
// step undone.
void ExecuteWithVariables(IController& controller, IVariables& variables) {
  ComPtr<IParamValues> params = VariablesToParamValues(&variables);
  controller.Execute(params.Get());
  ParamValuesToVariables(params.Get(), ComPtr<IVariables>(&variables));
}

Variant CallController(std::span<Variant> args) {
  ComPtr<IController> controller = CreateController(args[0].AsString());
  if (args.size() == 1) {
    controller->Execute(MakeCom<TParamValues>().Get());
    return {};
  }
  const ComPtr<IUnknown> collection = args[1].IsUnknown() ? args[1].AsUnknown() : ComPtr<IUnknown>();
  // Variables are asked for first, so an object offering both interfaces takes the copying route.
  if (auto variables = QueryAs<IVariables>(collection)) {
    ExecuteWithVariables(*controller, *variables);
  } else if (auto params = QueryAs<IParamValues>(collection)) {
    controller->Execute(params.Get());
  } else {
    throw EIllegalArgumentException(kCallController, "Параметры контроллера должны быть коллекцией переменных",
                                    kCallController);
  }
  return {};
}

}  // namespace

std::vector<TAblNativeRoutine> EngineScriptRoutines() { return {{kCallController, 1, 2, CallController}}; }

}  // namespace mv
