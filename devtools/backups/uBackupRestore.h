#pragma once
// Restoring data from a backup copy: the differences the comparison found are written back
// into the current data, all layers in one bracket of the manager's query manager.
//
// "Платформа.РезервноеКопирование.ВосстановитьКопию" (TBackupRestoreController): "ИДКопии"
// (required); "Слой" (a layer object of the caller restored in place, for its own alias);
// "ТипСопоставления" (0), "Сборка" (0), "ИспользоватьНК", "ПросматриватьИзменения" passed on to
// the comparison; "ПоказатьДиалог" (true); "Удалять" (false), "Добавлять" (true), "Обновлять"
// (true) choose what is written without the dialog; "АлиасыСлоев" ("*" or absent: all);
// "СохранитьВБД" (true, but false when "Слой" is given); "ИДЗаписей" (all rows when absent).
// Answers "результат": the given layer, else the comparison layer.
//
// A changed row (mark 1) gets the copy's values, a row only in the copy (3) is inserted again
// under its old ID, a row only now (2) is deleted. The rows are edited over what is stored now,
// so the save's check of the values read refuses a row another workplace changed meanwhile.
// Layers are saved in dependency order (owners first) inside one bracket; with the dialog the
// user confirms at the end ("Подтвердите сохранение") and "No" undoes everything, as does any
// failure, which then propagates.
//
// Threads: the caller's (the user-interface thread).

#include <cstdint>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// How many rows a restore writes, by kind.
struct TRestoreCounts {
  int32_t updated = 0;
  int32_t inserted = 0;
  int32_t deleted = 0;
  int32_t Total() const { return updated + inserted + deleted; }
};

// The confirmation text: "Будет " and one line per kind above 0, then "Сохранить?".
std::string RestoreConfirmationText(const TRestoreCounts& counts);

class TBackupRestoreController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
