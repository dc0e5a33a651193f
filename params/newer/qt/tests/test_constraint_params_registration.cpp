// The newer panel's registration: every name of the table resolves in "System.Controllers" to a
// controller of its class, one shared instance per name except the two pick-list rows, which
// make a new controller per lookup.

#include <gtest/gtest.h>

#include <string>

#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/uConstraintParamsControllers.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"

using namespace mv;

namespace {

// Macros rather than constants, because the table joins them to the rest of a name as adjacent
// string literals, which works only with literals. For example, MV_PARAM "ПолучитьЗначение"
// becomes "Платформа.ПараметрыОграничений.Параметр.ПолучитьЗначение". Two rows belong to neither
// prefix and are written out in full. Both macros are undefined right after the table.
#define MV_PARAM "Платформа.ПараметрыОграничений.Параметр."
#define MV_PANEL "Платформа.ПараметрыОграничений."

// An aggregate, so a row may give two values and leave the third to its default. A new member
// belongs at the end, since the rows are filled by position.
struct TRegistration {
  // The lookup key, which has to match the registered name letter for letter. Change a spelling
  // here only together with the registration, or the row no longer resolves.
  const char* name;
  // Compared with what the controller reports through GetClass, so it too must repeat that
  // spelling exactly.
  const char* className;
  // True when each lookup must make a new controller; false when repeated lookups must give the
  // same one. Rows that leave it out are therefore checked for a shared instance.
  bool asClass = false;
};

// The table in registration order; the amendment parameters' names come between rows 58 and 60.
const TRegistration kTable[] = {
    {MV_PANEL "ИнициализацияПараметров", "TInitConstraintParamsController"},
    {MV_PARAM "ОбновитьПанельПараметров", "TUpdateInspectorController"},
    {MV_PANEL "ПостроитьПараметрыДляПредставления", "TCustomizeParamsColletcionController"},
    {MV_PARAM "ПостроитьПараметрДляПредставления", "TCustomizeParamByModelController"},
    {MV_PARAM "ПолучитьЗначение", "TGetValueParamController"},
    {MV_PARAM "УстановитьЗначение", "TSetValueParamController"},
    {MV_PARAM "ВызватьСправочник", "TEditButtonClickParamController"},
    {MV_PARAM "РаскрытьВыпадающийСписок", "TDropDownListParamController"},
    {MV_PARAM "ПолучитьСостояниеЧек", "TGetCheckStateParamController"},
    {MV_PARAM "УстановитьСостояниеЧек", "TSetCheckStateParamController"},
    {MV_PARAM "СвернутьРазвернутьПараметры", "TSetCollapsedParamController"},
    {MV_PARAM "ПолучитьЗначениеДляФлаг", "TGetValueFlagParamController"},
    {MV_PARAM "ИнициализироватьПараметрСтрока", "TInitParamStringController"},
    {MV_PARAM "ИнициализироватьПараметрПеречисление", "TInitParamEnumController"},
    {MV_PARAM "ИнициализироватьПараметрДробное", "TInitParamFloatController"},
    {MV_PANEL "ИнициализироватьПараметрДатаПринятия", "TInitParamAcceptDateController"},
    {MV_PANEL "ИнициализироватьПараметрСлой", "TInitParamLayerController"},
    {MV_PARAM "ИнициализироватьПараметрПоправкаДокумент", "TInitParamModificationsDocumentController"},
    {MV_PARAM "ИнициализироватьПараметрДатаИнтервал", "TInitParamDateRangeController"},
    {MV_PANEL "ИнициализироватьПараметрПоправка", "TInitParamModifController"},
    {MV_PARAM "ДобавитьПараметрыПоПоправке", "TAddModifParamsController"},
    {MV_PARAM "ПересчитатьСостояниеЗаявок", "TGetRequestValueController"},
    {"Платформа.Блокировки.БлокироватьСлойПриПримененииЗаявок", "TBlockLayerWithRequestController"},
    {MV_PARAM "ПолучитьЗначениеПоВыпадющемуСписку", "TGetValueParamPickListController", true},
    {MV_PARAM "УстановитьЗначениеПоВыпадющемуСписку", "TSetValueParamPickListController", true},
    {MV_PARAM "ВызватьСправочникДляСлоя", "TEditButtonClickLayerParamController"},
    {MV_PARAM "УстановитьЗначениеДляСлоя", "TSetValueParamLayerPickListController"},
    {MV_PARAM "ВызватьСправочникДляКлассификатора", "TEditButtonClickClsParamController"},
    {MV_PARAM "УстановитьЗначениеДляКлассификатора", "TSetValueClsParamController"},
    {MV_PARAM "ПолучитьЗначениеДляКлассификатора", "TGetValueClsParamController"},
    {MV_PARAM "ВызватьСправочникДляЛицСчета", "TEditButtonClickFacAccClsParamController"},
    {MV_PARAM "ПоказатьСправочникДляПараметра", "TEditButtonClickShowHandbookController"},
    {MV_PANEL "ДобавитьПараметрВерсия", "TAddVersionParamController"},
    {MV_PANEL "ДобавитьПараметрСостояние", "TCustomizeParamsStateController"},
    {MV_PANEL "СоздатьПараметрПоОписанию", "TCreateParamOnDescriptionController"},
    {MV_PARAM "ДобавитьПараметрыПоСлою", "TAddLayerParamsController"},
    {MV_PARAM "ДобавитьПодчиненныйПараметрВПредставление", "TAddChildParamToViewController"},
    {MV_PARAM "УдалитьПодчиненныйПараметрИзПредставления", "TDelChildParamToViewController"},
    {MV_PANEL "ДобавитьПараметрВКоллекцию", "TAddParamToViewController"},
    {MV_PANEL "УдалитьПараметрИзКоллекции", "TDelParamToViewController"},
    {MV_PARAM "ДобавитьПараметр", "TAddParamToConstraintPanelController"},
    {MV_PARAM "РазорватьСвязьДляПодчиненногоПараметра", "TDisconnectFinalizeBindForChildController"},
    {MV_PARAM "СтрокаПолучитьРезультат", "TGetResultParamStringController"},
    {MV_PARAM "ПеречислениеПолучитьРезультат", "TGetResultParamEnumController"},
    {MV_PARAM "СлойПолучитьРезультат", "TGetResultParamLayerController"},
    {MV_PARAM "ФлагПолучитьРезультат", "TGetResultParamCheckController"},
    {MV_PARAM "КлассификаторПолучитьРезультат", "TGetResultParamClsController"},
    {MV_PARAM "ТипДатыУниверПолучитьРезультат", "TGetResultParamDateTypeUnivController"},
    {MV_PARAM "СостоянияПолучитьРезультат", "TGetResultParamStateController"},
    {MV_PARAM "ЛицСчетПолучитьРезультат", "TGetResultParamFacAccClsController"},
    {MV_PARAM "СсылкаПолучитьРезультат", "TGetResultParamRefController"},
    {MV_PARAM "ПолучитьРезультатПодчиненных", "TGetResultFromChildsController"},
    {MV_PARAM "ДатаИнтервалПолучитьРезультат", "TGetResultParamDateRangeController"},
    {MV_PARAM "УстановитьЗначениеПараметраСлойПоАлиасу", "TSetValueParamLayerByAliasController"},
    {MV_PANEL "ПолучитьРезультат", "TGetResultCPController"},
    {MV_PANEL "УдалитьПараметрПоИмени", "TDelParamFromPCController"},
    {MV_PARAM "ПользовательУстановитьСостояниеЧек", "TSetCheckStateParamUserController"},
    {MV_PARAM "ПредставлениеПолучитьЗначение", "TGetValuePropController"},
    {MV_PARAM "Поправки.ДобавитьПараметр", "TAddParamsController"},
    {MV_PARAM "Поправки.ИнициализироватьПараметр", "TInitParamsController"},
    {MV_PARAM "Поправки.УстановитьЗначение", "TSetParamsController"},
    {MV_PARAM "Поправки.ПолучитьРезультат", "TGetParamsController"},
    {MV_PARAM "Поправки.СинхронизироватьВерсию", "TSyncVersionWithDocumentParamsController"},
    {MV_PARAM "НаИзменениеЗначения", "TOnChangeValueController"},
    {MV_PARAM "ОчиститьПодчиненныеПараметры", "TCollapsedChildOnClearParentParamsController"},
    {"Платформа.Поправки.ЗаполнитьПоляПоправокВСлое", "TAddModificationFieldsController"},
    {MV_PARAM "Группировка.ДобавитьПараметр", "TAddGroupParamController"},
    {MV_PARAM "Группировка.ПолучитьРезультат", "TGetResultGroupParamController"},
    {MV_PANEL "ДобавитьПараметрФормыВвода", "TAddBudgetClsParamController"},
    {MV_PANEL "ФормыВвода.ИнициализироватьПеречень", "TInitBudgetClsParamController"},
    {MV_PANEL "ФормыВвода.ПолучитьРезультат", "TGetBudgetClsParamController"},
    {MV_PANEL "ФормыВвода.ФильтроватьЗаголовок", "TDoBudgetClsParamController"},
};

#undef MV_PARAM
#undef MV_PANEL

// The registrations are made and dropped around each test, not once for the suite, so a test added
// here starts from its own registration and does not depend on what another left behind.
class ConstraintParamsRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both calls must come before the first lookup. The table is checked against their joint
    // result, so a failing row does not tell which of the two should have supplied the name.
    InstallConstraintParamsScreenControllers();
    RegisterConstraintParamsControllers();
  }
  // Runs even when a fatal assertion has cut the test body short. The controllers found by the
  // test are held in loop locals, so those references are gone by this time.
  void TearDown() override { FreeGlobalVars(); }
};

// The check goes from the table to the registry only: a name registered but absent from the table
// passes unnoticed, so a new controller needs its own row here. The order of the rows is not
// checked either.
TEST_F(ConstraintParamsRegistration, EveryNameResolvesToAControllerOfItsClass) {
  for (const TRegistration& row : kTable) {
    ComPtr<IController> first = FindController(row.name);
    // Fatal, because the next line dereferences the pointer. The first name that does not resolve
    // ends the whole test and the rows after it stay unchecked, whereas the EXPECT checks below
    // report a failure and let the loop go on.
    ASSERT_TRUE(first) << row.name;
    EXPECT_EQ(first->GetClass(), row.className) << row.name;
    // The first controller is still held while the second is looked up, and the comparison depends
    // on it. Were it released earlier, a newly made controller could land at the same address, and
    // two separate objects would look like one shared instance.
    ComPtr<IController> second = FindController(row.name);
    // Compares addresses, not contents: two controllers of one class made separately count as
    // different. So "ПолучитьЗначениеПоВыпадющемуСписку" must give two addresses and
    // "ПолучитьЗначение" the same one twice. The branches need no braces, as the GoogleTest macros
    // are written to keep the else with this if.
    if (row.asClass)
      EXPECT_NE(first.Get(), second.Get()) << row.name << " is made from its class";
    else
      EXPECT_EQ(first.Get(), second.Get()) << row.name << " is one registered instance";
  }
}

}  // namespace
