#pragma once
// Comparing a backup copy with the current data: the comparison list of one copy, one row per
// layer of the copy with the counts of its differences.
//
// "Платформа.РезервноеКопирование.СопоставитьКопию" (TBackupCompareController): "ИДКопии"
// (required), "ТипСопоставления" (0), "Сборка" (0), "ПоказатьДиалог" (false), "ИспользоватьНК",
// "ПрименитьРасширения", "Выбор", "ПросматриватьИзменения" (false), "АлиасыСлоев" (all layers
// when absent). The list's rows are the rows of the copy header's detail "Слои" ("ИДВКопии" its
// "ID"); its context carries the settings ("Backups_CompareType", "Backups_CompareByNK",
// "Backups_UseExtensions", "Backups_Select") and the metadata's controller
// "Платформа.РезервноеКопирование.Интерфейсы.НастроитьДетализацииДанных" prepares it, so that
// each row's data detail "Данные" opens as the current rows of its layer with the copy merged in
// (uBackupMerge.h). The detail is kept in the list's context under its alias, its data set adapter
// under the alias followed by "_Данные". The row counts its marks 1, 2 and 3 into "Изменено",
// "Добавлено" and "Удалено" and, when any is above 0, gets the mark 1 (a layer listed for the
// copy) or 16 (a detail layer written whole). With "ПоказатьДиалог" the list is shown in the
// comparison window and its "МодальныйРезультат" copied back. Answers "результат": the comparison
// layer.
//
// With "ИспользоватьНК" rows are matched by natural key under header context (uBackupMerge.h).
// With "ПросматриватьИзменения" detail changes are carried up to their owners, details first in
// dependency order: an unchanged row whose detail (a detail field of type 14 or 19 whose layer
// is in the list) holds marked rows under it gets mark 16; the list row of its layer gets the
// number of such and otherwise marked rows in "ИзмененоДеталей" and the mark 1 or 16 as above.
//
// Errors: "Не найдена резервная копия с ИД <id>" when the copy has no header; a layer of the copy
// whose alias names no layer is reported as the warning "Не найдено описание слоя <alias>" and
// keeps zero counts.
//
// Threads: the caller's (the user-interface thread).

#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBackupComparisonLayer = "Платформа.РезервноеКопирование.Сопоставление";

// Marks the rows of `data` (one merged layer of the list) whose details changed, as above.
void MarkChangedDetails(ILayer& data, ILayer& comparison);

// The aliases of the list's layers that name a layer, owners before the layers that depend on them.
std::vector<std::string> AliasesInDependencyOrder(ILayersManager& manager, ILayer& comparison);

class TBackupCompareController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
