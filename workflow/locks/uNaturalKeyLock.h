#pragma once
// The natural-key lock: once a record is stored, the fields of its natural key (and the fields
// filled from them) must not change, in the layer or in the details of its document. The lock
// "БлокировкаИзмененияНатуральныхКлючейДокумента" has the highest order (2147483647), one
// forbidding field entry per such field (a detail's fields after the detail field's path), no
// operation entries and a controller set that fires for stored records only.
//
//   "Платформа.Блокировки.СоздатьБлокировкуНатуральногоКлючаСлоя"  TCreateLockForNaturalKey:
//       requires "Модель" and "Слой"; "СписокБлокировок" := a new list holding the lock of "Слой"
//   "Платформа.Блокировки.ДобавитьБлокировкуНатуральногоКлючаСлоя"  TAddLockForNaturalKey: runs
//       the previous controller and adds every lock of its "СписокБлокировок" to "Модель"
//
// The walk into details (fields of kind 14, their prototypes' descriptions from the layers
// manager) stops where a detail would repeat a layer already on the way down, so a cycle of
// details ends; an alias the manager cannot build fails with its error.
//
// Threads: the host thread.

#include <string>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kNaturalKeyLockName = "БлокировкаИзмененияНатуральныхКлючейДокумента";
inline constexpr int32_t kNaturalKeyLockOrder = 2147483647;
inline constexpr const char* kCreateNaturalKeyLockController = "Платформа.Блокировки.СоздатьБлокировкуНатуральногоКлючаСлоя";

class TCreateLockForNaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddLockForNaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The natural-key lock of a layer (above); `condition` (a lock controller) replaces the
// stored-records condition of its controller set when given.
ComPtr<ILockInfo> CreateNaturalKeyLock(ILayer& layer, ComPtr<IController> condition = nullptr);

}  // namespace mv
