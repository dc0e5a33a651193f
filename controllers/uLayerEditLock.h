#pragma once
// The edit lock of layers for users without the right "Изменение" on them:
//   "Платформа.Слои.Права.РазрешитьРедактирование" (TIsBlockedLayer): "Результат" is true
//       (blocked) unless the current user may change "Слой" (ILayer, required). As a lock
//       controller it answers the same for the layer under test and then its main layer: not
//       blocked only when both may be changed; it never forbids keeping its answer;
//   "Платформа.Слои.Права.ПодключитьРазрешениеРедактирования" (TAddLockRightToLayer): when a
//       rights row of either rights layer names "АлиасСлоя", adds to "СхемаБлокировок"
//       (ILockSchema), both required, two locks "БлокировкаДляПрав" of the largest order, each
//       with its own controller set holding a new TIsBlockedLayer: the first forbids every
//       operation on the layer itself, the second on every layer below it (path "*").
//
// The login of the current user is asked once and kept by the blocked check.
//
// Threads: the host thread. Errors: EBaseException "Не зарегистрирован классRightSystemInfoManager"
// and "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис";
// EClassNotSupported "System.LocksHelper" when locks are due and nothing builds them.

#include <string>

#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kRightsLockName = "БлокировкаДляПрав";
inline constexpr int32_t kRightsLockOrder = 2147483647;

class TIsBlockedLayer : public ComImplements<TBaseObject, IController, ILockController> {
 public:
  void Execute(IParamValues* params) override;
  bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) override;
  // Blocked unless the current user may change both layers (the second asked only when the
  // first may be changed).
  bool IsBlocked(ILayer* object, ILayer* sender);

 private:
  std::string login_;
};

class TAddLockRightToLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
