#include "params/newer/uParamControllerProtocol.h"

namespace mv {

void ThrowWrongArgument(const std::string& name, const std::string& what, const std::string& className) {
  throw EIllegalArgumentException(className, "Параметр \"" + name + "\" не является " + what, "Execute");
}

ComPtr<IParamDescription> ParamArgument(IParamValues* params, const std::string& name, const std::string& className) {
  auto param = QueryAs<IParamDescription>(params->Get_Value(name).IfUnknown());
  if (!param) ThrowWrongArgument(name, "параметром ограничения", className);
  return param;
}

ComPtr<IConstraintParams> PanelArgument(IParamValues* params, const std::string& name, const std::string& className) {
  auto panel = QueryAs<IConstraintParams>(params->Get_Value(name).IfUnknown());
  if (!panel) ThrowWrongArgument(name, "панелью параметров ограничений", className);
  return panel;
}

}  // namespace mv
