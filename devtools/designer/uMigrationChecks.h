#pragma once
// The checks that run when the layer-description designer saves its header layer
// "Платформа.Слои.ОписанияСлоев": for every layer whose table or field columns changed, they
// check that no column serves two fields (a field a block descriptor adds, by a field extension
// or a field task, or whose columns its field task sets, may move to a free column instead, its
// descriptor re-pointed), fit the fields onto a new table, ask the developer what to do
// (uMigrationConfirmations.h remembers the answers to all) and move the stored rows
// (uLayerDataTransfer.h). The moves run on the layers manager's query manager, nested in the
// update bracket open at the call: called from the designer's save, the moved rows and the
// saved descriptions commit together or not at all.
//
// Controllers (stateless singletons; a missing required parameter fails CheckRequiredParams
// under the class name; refusals abort the save with their message):
//
//   TCopyDataOnTableOrFieldChangeController "Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолей":
//     "Слой" (the header layer, its changes pending); optional "ВсегдаКопировать" (false: ask),
//     "ПроверятьПоля" (true), "ПроверятьТаблицу" (true), "УдалятьДанные" (true),
//     "ОбязательныйПереносПолей" (a map of fields to move in any case), "ПроверятьДескриптор"
//     (false). Writes "Результат": 2 when data was moved for some layer, else 0 (nothing when
//     both checks are off). Questions go to the project's dialog service.
//   TCopyDataOnTableOrFieldChangeNoConfirmController
//     "Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолейБезЗапроса": "Слой"; the above with
//     "ВсегдаКопировать" = 1 and "УдалятьДанные" = true.
//   TCopyDataManualController "Платформа.Слои.Интерфейс.ПеренестиДанныеВСлое": "Алиас"; optional
//     "Таблица" (the new table) and "Поля" (a map of fields to new columns). Sets them in a fresh
//     description of the layer, runs the check and commits the description, all in one update
//     batch: a failure leaves the description and the data as they were.
//
// Failures: "Изменение описания слоёв отменено" (Cancel to any question); "<class>: Не найдено
// поле ТаблицаБД"; "Поле БД <c> используется в нескольких полях слоя:" LF CR and the fields;
// "Не задано поле БД для поля слоя <f>"; "В новой таблице недостаточно полей, чтобы заменить все
// отсутствующие!" CR LF "Отсутствуют поля: <list>"; "Не найдено описание слоя <alias>"; "Не найдено
// поле <f> в слое <alias>"; an unknown table or column name (EUnknownTableName) before any
// statement runs.
//
// Threads: the user-interface thread.

#include <string>

#include "devtools/designer/uLayerDataTransfer.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCopyDataOnTableOrFieldChangeController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCopyDataOnTableOrFieldChangeNoConfirmController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCopyDataManualController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Points the fields of a changed description whose columns the new table lacks at free
// compatible columns of it: the designer's rows get the new column lists, stored by the
// designer's save (a field a block descriptor adds or whose columns its field task sets gets
// them in its descriptor instead), the maps are updated and the re-pointing statements queued.
// `missing` receives the columns the table lacks (comma list). Raises when a field has no
// columns or when some cannot be replaced.
void FitFieldsToNewTable(ILayersManager& manager, const std::string& alias, const std::string& newTable,
                         TStaticSet* designerRows, std::string& missing, TStatementQueue& queue, std::string& oldMap,
                         std::string& newMap);

}  // namespace mv
