/*
 * Turns the untyped collection of a call into a typed call on one panel parameter: each Execute
 * checks the required names, narrows the interface argument and passes the results to a virtual
 * operation. The two lookup helpers throw instead of answering nil, which lets their callers use
 * the result untested. Nothing is kept between calls.
 */
#include "params/older/uParamsConstraintProtocol.h"

#include "params/newer/uParamControllerProtocol.h"
#include "params/older/uParamsConstraintFactory.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

namespace mv {

ComPtr<IParamBase> ParamBaseArgument(IParamValues* params, const std::string& name, const std::string& className) {
  return InterfaceArgument<IParamBase>(params, name, "параметром панели", className);
}

ComPtr<IParamsConstraint> ParamsConstraintArgument(IParamValues* params, const std::string& name,
                                                   const std::string& className) {
  return InterfaceArgument<IParamsConstraint>(params, name, "моделью панели параметров", className);
}

ComPtr<ILayersManager> PanelLayersManager(const std::string& className, const std::string& method) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EIllegalArgumentException(className, "не могу получить менеждер слоев", method);
  return manager;
}

ComPtr<IParamsConstraint> ParamTemplatesModel(const std::string& className, const std::string& method) {
  // Nil stands for both an assembly nobody bears and a factory not registered, so both cases end
  // in the exception below.
  if (ComPtr<IParamsConstraint> model = FindParamsConstraint(kParamTemplatesAssembly)) return model;
  throw EIllegalArgumentException(
      className, std::string("Нет модели шаблонов параметров ") + kParamTemplatesAssembly, method);
}

void TEditButtonClickController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель"});
  // The temporary pointer lives until the full expression ends, so the parameter stays held for
  // the whole of ButtonClick.
  ButtonClick(*ParamBaseArgument(params, "Модель", ClassName()));
}

void TSetValueController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Текст"});
  // C++ leaves the evaluation order of these two arguments open, so with two bad values it is not
  // fixed which one raises.
  SetParamValue(*ParamBaseArgument(params, "Модель", ClassName()), params->Get_AsString("Текст"));
}

void TSetValueController::SetParamValue(IParamBase& param, const std::string& text) { param.SetValue(Variant(text)); }

void TSetCheckStateController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Состояние"});
  SetParamCheckState(*ParamBaseArgument(params, "Модель", ClassName()), params->Get_AsInteger("Состояние"));
}

}  // namespace mv
