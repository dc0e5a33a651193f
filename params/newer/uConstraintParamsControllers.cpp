/*
 * Holds one ordered table that ties controller names to the functions that make them, and turns it
 * into registrations in the controllers factory. Rows without a maker are placeholders, to be
 * filled through SetConstraintParamsController. RegisterConstraintParamsControllers walks the
 * table from top to bottom, so a maker has to be in place before that walk; one set later changes
 * the table but registers nothing. The table is shared by the three public functions and has no
 * lock, so filling and walking it must not overlap.
 */
#include "params/newer/uConstraintParamsControllers.h"

#include <array>
#include <string>

#include "params/newer/uAddParamControllers.h"
#include "params/newer/uBudgetClsHeaderFilter.h"
#include "params/newer/uBudgetClsParamControllers.h"
#include "params/newer/uClsParamControllers.h"
#include "params/newer/uGroupParamControllers.h"
#include "params/newer/uLayerFieldParams.h"
#include "params/newer/uModificationParamControllers.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uParamRequestControllers.h"
#include "params/newer/uPickListControllers.h"
#include "params/newer/uRequestParamControllers.h"
#include "params/newer/uResultBuilders.h"
#include "params/newer/uSmallParamControllers.h"
#include "params/newer/uVersionParamController.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// Gives a controller class a plain function of the TParamControllerMaker signature, whose address
// can sit in the table. Filling the table builds no controller; T needs a default constructor, and
// the object appears when the pointer is called.
template <class T>
ComPtr<IController> Make() {
  return MakeCom<T>();
}

// Table entries are written as TRow{...} because std::array deduces both its element type and its
// length from them, so a new row needs no count changed. Its position matters, being its place in
// the registration order.
struct TRow {
  const char* name;  // nullptr: the amendment parameters' controllers register themselves here
  TParamControllerMaker make;  // nullptr: no controller installed for the row, nothing registered
  // True registers a function that calls the maker at each request; false registers one object
  // made during registration, so state kept in that object is shared by its users.
  bool asClass = false;
};

// Macros rather than constants, because adjacent string literals join at compile time: MV_PARAM
// "ПолучитьЗначение" becomes "Платформа.ПараметрыОграничений.Параметр.ПолучитьЗначение".
#define MV_PARAM "Платформа.ПараметрыОграничений.Параметр."
#define MV_PANEL "Платформа.ПараметрыОграничений."

// Every row of the panel's table in registration order; rows without a maker are not built here
// (the screens' rows until the screens' library installs them, and the rows still to come).
std::array kRows{
    TRow{MV_PANEL "ИнициализацияПараметров", &Make<TInitConstraintParamsController>},
    TRow{MV_PARAM "ОбновитьПанельПараметров", nullptr},
    TRow{MV_PANEL "ПостроитьПараметрыДляПредставления", nullptr},
    TRow{MV_PARAM "ПостроитьПараметрДляПредставления", nullptr},
    TRow{MV_PARAM "ПолучитьЗначение", &Make<TGetValueParamController>},
    TRow{MV_PARAM "УстановитьЗначение", nullptr},
    TRow{MV_PARAM "ВызватьСправочник", nullptr},
    TRow{MV_PARAM "РаскрытьВыпадающийСписок", nullptr},
    TRow{MV_PARAM "ПолучитьСостояниеЧек", &Make<TGetCheckStateParamController>},
    TRow{MV_PARAM "УстановитьСостояниеЧек", &Make<TSetCheckStateParamController>},
    TRow{MV_PARAM "СвернутьРазвернутьПараметры", &Make<TSetCollapsedParamController>},
    TRow{MV_PARAM "ПолучитьЗначениеДляФлаг", &Make<TGetValueFlagParamController>},
    TRow{MV_PARAM "ИнициализироватьПараметрСтрока", &Make<TInitParamStringController>},
    TRow{MV_PARAM "ИнициализироватьПараметрПеречисление", &Make<TInitParamEnumController>},
    TRow{MV_PARAM "ИнициализироватьПараметрДробное", &Make<TInitParamFloatController>},
    TRow{MV_PANEL "ИнициализироватьПараметрДатаПринятия", &Make<TInitParamAcceptDateController>},
    TRow{MV_PANEL "ИнициализироватьПараметрСлой", &Make<TInitParamLayerController>},
    TRow{MV_PARAM "ИнициализироватьПараметрПоправкаДокумент", &Make<TInitParamModificationsDocumentController>},
    TRow{kInitDateRangeName, &Make<TInitParamDateRangeController>},
    TRow{MV_PANEL "ИнициализироватьПараметрПоправка", &Make<TInitParamModifController>},
    TRow{MV_PARAM "ДобавитьПараметрыПоПоправке", &Make<TAddModifParamsController>},
    TRow{MV_PARAM "ПересчитатьСостояниеЗаявок", &Make<TGetRequestValueController>},
    TRow{"Платформа.Блокировки.БлокироватьСлойПриПримененииЗаявок", &Make<TBlockLayerWithRequestController>},
    TRow{MV_PARAM "ПолучитьЗначениеПоВыпадющемуСписку", &Make<TGetValueParamPickListController>, true},
    TRow{MV_PARAM "УстановитьЗначениеПоВыпадющемуСписку", &Make<TSetValueParamPickListController>, true},
    TRow{MV_PARAM "ВызватьСправочникДляСлоя", &Make<TEditButtonClickLayerParamController>},
    TRow{MV_PARAM "УстановитьЗначениеДляСлоя", nullptr},
    TRow{MV_PARAM "ВызватьСправочникДляКлассификатора", nullptr},
    TRow{MV_PARAM "УстановитьЗначениеДляКлассификатора", &Make<TSetValueClsParamController>},
    TRow{MV_PARAM "ПолучитьЗначениеДляКлассификатора", &Make<TGetValueClsParamController>},
    TRow{MV_PARAM "ВызватьСправочникДляЛицСчета", nullptr},
    TRow{MV_PARAM "ПоказатьСправочникДляПараметра", &Make<TEditButtonClickShowHandbookController>},
    TRow{MV_PANEL "ДобавитьПараметрВерсия", &Make<TAddVersionParamController>},
    TRow{MV_PANEL "ДобавитьПараметрСостояние", &Make<TCustomizeParamsStateController>},
    TRow{MV_PANEL "СоздатьПараметрПоОписанию", &Make<TCreateParamOnDescriptionController>},
    TRow{MV_PARAM "ДобавитьПараметрыПоСлою", &Make<TAddLayerParamsController>},
    TRow{MV_PARAM "ДобавитьПодчиненныйПараметрВПредставление", nullptr},
    TRow{MV_PARAM "УдалитьПодчиненныйПараметрИзПредставления", nullptr},
    TRow{MV_PANEL "ДобавитьПараметрВКоллекцию", nullptr},
    TRow{MV_PANEL "УдалитьПараметрИзКоллекции", nullptr},
    TRow{kAddParamControllerName, &Make<TAddParamToConstraintPanelController>},
    TRow{MV_PARAM "РазорватьСвязьДляПодчиненногоПараметра", nullptr},
    TRow{MV_PARAM "СтрокаПолучитьРезультат", &Make<TGetResultParamStringController>},
    TRow{MV_PARAM "ПеречислениеПолучитьРезультат", &Make<TGetResultParamEnumController>},
    TRow{MV_PARAM "СлойПолучитьРезультат", &Make<TGetResultParamLayerController>},
    TRow{MV_PARAM "ФлагПолучитьРезультат", &Make<TGetResultParamCheckController>},
    TRow{MV_PARAM "КлассификаторПолучитьРезультат", &Make<TGetResultParamClsController>},
    TRow{MV_PARAM "ТипДатыУниверПолучитьРезультат", &Make<TGetResultParamDateTypeUnivController>},
    TRow{MV_PARAM "СостоянияПолучитьРезультат", &Make<TGetResultParamStateController>},
    TRow{MV_PARAM "ЛицСчетПолучитьРезультат", &Make<TGetResultParamFacAccClsController>},
    TRow{MV_PARAM "СсылкаПолучитьРезультат", &Make<TGetResultParamRefController>},
    TRow{MV_PARAM "ПолучитьРезультатПодчиненных", &Make<TGetResultFromChildsController>},
    TRow{MV_PARAM "ДатаИнтервалПолучитьРезультат", &Make<TGetResultParamDateRangeController>},
    TRow{MV_PARAM "УстановитьЗначениеПараметраСлойПоАлиасу", &Make<TSetValueParamLayerByAliasController>},
    TRow{kGetPanelResultName, &Make<TGetResultCPController>},
    TRow{kDelParamFromPanelName, &Make<TDelParamFromPCController>},
    TRow{MV_PARAM "ПользовательУстановитьСостояниеЧек", &Make<TSetCheckStateParamUserController>},
    TRow{MV_PARAM "ПредставлениеПолучитьЗначение", nullptr},
    TRow{nullptr, nullptr},
    TRow{MV_PARAM "Группировка.ДобавитьПараметр", &Make<TAddGroupParamController>},
    TRow{MV_PARAM "Группировка.ПолучитьРезультат", &Make<TGetResultGroupParamController>},
    TRow{MV_PANEL "ДобавитьПараметрФормыВвода", &Make<TAddBudgetClsParamController>},
    TRow{MV_PANEL "ФормыВвода.ИнициализироватьПеречень", &Make<TInitBudgetClsParamController>},
    TRow{MV_PANEL "ФормыВвода.ПолучитьРезультат", &Make<TGetBudgetClsParamController>},
    TRow{kHeaderFilterName, &Make<TDoBudgetClsParamController>},
};

#undef MV_PARAM
#undef MV_PANEL

}  // namespace

// Compares exactly, letter case included, and stops at the first match. Only the maker changes:
// the row keeps its position and its asClass choice. An earlier maker is overwritten, and passing
// nullptr empties the row, so registration skips it.
void SetConstraintParamsController(std::string_view name, TParamControllerMaker make) {
  // The nameless row has to be passed over before the comparison, since making a string_view from
  // a null pointer is undefined behaviour.
  for (TRow& row : kRows)
    if (row.name && name == row.name) {
      row.make = make;
      return;
    }
  // An unmatched name is not added as a new row, so a misspelt one is reported at once instead of
  // leaving its intended row without a controller.
  throw EBaseException("RegisterConstraintParamsControllers",
                       "Неизвестный контроллер панели параметров: " + std::string(name), "SetConstraintParamsController");
}

// Rows without a maker are included, so the result can name controllers that registration skips.
std::vector<std::string> ConstraintParamsControllerNames() {
  std::vector<std::string> names;
  for (const TRow& row : kRows)
    if (row.name) names.emplace_back(row.name);
  return names;
}

void RegisterConstraintParamsControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  for (const TRow& row : kRows) {
    // The nameless row marks a place in the order: the amendment controllers register just before
    // "Группировка.ДобавитьПараметр". It has no maker, so the next check moves on to the following
    // row and the null name never reaches the registrator.
    if (!row.name) RegisterModificationParamControllers();
    if (!row.make) continue;
    // The lambda copies the maker into itself, so a later SetConstraintParamsController leaves a
    // registered class as it was. The creation parameters it receives are ignored.
    if (row.asClass)
      registrator->RegisterClass(row.name, [make = row.make](IParamValues*) { return ComPtr<IUnknown>(make()); });
    else
      registrator->RegisterInstance(row.name, ComPtr<IUnknown>(row.make()));
  }
}

}  // namespace mv
