#pragma once
// User locks of records: a user marks single records of a layer so that nobody changes them.
// The mark lives in the record itself: "LockStatus" (Null or 0 none, 1 the record, 2 the record
// with every record of its details at any depth) and "LockInfo" (the login that set it). These
// marks are data of the record, saved with it; they are not the database record locks of the
// host.
//
// Controllers (registered by RegisterUserLocks in "System.Controllers", singletons; each checks
// its required parameters first under its class name):
//   "Платформа.ПользовательскиеБлокировки.МожноРедактироватьПоле"  TCanModifyField: "Слой",
//       "ИмяПоля"; "Результат" false for a field the layer does not describe, or for a field with
//       a role on a locked record
//   "Платформа.ПользовательскиеБлокировки.МожноУдалить"  TCanDelete: "Слой"; "Результат" true
//       exactly when the effective lock status is 0
//   "Платформа.ПользовательскиеБлокировки.МожноВставить"  TCanInsert: "Слой"; "Результат" true
//       unless a header holds a lock with details
//   "Платформа.ПользовательскиеБлокировки.СозданиеДетализации"  TUserLocksOnCreateDetail:
//       "Слой" (the header), "Детализация", "Кэш", "ИмяДетализации"; for a detail field of
//       aggregation 2, an activated bind of "Платформа.ПользовательскиеБлокировки.АспектКСлою"
//       with "Объект" the detail, owned by the cache under NextDetailBindKey()
// The grid set-up, the lock pictures and the side picture make widgets: the screens register
// them through SetUserLocksScreenRegistration.
//
// Setting and clearing (TUserLockToggler): the same kind again clears a lock, the other kind
// changes it. Only the user who set a lock clears or changes it, unless he holds the right to
// manage every user's locks (kRightModify on kObjectKindUserLocks, object 0, through the host's
// UsersRights or GroupsRights); setting needs the customizer of the top layer to let
// "LockStatus" be changed.
//
// Threads: the host thread. Errors: EBaseException with the messages below.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/components/uRightSystemInfoItf.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kLockStatusField = "LockStatus";
inline constexpr const char* kLockInfoField = "LockInfo";

namespace UserLock {
inline constexpr int32_t None = 0;
inline constexpr int32_t Record = 1;
inline constexpr int32_t WithDetails = 2;
}  // namespace UserLock

// The object kind of the right (kRightModify, object 0) that lets a user clear and change the
// locks other users set.
inline constexpr int32_t kObjectKindUserLocks = 15000001;

inline constexpr const char* kUserLockNotOwnerClear = "Вы не можете снять блокировку, т.к. не вы заблокировали";
inline constexpr const char* kUserLockNoRight = "Вы не можете установить блокировку т.к. у вас нет прав";
inline constexpr const char* kUserLockNotOwnerChange = "Вы не можете изменить тип блокировки, т.к. не вы заблокировали";

// Whether a header of the layer (its header, that one's header and so on; the layer's own record
// is not asked) stands on a record with "LockStatus" 2. Headers without the field are passed
// over. The walk stops after kMaxHeaderDepth headers, so a cycle of headers cannot hang it.
bool IsLockedFromHeader(ILayer& layer);
inline constexpr int32_t kMaxHeaderDepth = 64;

// 2 when locked from a header; else the current record's "LockStatus" (Null as 0). Raises the
// dataset's field-not-found error when the layer's data has no "LockStatus".
int32_t GetEffectiveLockStatus(ILayer& layer);

// The last layer of the header walk (the layer itself without a header).
ComPtr<ILayer> TopLayer(ILayer& layer);

// The number of the layer's detail fields (types 14 and 19).
int32_t DetailFieldCount(ILayer& layer);

class TCanModifyField : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCanDelete : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCanInsert : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TUserLocksOnCreateDetail : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Sets and clears the locks of a grid's records for the current user. One per grid.
class TUserLockToggler {
 public:
  // `layer`: the grid's layer; its top layer's customizer decides who may set a lock.
  explicit TUserLockToggler(ComPtr<ILayer> layer);

  // Toggles the current record of `data` with `kind` (1 or 2; 0 raises "Новый статус не должен
  // быть нулевым") and posts it. Raises the refusal texts above, leaving the record unchanged.
  void Toggle(TStaticSet& data, int32_t kind);
  // Toggles every record `forSelection` positions `data` on, each posted by itself: a refusal
  // ends the walk and the records before it keep their new marks. Nothing when `data` has no
  // "LockStatus".
  void ToggleSelection(TStaticSet& data, int32_t kind,
                       const std::function<void(const std::function<void()>&)>& forSelection);

 private:
  std::string CurrentLogin();
  bool ManagesEveryonesLocks();

  ComPtr<ILayer> top_;
  ComPtr<IUserAndGroupsManager> users_;
};

// Registers the controllers above, then the screens' (when installed).
void RegisterUserLocks();

// The screens' user-lock controllers (grid set-up, pictures) are registered by the user-interface
// side: it hands its registration in here for RegisterUserLocks to run; none skips it.
void SetUserLocksScreenRegistration(void (*registration)());

}  // namespace mv
