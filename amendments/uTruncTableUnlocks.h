#pragma once
// What the amendments table opens for editing, through locks that unlock (lock action 2) named
// fields of the layer, and its insertion mode.
//
//   "РеестрПоправок.ТаблицаПоправок.РазблокироватьКлючи" (TUnlockKeyFields): "Слой",
//       "СхемаБлокировок". Adds the key unlock with a field entry per key of every "Маппинг.Ключи"
//       of the layer's addition binding (type 2). Raises "Не найдена привязка операции к слою"
//       (method "Perform") without one; the schema stays as it was.
//   "РеестрПоправок.ТаблицаПоправок.ОткрытьВставкуУдаление" (TAllowInsertDelete): "Слой"; edit
//       mode 1 (the grid may insert, delete and edit lines).
//   "РеестрПоправок.ТаблицаПоправок.РазблокироватьВсеПоля" (TUnlockAllFieldsByDescription):
//       "Слой"; the layer's own read-only fields (code 1) become editable; generated columns keep
//       their codes.
//   "РеестрПоправок.ТаблицаПоправок.РазблокироватьПоляПоправок" (TUnlockModificationFields):
//       "Слой", "СхемаБлокировок". Replaces the request-columns unlock by one that unlocks every
//       shown column (not a header) for which "РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок"
//       answers true; its answer carries over to the fields it does not answer for.
//   "РеестрПоправок.ТаблицаПоправок.МожноРедактироватьКлючи" (TCanModifyKeyFields): "Слой";
//       "Результат" := the current line belongs to no operation or is being inserted.
//   "РеестрПоправок.ТаблицаПоправок.РазблокироватьВставкуВБазис" (TUnlockInsertion):
//       "СхемаБлокировок"; adds the insertion unlock.
//   "РеестрПоправок.ТаблицаПоправок.ВключитьВыключитьРежимВставки" (TOnOffInsertionMode): "Слой",
//       "СхемаБлокировок", "Включить". On: runs the controller kUnlockKeysAndInsertion (metadata
//       defines it; it adds the two unlocks). Off: removes the insertion and key unlocks by name.
//       Either way the locks of every line are evaluated again ("Платформа.Блокировки.
//       ОбновлениеБлокировокПоИзменению"), the line the user stood on current again afterwards.
//   "РеестрПоправок.ТаблицаПоправок.ЗаполнитьПолеПривязкиКОперации" (TFillUpdateGroupIndexField):
//       "Слой"; the current line's "UpdateGroupIndex" := -1 (a line of no operation).
//
// The three unlocks are built from their descriptions in "Платформа.Блокировки.ОписанияБлокировок";
// a description that is missing raises "Не найдено описание блокировки <name>" and changes nothing.
//
// Threads: the host thread. Errors: CheckRequiredParams's, those above, the called controllers'.

#include <string>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kKeysUnlock = "РеестрПоправок.ТаблицаПоправок.РазблокироватьРедактируемостьКлючей";
inline constexpr const char* kRequestColumnsUnlock = "РеестрПоправок.ТаблицаПоправок.РазблокироватьПоляПоправки";
inline constexpr const char* kInsertionUnlock = "РеестрПоправок.ТаблицаПоправок.РазблокироватьВставку";
inline constexpr const char* kUnlockKeysAndInsertion = "РеестрПоправок.ТаблицаПоправок.РазблокироватьРедактируемостьКлючейИВставку";

// Removes the last lock named `name` from the schema; nothing when there is none.
void RemoveLockNamed(ILockSchema& schema, const std::string& name);

class TUnlockKeyFields : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TAllowInsertDelete : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TUnlockAllFieldsByDescription : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TUnlockModificationFields : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TCanModifyKeyFields : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TUnlockInsertion : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TOnOffInsertionMode : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};
class TFillUpdateGroupIndexField : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Registers the eight controllers above with the controllers factory.
void RegisterTruncTableUnlocks();

}  // namespace mv
