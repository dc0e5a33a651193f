/*
 * Puts one ready instance of each designer controller into the registrator of the controllers
 * factory, so that a binding finds it by name. Nearly all names map to a class of their own; the
 * ten property locks share one class and differ only in the strings taken from a table.
 */
#include "devtools/designer/uLayersInterfaceRegistration.h"

#include "devtools/designer/uLayerDesignerControllers.h"
#include "devtools/designer/uMigrationChecks.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

// The ten locks: the name after "КонтроллерБлокировкиПоля", the class they report as and the
// property they lock.
struct TLockEntry {
  // Only the tail of the registered name; the loop below puts "КонтроллерБлокировкиПоля" before
  // it.
  const char* name;
  const char* className;
  const char* property;
};
// Name and property are separate columns because they need not agree: "ИмяХранимогоСубТипа"
// registers the lock of the property "ИмяХранимогоСправочника".
constexpr TLockEntry kLocks[] = {
    {"Редактируемость", "TLockFieldReadOnlyController", "Редактируемость"},
    {"Обязательное", "TLockFieldRequiredController", "Обязательное"},
    {"РазмерПоля", "TLockFieldFieldSizeController", "РазмерПоля"},
    {"Маска", "TLockFieldMaskController", "Маска"},
    {"Перечисление", "TLockFieldEnumController", "Перечисление"},
    {"АгрегирующаяФункция", "TLockFieldAggregateFuncController", "АгрегирующаяФункция"},
    {"ИмяСубТипа", "TLockFieldSubTypeNameController", "ИмяСубТипа"},
    {"ИмяХранимогоСубТипа", "TLockFieldSubTypeStoredNameController", "ИмяХранимогоСправочника"},
    {"ТипВключения", "TLockFieldAggregationTypeController", "ТипВключения"},
    {"НатуральныйКлюч", "TLockFieldNaturalKeyController", "НатуральныйКлюч"},
};

}  // namespace

void RegisterLayersInterfaceControllers() {
  auto registrator = ControllersFactory()->Registrator();
  // The prefix is added here and nowhere else, so the names passed in must come without it.
  const auto add = [&](const std::string& name, ComPtr<IController> controller) {
    registrator->RegisterInstance(kLayersInterfacePrefix + name, controller);
  };
  add("НастроитьСписокИменПолейБД", MakeCom<TFillDBFieldNamesListController>());
  add("УстановитьТипПоляПоИмениПоляБД", MakeCom<TSetFieldTypeByDBFieldNameController>());
  add("НастроитьПолеНатуральныйКлюч", MakeCom<TTuneColumnNatutalKeyController>());
  add("НастроитьПолеИмениСубТипа", MakeCom<TTuneColumnSubTypeNameController>());
  add("УстановитьМаскуПоКлассификатору", MakeCom<TSetMaskByClsController>());
  add("НастроитьПолеОбработчикаРазыменовок", MakeCom<TTuneColumnHandlerNameController>());
  add("НастроитьПолеТипРазыменовок", MakeCom<TTuneColumnLinkedNameController>());
  add("НастроитьПолеТипВключения", MakeCom<TTuneColumnAggregationTypeController>());
  add("ОчиститьНередактируемыеПоля", MakeCom<TClearLockedFieldsController>());
  add("ПроверитьУникатьностьНатуральныхКлючей", MakeCom<TCheckNaturalKeyController>());
  // The entry "Маска", for example, ends up as
  // "Платформа.Слои.Интерфейс.КонтроллерБлокировкиПоляМаска" and reports its errors as
  // "TLockFieldMaskController".
  for (const TLockEntry& lock : kLocks)
    add(std::string("КонтроллерБлокировкиПоля") + lock.name, MakeCom<TLockFieldPropertyController>(lock.className, lock.property));
  add("ПроверитьФормулу", MakeCom<TCheckFormulaController>());
  add("ПодключитьАспектКДетализации", MakeCom<TConnectAspectToDetailController>());
  add("УстановитьЗначениеПользовательскогоТипа", MakeCom<TSetFieldTypeForAppliedTypeController>());
  add("ПроверитьИзменениеТаблицИПолей", MakeCom<TCopyDataOnTableOrFieldChangeController>());
  add("ПроверитьИзменениеТаблицИПолейБезЗапроса", MakeCom<TCopyDataOnTableOrFieldChangeNoConfirmController>());
  add("ПеренестиДанныеВСлое", MakeCom<TCopyDataManualController>());
  add("ПроверитьГлавноеПоле", MakeCom<TCheckLinkedFieldInDescr>());
}

}  // namespace mv
