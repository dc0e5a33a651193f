#pragma once
// The locks of a handbook edited through change requests, and of the history mode.
//
// TCreateLockForNCINaturalKey ("Модель" and "Слой" required): "СписокБлокировок" := a new list
//   holding the natural-key lock "БлокировкаИзмененияНатуральныхКлючейДокумента" of "Слой"
//   (uNaturalKeyLock.h: every natural-key field of the layer and of its details, and the fields
//   filled from them, may not be modified), fired by TForNCIRecordsLockController.
// TAddLockForNCINaturalKey (the same parameters): builds that lock and adds it to the schema
//   "Модель".
// TForNCIRecordsLockController: fires (natural keys locked) unless the record is being inserted or
//   is inserted and not saved yet; on an empty level only when the request has an inserted change
//   row for the (absent) record. The answer is never cached.
// TNCILockRecordsForAcceptedRequest: fires when the request header above the level (the topmost
//   header) carries an acceptance or a rejection date: the request is closed.
// "НСИ.История.БлокировкаИзмененияВИстории" TNCILockHistoryInPlace: "Результат" := the history
//   mode of "Слой" is on (uHistoryMode.h).
// "НСИ.История.ДобавитьБлокировкуИстории" TNCIAddLockForInPlaceHistory: adds the lock the lock
//   metadata describes as "НСИ.История.БлокироватьВсеПоляИДействия" to the schema "СхемаБлокировок",
//   once; does nothing without a schema or without that lock.
//
// The two lock controllers answer "Результат" for "Слой" when called as controllers. A level
// without a header layer is answered from its own data (the natural-key lock) or not locked (the
// closed-request lock).
//
// Threads: the host thread.

#include <string>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kHistoryLockName = "НСИ.История.БлокироватьВсеПоляИДействия";

class TCreateLockForNCINaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TAddLockForNCINaturalKey : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TForNCIRecordsLockController : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  void Execute(IParamValues* params) override;
};

class TNCILockRecordsForAcceptedRequest : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  void Execute(IParamValues* params) override;
};

class TNCILockHistoryInPlace : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TNCIAddLockForInPlaceHistory : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

namespace requests {
// Whether one of the schema's locks is named like `name`.
bool LockSchemaContains(ILockSchema& schema, const std::string& name);
// A new lock, or lock schema, of the lock metadata (the factories "System.Locks" and
// "System.LockSchemas"); empty when none has that name.
ComPtr<ILockInfo> DescribedLock(const std::string& name);
ComPtr<ILockSchema> DescribedLockSchema(const std::string& name);
}  // namespace requests

}  // namespace mv
