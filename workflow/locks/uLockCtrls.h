#pragma once
// Lock controller sets: does a lock fire for the current record of a layer?
//
// TLockCtrls is the evented object every lock owns; handlers are connected to its event
// "БлокировкаСработала" (kLockFiredEvent). Its delegate answers yes only when every listener does:
// a listener offering ILockController is asked directly while the answer is still yes; any other
// controller always runs with "Слой", "ГлавныйСлой" (and "$Платформа.DisableLog" when the layer's
// log level is below debug), and its "Результат", when it writes one, joins the answer; its
// "ЗапретитьКэшированиеРезультата" = true forbids caching the answer. No listeners: yes. A set to
// which nothing was ever connected never fires. With handlers on several event names, the
// delegate created last answers.
//
// TAlwaysYesController, TAlwaysNoController and TForModifyRecordsLockController are stateless
// conditions usable as handlers; the last fires only for a stored record (the dataset not empty,
// not inserting, and the record not a new one kept in the cached updates).
//
// Threads: the host thread. Exceptions of handlers pass through unchanged.

#include <string>

#include "engine/layer/uLockItf.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

inline constexpr const char* kLockNoCacheParam = "ЗапретитьКэшированиеРезультата";

class TLockControllerDelegate : public ComImplements<TControllerDelegate, ILockController> {
 public:
  explicit TLockControllerDelegate(std::string eventName) : ComImplements(std::move(eventName), 4) {}
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  // Reads "ГлавныйСлой" and "Слой", writes "Результат" (and "ЗапретитьКэшированиеРезультата"
  // when caching was forbidden); nothing when disabled.
  void Perform(IParamValues* params) override;
};

class TLockCtrls : public ComImplements<TEventedObject, ILockController> {
 public:
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  void Finalize() override;

 private:
  ComPtr<TLockControllerDelegate> current_;
};

// How the checks ask a lock's controller set: directly through ILockController, else by firing
// its kLockFiredEvent with "Результат" = false, else no.
bool EvaluateLockControllers(ILayer* layer, ILayer* mainLayer, IUnknown* controllers, bool& noCache);

class TAlwaysYesController : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer*, ILayer*, bool&) override { return true; }
  void Execute(IParamValues* params) override;
};

class TAlwaysNoController : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer*, ILayer*, bool&) override { return false; }
  void Execute(IParamValues* params) override;
};

class TForModifyRecordsLockController : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  // Reads "Слой"; "Результат" := not inserting and not empty (the update status is not looked at).
  void Execute(IParamValues* params) override;
};

// Whether the layer has a dataset and it is open.
bool LayerDataActive(ILayer* layer);
// Whether the dataset holds no record it shows.
bool LayerDataEmpty(TStaticSet& data);

}  // namespace mv
