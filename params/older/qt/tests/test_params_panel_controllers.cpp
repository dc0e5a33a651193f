// The older parameter panel's screen controllers, registered with the layer screens by the
// product's start-up, answer under the names the panel's metadata uses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/older/qt/uParamsPanelUiControllers.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/construction/tests/uScreenTestSupport.h"

using namespace mv;
using namespace mv::testing;

namespace {

using ParamsPanelRegistration = ScreenTest;

// Checks the registration from both sides. Every name in the list must create a controller of the
// stated class, and the table from ParamsPanelUiControllers must hold exactly these names in this
// order. Adding, renaming or moving a controller there therefore means changing this list too. The
// names are compared letter for letter, so the spelling in "СоединитьПодчиненнуюСвзяьСГлавной" has
// to stay as it is.
TEST_F(ParamsPanelRegistration, OlderParameterPanelControllersAnswerUnderTheirNames) {
  // Every name of the older panel, in registration order, with its class.
  const std::pair<const char*, const char*> kNames[] = {
      {"СчитатьОграничения", "TReadParamsFromModelVules"},
      {"ПредставлениеПостроитьПараметрыПоМодели", "TBuildParamsViewFromModel"},
      {"ПредставлениеПостроитьПараметрПоМодели", "TBuildParamViewFromModel"},
      {"ДобавитьПараметрСлой", "TAdditionLayerParamController"},
      {"ДобавитьПараметрКлассификатор", "TAdditionCLSParamController"},
      {"ДобавитьПараметрЦелое", "TAdditionIntParamController"},
      {"ДобавитьПараметрДробное", "TAdditionFloatParamController"},
      {"ДобавитьПараметрСтрока", "TAdditionStringParamController"},
      {"ДобавитьПараметрДата", "TAdditionDateParamController"},
      {"ДобавитьПараметрФлаг", "TAdditionFlagParamController"},
      {"ДобавитьПараметрФлагРасш", "TAdditionFlagParamControllerEx"},
      {"ДобавитьПараметрОграничение", "TAdditionPickListParamController"},
      {"ДобавитьПараметрПеречисление", "TAdditionEnumParamController"},
      {"ДобавитьПараметрСписок", "TAdditionPickListExParamController"},
      {"ДобавитьПараметр", "TAdditionCustomParamController"},
      {"Параметр.Слой.ОбработчикХэндбук", "TEditButtonClickLayerController"},
      {"Параметр.Классификатор.МодельОбработчикХэндбук", "TEditButtonClickCLSController"},
      {"Параметр.МодельОбработчикУстановитьЗначение", "TSetValueController"},
      {"Параметр.Слой.МодельОбработчикУстановитьЗначение", "TSetValueLayersController"},
      {"Параметр.Классификатор.МодельОбработчикУстановитьЗначение", "TSetValueCLSController"},
      {"Параметр.Классификатор.МодельОбработчикУстановитьЧек", "TSetCheckStateCLSController"},
      {"Параметр.МодельОбработчикПолучитьЗначениеКл", "TGetValueParamClsViewController"},
      {"Параметр.Ограничение.МодельОбработчикУстановитьТипОграниченияПараметра", "TSetConditionTypeController"},
      {"ПеренаправляющийОбработчик", "TRedirectionController"},
      {"Параметр.ПредставлениеУстановитьЗначение", "TSetValueParamViewController"},
      {"Параметр.Классификатор.ПредставлениеУстановитьЗначение", "TSetValueParamClsViewController"},
      {"Параметр.ПредставлениеУстановитьЗаголовок", "TSetCaptionParamViewController"},
      {"ДобавитьВИсториюСлоевЗначенияПараметра", "TAddLayersHistoryController"},
      {"Параметр.ПредставлениеУстановитьТипОграничения", "TSetConditionTypeParamViewController"},
      {"Параметр.ПредставлениеУстановитьПозицию", "TSetPositionParamViewController"},
      {"СоздатьПодчиненныеСвязи", "TCreateChildBindsForParamsController"},
      {"СоздатьПодчиненнуюСвязь", "TCreateChildBindForParamController"},
      {"СоединитьПодчиненнуюСвзяьСГлавной", "TCreateChildBindForParamController"},
      {"СинхронизацияСвойствМодельПредставление", "TSynchronizePropModelToViewController"},
      {"Параметр.МодельДобавитьПараметрыСлоя", "TAddLayerParamsToModel"},
      {"Параметр.Слой.МодельПостроитьПараметрыПоСлою", "TAddLayerParamsToModelEx"},
      {"Параметр.Перечисление.МодельПолучитьЗначениеПараметраИзПредст", "TGetResultEnumFromView"},
      {"Параметр.Перечисление.ПостроитьПараметрыПеречисления", "TBuildParamsForEnum"},
      {"Параметр.ФлагРасш.МодельПолучитьЗначениеПараметраИзПредст", "TGetResultFlagExFromView"},
      {"Параметр.ПикЛистРасш.МодельПолучитьЗначениеПараметраИзПредст", "TGetResultPicklistFromViewEx"},
      {"Параметр.УдалитьСПредставления", "TDeleteParmaFromView"},
      {"Параметр.СвязьРазъединить", "TDisconnectBindParam"},
      {"ПредставлениеУдалитьПараметрОграничение", "TDeletePickListParamController"},
      {"Параметр.Перечисление.УдалитьПараметры", "TDeleteEnumParamsController"},
      {"ЗаменитьМодельИнтерфейса", "TReplaceModelInterfaceController"},
      {"Параметр.ПредставлениеУстановитьСписокЗначений", "TSetPickListParamController"},
      {"Параметр.Флаг.ПредставлениеПолучитьЗначение", "TGetResultFlagFromView"},
      {"Параметр.МодельСкрытьПоказатьПараметрВерсия", "TInitVersionParamController"},
      {"Параметр.ПредставлениеРазблокировать", "TSetEnableParamViewController"},
      {"ПоискПараметраПоИмени", "TFindParamInParamsConstraintController"},
      {"Параметр.Слой.ИнициализироватьПоСлою", "TInitLayerParamByLayer"},
      {"ПоказатьСкрытьПараметры", "TSetHiddenParamsViewController"},
  };
  // The names are taken from the table as strings, so that the two lists are later compared by
  // their text.
  std::vector<std::string> registered;
  for (const TUiControllerRow& row : ParamsPanelUiControllers()) registered.emplace_back(row.name);
  std::vector<std::string> expected;
  for (const auto& [name, className] : kNames) {
    // The list above leaves out the common prefix, while the table carries it:
    // "СчитатьОграничения" is registered as "Платформа.ПанельПараметров.СчитатьОграничения".
    const std::string fullName = std::string("Платформа.ПанельПараметров.") + name;
    ComPtr<IController> controller = CreateController(fullName);
    // Filled in the same loop, so the expected names keep the order of the list.
    expected.push_back(fullName);
    // This has to stop the test, because the next line uses the controller. The first name that
    // cannot be created ends the run, and the checks after the loop are then not reached.
    ASSERT_TRUE(controller) << fullName;
    // The class name is read through TBaseObject. The cast is to a reference, so a controller not
    // derived from it throws, and the test fails there and does not go on with a null pointer.
    EXPECT_EQ(dynamic_cast<TBaseObject&>(*controller).ClassName(), className) << fullName;
  }
  // The loop visits only the names listed here and would not notice an extra row in the table.
  // Comparing the whole lists catches that, as well as a missing row, a repeated one or a changed
  // order.
  EXPECT_EQ(registered, expected) << "registered in the table's order";
  // Both names give TCreateChildBindForParamController, so the class check above cannot tell
  // whether they share one object. The two addresses can be compared because both controllers are
  // still held at that moment, and the loop has already shown that neither is null.
  EXPECT_NE(CreateController("Платформа.ПанельПараметров.СоздатьПодчиненнуюСвязь").Get(),
            CreateController("Платформа.ПанельПараметров.СоединитьПодчиненнуюСвзяьСГлавной").Get())
      << "one class, two instances";
  // The same class is reached above as "СчитатьОграничения", so what is missing is the class name
  // as a key, not the controller itself.
  EXPECT_FALSE(FindController("TReadParamsFromModelVules")) << "class names are no longer registered";
}

}  // namespace
