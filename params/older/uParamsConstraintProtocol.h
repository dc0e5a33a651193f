#pragma once
// The calling protocol of the older panel's controllers, and the families that work on a
// parameter of the model alone.
//
// Every controller is one stateless instance registered by name (several may share a class):
// its Execute checks its required names with CheckRequiredParams under its class name, narrows
// the interface values it reads (a value without the interface raises EIllegalArgumentException
// "Параметр \"<name>\" не является <what>", method "Execute") and writes its answer, when it has
// one, into the same collection.
//
// The families, each with the operation its members override:
//   TEditButtonClickController  requires "Модель" (a parameter): ButtonClick(parameter)
//   TSetValueController         requires "Модель", "Текст": SetParamValue(parameter, text), by
//                               default the parameter's SetValue with the text as a string
//   TSetCheckStateController    requires "Модель", "Состояние" (an integer):
//                               SetParamCheckState(parameter, state)
//
// Threads: the host thread. Errors: as above; those of the parameters' listeners pass through.

#include <string>

#include "engine/manager/uLayersManagerItf.h"
#include "params/older/uParamsConstraintItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// The assembly whose parameter definitions are the templates of parameters the panel's
// controllers make in code (flag rows of enumerations, parameters of a layer's fields).
inline constexpr const char* kParamTemplatesAssembly = "Платформа.ПанельПараметров.СистемныеШаблоныПараметров";

// `name` of the call as a parameter of an older panel.
ComPtr<IParamBase> ParamBaseArgument(IParamValues* params, const std::string& name, const std::string& className);
// `name` of the call as an older panel's model.
ComPtr<IParamsConstraint> ParamsConstraintArgument(IParamValues* params, const std::string& name,
                                                   const std::string& className);
// The layers manager the panel's controllers reach the engine through. Without one raises
// EIllegalArgumentException "не могу получить менеждер слоев" with `className` as sender and
// `method` as the method name.
ComPtr<ILayersManager> PanelLayersManager(const std::string& className, const std::string& method);
// The shared model of the system parameter templates (kParamTemplatesAssembly) through
// "System.ParamsConstraint"; without one EIllegalArgumentException "Нет модели шаблонов
// параметров <assembly>".
ComPtr<IParamsConstraint> ParamTemplatesModel(const std::string& className, const std::string& method);

class TEditButtonClickController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  virtual void ButtonClick(IParamBase& param) = 0;
};

class TSetValueController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  virtual void SetParamValue(IParamBase& param, const std::string& text);
};

class TSetCheckStateController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  virtual void SetParamCheckState(IParamBase& param, int32_t state) = 0;
};

}  // namespace mv
