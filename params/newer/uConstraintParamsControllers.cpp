#include "params/newer/uConstraintParamsControllers.h"

#include <string>

#include "params/newer/uConstraintParams.h"
#include "params/newer/uResultBuilders.h"
#include "platform/orvanta/uController.h"

namespace mv {

void RegisterConstraintParamsControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";
  const auto named = [&](const char* rest) { return std::string(kParam) + rest; };
  registrator->RegisterInstance(named("СтрокаПолучитьРезультат"), MakeCom<TGetResultParamStringController>());
  registrator->RegisterInstance(named("ПеречислениеПолучитьРезультат"), MakeCom<TGetResultParamEnumController>());
  registrator->RegisterInstance(named("СлойПолучитьРезультат"), MakeCom<TGetResultParamLayerController>());
  registrator->RegisterInstance(named("ФлагПолучитьРезультат"), MakeCom<TGetResultParamCheckController>());
  registrator->RegisterInstance(named("ТипДатыУниверПолучитьРезультат"),
                                MakeCom<TGetResultParamDateTypeUnivController>());
  registrator->RegisterInstance(named("СостоянияПолучитьРезультат"), MakeCom<TGetResultParamStateController>());
  registrator->RegisterInstance(named("СсылкаПолучитьРезультат"), MakeCom<TGetResultParamRefController>());
  registrator->RegisterInstance(named("ПолучитьРезультатПодчиненных"), MakeCom<TGetResultFromChildsController>());
  registrator->RegisterInstance(named("ДатаИнтервалПолучитьРезультат"), MakeCom<TGetResultParamDateRangeController>());
  registrator->RegisterInstance(kGetPanelResultName, MakeCom<TGetResultCPController>());
  registrator->RegisterInstance(kDelParamFromPanelName, MakeCom<TDelParamFromPCController>());
}

}  // namespace mv
