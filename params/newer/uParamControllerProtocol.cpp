/*
 * Turns raw call arguments into checked interfaces. The parameter and panel readers differ only in
 * the interface and the noun they pass to the shared template, and a value of the wrong kind ends
 * in one common throw.
 */
#include "params/newer/uParamControllerProtocol.h"

namespace mv {

std::string ValueText(const Variant& value) { return value.IsNullOrEmpty() ? std::string() : value.AsString(); }

void ThrowWrongArgument(const std::string& name, const std::string& what, const std::string& className) {
  throw EIllegalArgumentException(className, "Параметр \"" + name + "\" не является " + what, "Execute");
}

ComPtr<IParamDescription> ParamArgument(IParamValues* params, const std::string& name, const std::string& className) {
  return InterfaceArgument<IParamDescription>(params, name, "параметром ограничения", className);
}

ComPtr<IConstraintParams> PanelArgument(IParamValues* params, const std::string& name, const std::string& className) {
  return InterfaceArgument<IConstraintParams>(params, name, "панелью параметров ограничений", className);
}

}  // namespace mv
