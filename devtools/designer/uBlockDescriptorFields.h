#pragma once
// The columns block descriptors give a layer's fields, and re-pointing them when a field's stored
// values move to other columns.
//
// A block descriptor reaches a layer's fields in two ways:
//   - field extensions: rows of "Платформа.ДескрипторыБлоков.РасширенияПолейСлоя" ("ИДЗаголовка"
//     the descriptor, "LAYERALIAS", "FIELDNAME", "DBNAME", "Extensions_Отключено") that override
//     or add field rows each time a description is read;
//   - field tasks (uFieldTasks.h): handler connections of the descriptor's component extensions
//     for the layer that run "Платформа.Слои.ЗадатьОписаниеПоля" with "Имя" = the field and
//     "ИмяПоляБД" = its columns.
// A field whose columns change must change there too, or the layer keeps reading the old
// columns. Every change is recorded as an event of "Платформа.Синхронизация.События".
//
// Writes go through the layers manager's query manager: called inside an open bracket of it (the
// designer's save, a correcting check run), they commit or are undone with it. Statements queued
// for the data move carry only catalogue-checked names and bound values.
//
// Threads: the user-interface thread.

#include <string>
#include <vector>

#include "devtools/designer/uLayerDataTransfer.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kFieldExtensionsLayer = "Платформа.ДескрипторыБлоков.РасширенияПолейСлоя";
inline constexpr const char* kLayerExtensionsLayer = "Платформа.ДескрипторыБлоков.РасширенияСлоев";
inline constexpr const char* kSynchronizationEventsLayer = "Платформа.Синхронизация.События";

// Appends one event ("Время" today as "yyyymmdd", "Текст" the message) and commits it.
void LogSynchronizationEvent(ILayersManager& manager, const std::string& message);

// The parameter rows of the field tasks that set the columns of `field` of the layer `alias`:
// their "ID"s and the names of the descriptors that hold them (each logged as an event with its
// old and new columns). The rows themselves change only by the queued statement of
// QueueFieldTaskUpdate.
struct TFieldTaskRows {
  std::vector<Variant> ids;
  std::vector<std::string> descriptors;
};
TFieldTaskRows ReplaceDBNameInFieldTasks(ILayersManager& manager, const std::string& alias, const std::string& field,
                                         const std::string& newList);
// Queues the change of the task rows' "СтрокаИсточника" to `newList` (comma form).
void QueueFieldTaskUpdate(IQueryManager& queries, const TFieldTaskRows& rows, const std::string& newList,
                          TStatementQueue& queue);

// Points the enabled field extensions of `field` of the layer `alias` that name columns at
// `newList` and commits them; adds the descriptors' names to `descriptors`. Without such an
// extension: with `create`, the field gets one of a client descriptor (EnsureClientDescriptorForField)
// and that is changed; without, nothing changes. True when an extension was changed.
bool ReplaceDBNameInFieldExtensions(ILayersManager& manager, const std::string& alias, const std::string& field,
                                    const std::string& newList, std::vector<std::string>& descriptors, bool create);

// Finds or creates the client descriptor (scope 1) that takes the field extension of `field`:
// the descriptor named by the shortest dotted prefix of `alias` that names one ("Планирование"
// when none does) leads to a client descriptor whose name begins with that prefix or is
// "Клиентский." + prefix, or to a new one of that name, committed in `descriptors` (the open
// descriptors) with the layer's extension row. False when the prefix's own descriptor is a
// client one or no descriptor fits. On true, `extensions` (the open field extensions) is
// positioned on the field's extension row of that descriptor, appended (not yet committed) when
// it had none.
bool EnsureClientDescriptorForField(ILayersManager& manager, const std::string& alias, const std::string& field,
                                    ILayer& extensions, ILayer& descriptors);

// Re-points the fields of `map` ("name=A+B,...") of the layer `alias` to their new columns:
// their field tasks (queued), their field extensions (committed at once, created with
// `createExtensions`) and, for a field no extension changed and whose columns no field task sets
// (ReadStoredLayer), its stored field row (queued).
// Answers the report: "Обновлено описание слоя <alias>" when a field row is queued, and
// " дескрипторы блоков <names>" when descriptors changed. Raises "Не найдено описание слоя
// <alias>" for an alias the description tables do not hold.
std::string UpdateFieldDBNames(ILayersManager& manager, const std::string& alias, const std::string& map,
                               bool createExtensions, TStatementQueue& queue);

}  // namespace mv
