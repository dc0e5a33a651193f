/*
 * Ties the names that the panel's metadata uses for its actions to the controller classes that
 * carry them out. SharedUiController makes one table row from a class and a name,
 * ParamsPanelUiControllers hands the table out as a span, and RegisterParamsPanelUiControllers
 * passes that span on to RegisterUiControllers. The table is the sole state here and is const. Its
 * classes range from those that build inspector rows from a model to the one that collapses the
 * panel; a new one needs its header included above and a row in the table.
 */
#include "params/older/qt/uParamsPanelUiControllers.h"

#include "params/older/qt/uClassifierParamControllers.h"
#include "params/older/qt/uEnumParamControllers.h"
#include "params/older/qt/uLayerParamViewControllers.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamRowResults.h"
#include "params/older/qt/uParamRowSetters.h"
#include "params/older/qt/uParamsChildBinds.h"
#include "params/older/qt/uParamsPanelCollapse.h"
#include "params/older/qt/uParamsViewBuilders.h"
#include "params/older/uConstraintTypes.h"
#include "params/older/uCustomParamControllers.h"
#include "params/older/uLayerFieldParamsBuilder.h"
#include "params/older/uLayerParamControllers.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "params/older/uReadParamsFromModel.h"

namespace mv {

// The span borrows the table, so a caller may keep it after the call returns, and two calls give
// views of the same rows rather than separate copies. Nothing is passed to RegisterUiControllers
// at this point, so asking for the rows and registering them remain two separate steps.
std::span<const TUiControllerRow> ParamsPanelUiControllers() {
  // A function-local static is built when the first call gets here, not while the program loads,
  // so constructing the rows does not depend on the order in which other files' globals are
  // initialized. It has to stay static: the returned span merely points at the array, and an
  // automatic one would be gone on return. The compiler checks the class in a row but not the
  // string, so a name must match the metadata letter for letter, even where its spelling looks
  // odd; for example "Платформа.ПанельПараметров.Параметр.УдалитьСПредставления" is what leads to
  // TDeleteParmaFromView.
  static const TUiControllerRow controllers[] = {
      SharedUiController<TReadParamsFromModelVules>("Платформа.ПанельПараметров.СчитатьОграничения"),
      SharedUiController<TBuildParamsViewFromModel>("Платформа.ПанельПараметров.ПредставлениеПостроитьПараметрыПоМодели"),
      SharedUiController<TBuildParamViewFromModel>("Платформа.ПанельПараметров.ПредставлениеПостроитьПараметрПоМодели"),
      SharedUiController<TAdditionLayerParamController>("Платформа.ПанельПараметров.ДобавитьПараметрСлой"),
      SharedUiController<TAdditionCLSParamController>("Платформа.ПанельПараметров.ДобавитьПараметрКлассификатор"),
      SharedUiController<TAdditionIntParamController>("Платформа.ПанельПараметров.ДобавитьПараметрЦелое"),
      SharedUiController<TAdditionFloatParamController>("Платформа.ПанельПараметров.ДобавитьПараметрДробное"),
      SharedUiController<TAdditionStringParamController>("Платформа.ПанельПараметров.ДобавитьПараметрСтрока"),
      SharedUiController<TAdditionDateParamController>("Платформа.ПанельПараметров.ДобавитьПараметрДата"),
      SharedUiController<TAdditionFlagParamController>("Платформа.ПанельПараметров.ДобавитьПараметрФлаг"),
      SharedUiController<TAdditionFlagParamControllerEx>("Платформа.ПанельПараметров.ДобавитьПараметрФлагРасш"),
      SharedUiController<TAdditionPickListParamController>("Платформа.ПанельПараметров.ДобавитьПараметрОграничение"),
      SharedUiController<TAdditionEnumParamController>("Платформа.ПанельПараметров.ДобавитьПараметрПеречисление"),
      SharedUiController<TAdditionPickListExParamController>("Платформа.ПанельПараметров.ДобавитьПараметрСписок"),
      SharedUiController<TAdditionCustomParamController>("Платформа.ПанельПараметров.ДобавитьПараметр"),
      SharedUiController<TEditButtonClickLayerController>("Платформа.ПанельПараметров.Параметр.Слой.ОбработчикХэндбук"),
      SharedUiController<TEditButtonClickCLSController>("Платформа.ПанельПараметров.Параметр.Классификатор.МодельОбработчикХэндбук"),
      SharedUiController<TSetValueController>("Платформа.ПанельПараметров.Параметр.МодельОбработчикУстановитьЗначение"),
      SharedUiController<TSetValueLayersController>("Платформа.ПанельПараметров.Параметр.Слой.МодельОбработчикУстановитьЗначение"),
      SharedUiController<TSetValueCLSController>("Платформа.ПанельПараметров.Параметр.Классификатор.МодельОбработчикУстановитьЗначение"),
      SharedUiController<TSetCheckStateCLSController>("Платформа.ПанельПараметров.Параметр.Классификатор.МодельОбработчикУстановитьЧек"),
      SharedUiController<TGetValueParamClsViewController>("Платформа.ПанельПараметров.Параметр.МодельОбработчикПолучитьЗначениеКл"),
      SharedUiController<TSetConditionTypeController>(
          "Платформа.ПанельПараметров.Параметр.Ограничение.МодельОбработчикУстановитьТипОграниченияПараметра"),
      SharedUiController<TRedirectionController>("Платформа.ПанельПараметров.ПеренаправляющийОбработчик"),
      SharedUiController<TSetValueParamViewController>("Платформа.ПанельПараметров.Параметр.ПредставлениеУстановитьЗначение"),
      SharedUiController<TSetValueParamClsViewController>(
          "Платформа.ПанельПараметров.Параметр.Классификатор.ПредставлениеУстановитьЗначение"),
      SharedUiController<TSetCaptionParamViewController>("Платформа.ПанельПараметров.Параметр.ПредставлениеУстановитьЗаголовок"),
      SharedUiController<TAddLayersHistoryController>("Платформа.ПанельПараметров.ДобавитьВИсториюСлоевЗначенияПараметра"),
      SharedUiController<TSetConditionTypeParamViewController>(
          "Платформа.ПанельПараметров.Параметр.ПредставлениеУстановитьТипОграничения"),
      SharedUiController<TSetPositionParamViewController>("Платформа.ПанельПараметров.Параметр.ПредставлениеУстановитьПозицию"),
      SharedUiController<TCreateChildBindsForParamsController>("Платформа.ПанельПараметров.СоздатьПодчиненныеСвязи"),
      // One class under two names, two instances.
      SharedUiController<TCreateChildBindForParamController>("Платформа.ПанельПараметров.СоздатьПодчиненнуюСвязь"),
      SharedUiController<TCreateChildBindForParamController>("Платформа.ПанельПараметров.СоединитьПодчиненнуюСвзяьСГлавной"),
      SharedUiController<TSynchronizePropModelToViewController>("Платформа.ПанельПараметров.СинхронизацияСвойствМодельПредставление"),
      SharedUiController<TAddLayerParamsToModel>("Платформа.ПанельПараметров.Параметр.МодельДобавитьПараметрыСлоя"),
      SharedUiController<TAddLayerParamsToModelEx>("Платформа.ПанельПараметров.Параметр.Слой.МодельПостроитьПараметрыПоСлою"),
      SharedUiController<TGetResultEnumFromView>("Платформа.ПанельПараметров.Параметр.Перечисление.МодельПолучитьЗначениеПараметраИзПредст"),
      SharedUiController<TBuildParamsForEnum>("Платформа.ПанельПараметров.Параметр.Перечисление.ПостроитьПараметрыПеречисления"),
      SharedUiController<TGetResultFlagExFromView>("Платформа.ПанельПараметров.Параметр.ФлагРасш.МодельПолучитьЗначениеПараметраИзПредст"),
      SharedUiController<TGetResultPicklistFromViewEx>(
          "Платформа.ПанельПараметров.Параметр.ПикЛистРасш.МодельПолучитьЗначениеПараметраИзПредст"),
      SharedUiController<TDeleteParmaFromView>("Платформа.ПанельПараметров.Параметр.УдалитьСПредставления"),
      SharedUiController<TDisconnectBindParam>("Платформа.ПанельПараметров.Параметр.СвязьРазъединить"),
      SharedUiController<TDeletePickListParamController>("Платформа.ПанельПараметров.ПредставлениеУдалитьПараметрОграничение"),
      SharedUiController<TDeleteEnumParamsController>("Платформа.ПанельПараметров.Параметр.Перечисление.УдалитьПараметры"),
      SharedUiController<TReplaceModelInterfaceController>("Платформа.ПанельПараметров.ЗаменитьМодельИнтерфейса"),
      SharedUiController<TSetPickListParamController>("Платформа.ПанельПараметров.Параметр.ПредставлениеУстановитьСписокЗначений"),
      SharedUiController<TGetResultFlagFromView>("Платформа.ПанельПараметров.Параметр.Флаг.ПредставлениеПолучитьЗначение"),
      SharedUiController<TInitVersionParamController>("Платформа.ПанельПараметров.Параметр.МодельСкрытьПоказатьПараметрВерсия"),
      SharedUiController<TSetEnableParamViewController>("Платформа.ПанельПараметров.Параметр.ПредставлениеРазблокировать"),
      SharedUiController<TFindParamInParamsConstraintController>("Платформа.ПанельПараметров.ПоискПараметраПоИмени"),
      SharedUiController<TInitLayerParamByLayer>("Платформа.ПанельПараметров.Параметр.Слой.ИнициализироватьПоСлою"),
      SharedUiController<TSetHiddenParamsViewController>("Платформа.ПанельПараметров.ПоказатьСкрытьПараметры"),
  };
  // The array converts to a span made of its address and its length, which the compiler takes from
  // the initializer. Adding or removing a row therefore needs no count to be updated, and the rows
  // are not copied.
  return controllers;
}

// Takes the rows through ParamsPanelUiControllers rather than keeping a list of its own, so the
// names a caller can read and the names handed over for registration cannot drift apart. The first
// call also builds the table if nothing has asked for it yet; a later call hands over the same row
// objects again. Whatever RegisterUiControllers raises passes straight to the caller, as nothing
// is caught here.
void RegisterParamsPanelUiControllers() { RegisterUiControllers(ParamsPanelUiControllers()); }

}  // namespace mv
