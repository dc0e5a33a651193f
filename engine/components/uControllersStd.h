#pragma once
// TStdControllerCaller: the caller that handler connections, pipelines and value references put
// between an event and a controller. Beside the sources of its base it reads and writes paths of
//   "" or "Контейнер"  the container object (no value when the caller has none),
//   "Фабрика"          the process-wide object factory (read only),
//   "Параметры"        the event's parameter collection (a plain name, or a path through the
//                      object held in a parameter),
// and it passes a mapping's value through the converter the mapping names (a controller that
// also answers IValueConverter, created anew for every use).

#include <string>

#include "platform/orvanta/uControllerCaller.h"

namespace mv {

struct IValueConverter : virtual IObject {
  MV_INTERFACE("{20F9F2F0-2295-4D90-B222-07679752132A}", IObject);
  virtual Variant Convert(const Variant& value) = 0;
};

struct IStdControllerCaller : virtual IObject {
  MV_INTERFACE("{29F616BC-BF5A-45E3-8611-ECA2FE9E72D9}", IObject);
  virtual ComPtr<IController> Get_Controller() = 0;
  // Kept only for connections whose object appears later.
  virtual ComPtr<IControllerConnectionDef> Get_ConnectionDef() = 0;
  virtual ComPtr<IObject> Get_Container() = 0;
};

class TStdControllerCaller : public ComImplements<TAbstractControllerCaller, IStdControllerCaller> {
 public:
  TStdControllerCaller(ComPtr<IObject> container, const std::string& mappingText, ComPtr<IController> controller);

  ComPtr<IController> Get_Controller() override { return Controller(); }
  ComPtr<IControllerConnectionDef> Get_ConnectionDef() override { return connectionDef_; }
  ComPtr<IObject> Get_Container() override { return container_; }
  // Keeps a detached copy of the definition.
  void KeepConnectionDef(IControllerConnectionDef* definition);

  bool GetValueFromSource(IParamValues* params, const std::string& sourceName, const std::string& sourceString,
                          Variant& value) override;
  void SetValueToSource(IParamValues* params, const std::string& sourceName, const std::string& sourceString,
                        const Variant& value) override;
  Variant PrepareValue(const Variant& value, ICallerParamMappingDef* mapping) override;

 private:
  ComPtr<IObject> container_;
  ComPtr<IControllerConnectionDef> connectionDef_;
};

// Makes TStdControllerCaller the caller of controllers connected from definitions
// (TEventedObject::ConnectController); part of the component model's start-up.
void RegisterStdControllerCaller();

}  // namespace mv
