#pragma once
// Locks on a layer's fields and record operations, as the layers and the code that adds locks
// reach them. A lock has a name, an order, field entries (a field name, a lock action code),
// operation entries (a layer action code, a lock action code, the path of the governed layer
// from the main layer) and a controller set that decides whether it fires for the current
// record. A lock schema keeps its locks in descending order; the first fired lock that concerns
// a question decides it, and without one the answer is no.
//
// Layer action codes: 1 inserting, 2 deleting, 3 every operation, 4 modifying fields. Lock action
// codes: 1 forbid, 2 allow, 3 no effect (the entry is passed over); any other value allows.
// Paths: empty for the main layer, a detail's path ("Строки", "Строки.Расшифровка"), or a prefix
// ending in "*" that concerns every detail whose path begins with the text before it. A field
// entry of a detail is named by the detail's path, a full stop and the field name.
//
// Threads: the host thread that drives the layer; nothing is locked.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"

namespace mv {

// The controller set's event whose listeners decide whether a lock fires.
inline constexpr const char* kLockFiredEvent = "БлокировкаСработала";
// The object of the factory that builds schemas, locks and their entries (ILocksHelper).
inline constexpr const char* kLocksHelperName = "System.LocksHelper";

namespace LayerAction {
inline constexpr int32_t Insert = 1;
inline constexpr int32_t Delete = 2;
inline constexpr int32_t Every = 3;
inline constexpr int32_t Modify = 4;
}  // namespace LayerAction

namespace LockAction {
inline constexpr int32_t Forbid = 1;
inline constexpr int32_t Allow = 2;
inline constexpr int32_t NoEffect = 3;
}  // namespace LockAction

// Decides whether a lock fires for the current record of `layer` (`mainLayer`: the main layer of
// the document). `noCache` set true forbids keeping the answer per record; an implementation
// that has nothing to say about caching leaves it as it is.
struct ILockController : virtual IUnknown {
  MV_INTERFACE("{C078229D-19EC-4F6D-AB9A-C03A85BA66FD}", IUnknown);
  virtual bool CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) = 0;
};

// One operation entry of a lock.
struct IActionInfo : virtual IObject {
  MV_INTERFACE("{98E17B93-6EDC-4344-B1C2-8A1261A47A41}", IObject);
  virtual int32_t GetLayerAction() = 0;
  virtual int32_t GetLockAction() = 0;
  virtual std::string GetPath() = 0;
};

// One field entry of a lock.
struct IFieldInfo : virtual IObject {
  MV_INTERFACE("{01151593-6EAD-4637-983A-DEC4245DF977}", IObject);
  virtual std::string GetFieldName() = 0;
  virtual int32_t GetLockAction() = 0;
};

struct ILockInfo : virtual IObject {
  MV_INTERFACE("{3E3398B0-E57C-40DB-A376-2EBAC860B664}", IObject);
  virtual std::string GetName() = 0;
  virtual int32_t GetOrder() = 0;
  // The alias of the layer the lock belongs to; empty when it applies to every layer.
  virtual std::string GetLayerAlias() = 0;
  virtual int32_t GetFieldInfoCount() = 0;
  // Raises the list's index error outside 0..count-1.
  virtual ComPtr<IFieldInfo> GetFieldInfo(int32_t index) = 0;
  virtual int32_t GetActionInfoCount() = 0;
  // Raises the list's index error outside 0..count-1.
  virtual ComPtr<IActionInfo> GetActionInfo(int32_t index) = 0;
  // The controller set: an evented object whose kLockFiredEvent listeners decide.
  virtual ComPtr<ILockController> GetControllers() = 0;
  // Attribute names compare without regard to letter case; an empty value deletes the attribute.
  virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
  // Empty when unset.
  virtual std::string GetAttribute(const std::string& name) = 0;
  // The entry of that exact name (the later one of two with one name); empty when none.
  virtual ComPtr<IFieldInfo> FindFieldInfo(const std::string& fieldName) = 0;
  // A new list of the operation entries whose path equals `path` exactly, in entry order.
  virtual ComPtr<IList> GetActionInfosByPath(const std::string& path) = 0;
  virtual void AddActionInfo(ComPtr<IActionInfo> info) = 0;
  virtual void AddFieldInfo(ComPtr<IFieldInfo> info) = 0;
  // Raise EBaseException when the entry is not the lock's; the lock stays as it was.
  virtual void RemoveActionInfo(IActionInfo* info) = 0;
  virtual void RemoveFieldInfo(IFieldInfo* info) = 0;
};

struct ILockSchema : virtual IObject {
  MV_INTERFACE("{8024BFA7-71F6-48DD-B5EC-B63905E9E8AF}", IObject);
  virtual int32_t GetLockCount() = 0;
  // In descending order of the locks' order; raises the list's index error outside the count.
  virtual ComPtr<ILockInfo> GetLock(int32_t index) = 0;
  // The schema's own list (ILockInfo items, in order); callers read it and leave it unchanged.
  virtual ComPtr<IList> GetLockList() = 0;
  // Inserts the lock before the first lock of an equal or lower order.
  virtual void AddLockInfo(ComPtr<ILockInfo> lock) = 0;
  // Raises EBaseException when the lock is not in the schema.
  virtual void RemoveLockInfo(ILockInfo* lock) = 0;
};

// Builds schemas, locks and entries for code that adds locks to schemas.
struct ILocksHelper : virtual IObject {
  MV_INTERFACE("{42F110C9-502E-426B-882D-0483D3CA8458}", IObject);
  // A new, empty schema.
  virtual ComPtr<ILockSchema> CreateLockSchema() = 0;
  // A new lock without entries, with a new, empty controller set of its own (it never fires
  // until something is connected to its kLockFiredEvent).
  virtual ComPtr<ILockInfo> CreateLock(const std::string& name, int32_t order) = 0;
  virtual ComPtr<IActionInfo> CreateActionInfo(int32_t layerAction, int32_t lockAction, const std::string& path) = 0;
  virtual ComPtr<IFieldInfo> CreateFieldInfo(const std::string& fieldName, int32_t lockAction) = 0;
};

}  // namespace mv
