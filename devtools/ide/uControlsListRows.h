#pragma once
// The rows of the interface controls inspector ("Структура интерфейса"): everything wired into a
// running interface as one tree of rows, each with a number ("ID_"), its parent's number
// ("ParentID", -1 for the root), a display text ("Значение"), a name ("Имя"), a kind
// ("ТипОбъекта", ControlsRowKind) and a lock mark ("Заблокировано": 0; 1 a connection point whose
// events are locked; 2 a jump that is not available; -1 an action or jump row of an object that
// fires no events).
//
// Under the root "Список объектов интерфейса" come the evented objects of the given list (others
// are not shown, nor their children): per object its connection points ("Точка подключения: %s.
// Подключено контроллеров: %d ") and their controllers, then its children: a composite view's
// "ChildViews", a layer's detail layers, the objects of an objects container (IOwnedObjects) below
// the first level, and for a declared user interface its current interface ("Связь.Кэш
// [ТекущийИнтерфейс]") with its view. Lock schemas show their locks with the field locks, action
// locks and handlers of each; workflows their states, actions with their jumps, and jumps.
//
// Each row that stands for something keeps a tree record (ITreeRecord): the row's number, the
// object and a kind; the records of connection-point rows find the live point that the lock
// toggle switches. Object graphs may loop: an object is never walked again below itself, and the
// walk stops kNestingLimit levels down.
//
// Threads: the GUI thread; a set of rows belongs to one inspector.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct IControllerDelegate;
struct IConnectionPoints;
struct ILockInfo;
struct IStateWorkflow;

namespace ControlsRowKind {
inline constexpr int32_t Plain = -1;  // the root; action or jump rows of objects without events
inline constexpr int32_t Controller = 1;
inline constexpr int32_t ConnectionPoint = 2;
inline constexpr int32_t Lock = 3;
inline constexpr int32_t LockEntry = 4;
inline constexpr int32_t EventedObject = 10;
inline constexpr int32_t Layer = 11;
inline constexpr int32_t ObjectsBind = 12;
inline constexpr int32_t LockSchema = 13;
inline constexpr int32_t LockGroup = 14;
inline constexpr int32_t Workflow = 15;
inline constexpr int32_t Action = 16;
inline constexpr int32_t Jump = 17;
}  // namespace ControlsRowKind

inline constexpr const char* kControlsListRootText = "Список объектов интерфейса";
inline constexpr const char* kEventLockFailure =
    "TfControlsListForm.EventLock : не удалость получить интерфейс IControllerDelegate";

struct TControlsRow {
  int32_t id = 0;
  int32_t parentID = -1;
  std::string value;
  std::string name;
  int32_t kind = 0;
  int32_t locked = 0;
};

// A row in the tree's order (each row followed by its children, ascending by number).
struct TControlsRowView {
  const TControlsRow* row;
  int depth;  // 0 for the root
};

struct ITreeRecord : virtual IObject {
  MV_INTERFACE("{7A759096-6BFB-4B3D-BF35-9A68A620AE8C}", IObject);
  virtual int32_t GetID() = 0;
  virtual ComPtr<IUnknown> GetObject() = 0;
  virtual int32_t GetKind() = 0;
  virtual void SetID(int32_t id) = 0;
  virtual void SetObject(ComPtr<IUnknown> object) = 0;
  virtual void SetKind(int32_t kind) = 0;
};

struct TControlsListCounters {
  int32_t objects = 0;
  int32_t connectionPoints = 0;
  int32_t lockedPoints = 0;
  int32_t controllers = 0;
};

enum class TLockToggle { NotAnEvent, Locked, Unlocked };

class TControlsListRows {
 public:
  static constexpr int kNestingLimit = 64;

  // Builds the rows anew for the objects (IObject items).
  void Fill(IList* objects);

  const std::vector<TControlsRow>& Rows() const { return rows_; }
  const TControlsListCounters& Counters() const { return counters_; }
  // The rows as the tree shows them.
  std::vector<TControlsRowView> TreeOrder() const;
  const TControlsRow* FindRow(int32_t id) const;
  // The first record with the ID; empty for an ID of 0 or less, or none.
  ComPtr<ITreeRecord> FindRecord(int32_t id) const;

  // Locks or unlocks the events of the connection point of row `id` (on the live point; only the
  // row's mark changes here). NotAnEvent for a row of another kind; raises kEventLockFailure when
  // the row has no record; any error of the point itself leaves everything as it was.
  TLockToggle ToggleLock(int32_t id);

  // Index in TreeOrder() of the first row at `from` (-1: from the start) or after whose "Имя"
  // contains `text` (any letter case); -1 when none does.
  int Search(const std::string& text, int from) const;

  // The status bar's three panels.
  std::string ObjectsText() const;
  std::string ConnectionPointsText() const;
  std::string ControllersText() const;

 private:
  int32_t NextNumber() { return ++counter_; }
  TControlsRow* FindRowPtr(int32_t id);
  void Record(int32_t id, ComPtr<IUnknown> object, int32_t kind);
  // Adds the row, or updates the row of that number: negative numbers and empty texts keep what
  // the row has.
  void PutRow(int32_t id, int32_t parentID, const std::string& value, const std::string& name, int32_t kind,
              int32_t locked);

  int32_t AddObject(IUnknown* object, int32_t parentID);
  int32_t AddLayer(IUnknown* layer, int32_t parentID);
  void AddEventedObject(IUnknown* object, int32_t id, int32_t parentID, int32_t kind);
  void AddControllers(IControllerDelegate& point, int32_t parentID);
  void AddLockSchema(IUnknown* schema, int32_t id, int32_t parentID);
  void AddFieldLocks(ILockInfo& lock, int32_t lockID);
  void AddActionLocks(ILockInfo& lock, int32_t lockID);
  void AddLockHandlers(ILockInfo& lock, int32_t lockID);
  int32_t AddWorkflow(IStateWorkflow& workflow, int32_t id, int32_t parentID);
  void AddChildren(IUnknown* object, int32_t kind, int32_t id, int32_t parentID);
  void AddCurrentInterface(IUnknown* object, int32_t parentID);
  // Whether the object may be walked now (not below itself, not too deep).
  bool Enter(IUnknown* object);
  void Leave(IUnknown* object);

  std::vector<TControlsRow> rows_;
  std::vector<ComPtr<ITreeRecord>> records_;
  TControlsListCounters counters_;
  int32_t counter_ = 0;
  int32_t rootID_ = 0;
  std::unordered_set<IUnknown*> walking_;
};

}  // namespace mv
