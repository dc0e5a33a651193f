#pragma once
// The change audit of system data: while a metadata layer's changes are still pending (the layers
// manager connects the controller to "ПередЗакрытиемТранзакции" of the platform and settings
// layers), one row per modified, inserted or deleted record goes into the audit layer
// "Платформа.РезервноеКопирование.АудитИзменений": what happened ("Действие" 1 modified,
// 2 inserted, 3 deleted), to which record ("ИДЗаписи", "ИДСлоя", "НК"), under which header
// record ("ИДЗаголовка") and who did it ("ПользовательОС", "Компьютер", "Пользователь").
//
// The audit layer commits inside the audited save's open bracket, so its rows are kept or undone
// together with the changes they describe. A failed audit never fails the save: it is logged at
// warning level and shown to the user as a warning, its own rows are undone and the save goes on.
//
// Threads: the caller's (the thread that saves the layer).

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kChangeAuditLayer = "Платформа.РезервноеКопирование.АудитИзменений";
inline constexpr const char* kChangeAuditControllerName = "Платформа.РезервноеКопирование.АудитИзменений_Сохранить";
inline constexpr const char* kChangeAuditFailure = "Ошибка при записи истории изменений системных данных: ";

// "Платформа.РезервноеКопирование.АудитИзменений_Сохранить": "Слой" (the layer whose pending
// changes are audited, required: EIllegalArgumentException). Writes no "Результат". Layers over
// "CalcData" or "LayerData_Backup", and the layers of installed components, of state history and
// the audit layer itself, are never audited.
class TSysChangeLogSave : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  // The names are read once the workplace user is known; until then every call asks again.
  void ReadUserNames();

  std::string osUser_;
  std::string computer_;
  std::string workplaceUser_;
};

}  // namespace mv
