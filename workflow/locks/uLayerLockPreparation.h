#pragma once
// "Платформа.Блокировки.ПодготовкаСлоя" (TAfterCustomizeLayerController), made for the layer's
// "ПослеНастройкиСлоя" (the dataset's fields built, before it opens): with "Слой", "Модель"
// (ILockSchema) and "Кэш" (the layer's lock aspect) it replaces the layer's per-layer
// TCanModifyFieldController on "МожноРедактироватьПоле" by a new one over the aspect and adds the
// two hidden read-only fields the lock checks keep their per-record states in:
//   "LockCacheField"                string, (fields before the preparation) + 128 characters, a
//                                   long string field above 1024
//   "LockCacheFieldForControllers"  string, 1024 characters
// Without one of the three parameters it does nothing. A "Слой" that is no layer raises
// "TAfterCustomizeLayerController.Perform: Интерфейс ILayer не поддерживается объектом!", a
// "Модель" that is no schema "TAfterCustomizeLayerController.Perform: Интерфейс ILockSchema не
// поддерживается моделью!", and a lock of the layer (no alias, or the layer's) with a field entry
// for a field the layer's description lacks (entries of details, "path.field", aside)
// "TAfterCustomizeLayerController.Perform: блокировка «<lock>» схемы называет поле «<field>»,
// которого нет в слое «<alias>»"; nothing is connected or added then. The hidden fields are not in the
// layer description, so no statement of the layer reads or writes them.
//
// Threads: the host thread.

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAfterCustomizeLayerController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The checked "Слой" and "Модель" of the lock controllers, with their shared messages.
ComPtr<ILayer> LockedLayerParam(IParamValues* params);
ComPtr<ILockSchema> LockSchemaParam(IParamValues* params);

}  // namespace mv
