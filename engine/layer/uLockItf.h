#pragma once
// Locks on a layer's fields and record operations, as the layers and the controllers that add
// locks reach them. A lock has a name, an order, operation entries (a layer action code, a lock
// action code, the path of the governed layer from the main layer) and a controller set that
// decides whether it fires for the current record; schemas keep their locks in descending order.
//
// Layer action codes: 1 inserting, 2 deleting, 3 every operation, 4 modifying fields. Lock action
// codes: 1 forbid, 2 allow, 3 no effect.
//
// Threads: the host thread that drives the layer; nothing is locked.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"

namespace mv {

// The controller set's event whose listeners decide whether a lock fires.
inline constexpr const char* kLockFiredEvent = "БлокировкаСработала";
// The object of the factory that builds locks and their entries (ILocksHelper).
inline constexpr const char* kLocksHelperName = "System.LocksHelper";

// Decides whether a lock fires for the current record of `layer` (`mainLayer`: the layer the lock
// schema was attached to). `noCache` set true forbids keeping the answer.
struct ILockController : virtual IUnknown {
  MV_INTERFACE("{C078229D-19EC-4F6D-AB9A-C03A85BA66FD}", IUnknown);
  virtual bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) = 0;
};

// One operation entry of a lock.
struct IActionInfo : virtual IUnknown {
  MV_INTERFACE("{98E17B93-6EDC-4344-B1C2-8A1261A47A41}", IUnknown);
  virtual int32_t GetLayerAction() = 0;
  virtual int32_t GetLockAction() = 0;
  // Empty for the main layer, a detail's path, or a prefix ending in "*".
  virtual std::string GetPath() = 0;
};

struct ILockInfo : virtual IUnknown {
  MV_INTERFACE("{3E3398B0-E57C-40DB-A376-2EBAC860B664}", IUnknown);
  virtual std::string GetName() = 0;
  virtual int32_t GetOrder() = 0;
  virtual int32_t GetFieldInfoCount() = 0;
  virtual int32_t GetActionInfoCount() = 0;
  // Raises the list's index error outside 0..count-1.
  virtual ComPtr<IActionInfo> GetActionInfo(int32_t index) = 0;
  // The controller set; an evented object (IEventedObject) whose kLockFiredEvent listeners decide.
  virtual ComPtr<ILockController> GetControllers() = 0;
  virtual void AddActionInfo(ComPtr<IActionInfo> info) = 0;
};

struct ILockSchema : virtual IUnknown {
  MV_INTERFACE("{8024BFA7-71F6-48DD-B5EC-B63905E9E8AF}", IUnknown);
  virtual int32_t GetLockCount() = 0;
  // In descending order of the locks' order; raises the list's index error outside the count.
  virtual ComPtr<ILockInfo> GetLock(int32_t index) = 0;
  // Inserts the lock at its place in the order.
  virtual void AddLockInfo(ComPtr<ILockInfo> lock) = 0;
};

// Builds locks and entries for code that adds locks to schemas.
struct ILocksHelper : virtual IUnknown {
  MV_INTERFACE("{42F110C9-502E-426B-882D-0483D3CA8458}", IUnknown);
  // A new lock without entries, with a new, empty controller set of its own.
  virtual ComPtr<ILockInfo> CreateLock(const std::string& name, int32_t order) = 0;
  virtual ComPtr<IActionInfo> CreateActionInfo(int32_t layerAction, int32_t lockAction, const std::string& path) = 0;
};

}  // namespace mv
