#pragma once
// Comparing a backup copy with the current data: the comparison list of one copy, one row per
// layer of the copy with the counts of its differences.
//
// "Платформа.РезервноеКопирование.СопоставитьКопию" (TBackupCompareController): "ИДКопии"
// (required), "ТипСопоставления" (0), "Сборка" (0), "ПоказатьДиалог" (false), "АлиасыСлоев"
// (all layers when absent). For each layer of the copy the current data is opened and the
// copy merged into it (uBackupMerge.h); the merged layer is kept in the comparison layer's
// context under its alias. The row counts its marks 1, 2 and 3 into "Изменено", "Добавлено" and
// "Удалено" and, when any is above 0, gets the mark 1 (a layer listed for the copy) or 16 (a
// detail layer written whole). With "ПоказатьДиалог" the list is shown in the comparison window
// and its "МодальныйРезультат" copied back. Answers "результат": the comparison layer.
//
// Errors: "Не найдена резервная копия с ИД <id>" when the copy has no header; a layer of the copy
// whose alias names no layer is reported as the warning "Не найдено описание слоя <alias>" and
// keeps zero counts.
//
// Threads: the caller's (the user-interface thread).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kBackupComparisonLayer = "Платформа.РезервноеКопирование.Сопоставление";

class TBackupCompareController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
