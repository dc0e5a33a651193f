/*
 * Ties the full names of the parameter panel's controllers to functions that make them. The one
 * install call hands over a name and a factory's address for each controller, and creates no
 * controller itself. The names cover building the lines, typed values, edit buttons and drop-down
 * lists, and making or breaking the binds between lines and parameters. It has to run before a
 * controller is created by one of these names.
 */
#include "params/newer/qt/uConstraintParamsScreen.h"

#include "params/newer/qt/uClsPickLineControllers.h"
#include "params/newer/qt/uParamLineControllers.h"
#include "params/newer/qt/uParamLineRequests.h"
#include "params/newer/qt/uParamViewBinds.h"
#include <string>

#include "params/newer/uConstraintParamsControllers.h"

namespace mv {

namespace {

// Turns each controller class into a plain function of one type, returning IController, so that
// all fit the same registration call.
template <class T>
ComPtr<IController> Make() {
  return MakeCom<T>();
}

}  // namespace

void InstallConstraintParamsScreenControllers() {
  // Both prefixes end in the dot, so a suffix is appended as it is.
  const std::string param = "Платформа.ПараметрыОграничений.Параметр.";
  const std::string panel = "Платформа.ПараметрыОграничений.";
  SetConstraintParamsController(param + "ОбновитьПанельПараметров", &Make<TUpdateInspectorController>);
  SetConstraintParamsController(panel + "ПостроитьПараметрыДляПредставления",
                                &Make<TCustomizeParamsColletcionController>);
  SetConstraintParamsController(param + "ПостроитьПараметрДляПредставления", &Make<TCustomizeParamByModelController>);
  SetConstraintParamsController(param + "УстановитьЗначение", &Make<TSetValueParamController>);
  SetConstraintParamsController(param + "ВызватьСправочник", &Make<TEditButtonClickParamController>);
  // This button and the next share the flow of a pick and differ in which codes they offer, so
  // each has its own name beside the general edit button.
  SetConstraintParamsController(param + "ВызватьСправочникДляКлассификатора", &Make<TEditButtonClickClsParamController>);
  SetConstraintParamsController(param + "ВызватьСправочникДляЛицСчета", &Make<TEditButtonClickFacAccClsParamController>);
  SetConstraintParamsController(param + "РаскрытьВыпадающийСписок", &Make<TDropDownListParamController>);
  SetConstraintParamsController(param + "УстановитьЗначениеДляСлоя", &Make<TSetValueParamLayerPickListController>);
  SetConstraintParamsController(param + "ПредставлениеПолучитьЗначение", &Make<TGetValuePropController>);
  SetConstraintParamsController(param + "ДобавитьПодчиненныйПараметрВПредставление",
                                &Make<TAddChildParamToViewController>);
  SetConstraintParamsController(param + "УдалитьПодчиненныйПараметрИзПредставления",
                                &Make<TDelChildParamToViewController>);
  SetConstraintParamsController(panel + "ДобавитьПараметрВКоллекцию", &Make<TAddParamToViewController>);
  SetConstraintParamsController(panel + "УдалитьПараметрИзКоллекции", &Make<TDelParamToViewController>);
  SetConstraintParamsController(param + "РазорватьСвязьДляПодчиненногоПараметра",
                                &Make<TDisconnectFinalizeBindForChildController>);
}

}  // namespace mv
