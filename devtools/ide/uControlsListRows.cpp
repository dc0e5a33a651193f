/*
 * Walks a list of live objects depth-first and flattens what it finds into numbered rows linked by
 * parent number, with a parallel list of records that leads from a number back to its object. Fill
 * resets everything and starts the walk; AddObject picks the routine for each kind of object, and
 * those routines share the number counter, the totals and the set of objects being walked. PutRow
 * creates a row or amends it, so a row may be written after its children. Afterwards TreeOrder and
 * Search read the rows, and ToggleLock changes a live connection point together with its row and
 * total.
 */
#include "devtools/ide/uControlsListRows.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/components/uObjectPaths.h"
#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uStateWorkflowItf.h"
#include "platform/orvanta/uUserInterfaceItf.h"
#include "platform/orvanta/uViewItf.h"

namespace mv {

namespace {

// Holds a counted reference, so the object of a row stays alive as long as its record does. The
// root and the group rows have a record with a null object.
class TTreeRecord : public ComImplements<TBaseObject, ITreeRecord> {
 public:
  TTreeRecord(int32_t id, ComPtr<IUnknown> object, int32_t kind) : id_(id), object_(std::move(object)), kind_(kind) {}
  int32_t GetID() override { return id_; }
  ComPtr<IUnknown> GetObject() override { return object_; }
  int32_t GetKind() override { return kind_; }
  void SetID(int32_t id) override { id_ = id; }
  void SetObject(ComPtr<IUnknown> object) override { object_ = std::move(object); }
  void SetKind(int32_t kind) override { kind_ = kind; }

 private:
  int32_t id_;
  ComPtr<IUnknown> object_;
  int32_t kind_;
};

// The values go straight to snprintf, so a std::string must be passed as c_str() and outlive the
// call. Sizes are bytes, not characters: 63 bytes still fit the buffer with the terminator, while
// 64 take the second pass, which allocates 65 and then cuts the terminator off.
std::string Format(const char* format, auto... values) {
  char buffer[64];
  const int size = std::snprintf(buffer, sizeof buffer, format, values...);
  if (size < static_cast<int>(sizeof buffer)) return buffer;
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.resize(static_cast<size_t>(size));
  return text;
}

std::string InternalName(IUnknown* object) {
  auto named = QueryAs<IObject>(object);
  return named ? named->GetInternalObjectName() : std::string();
}

std::string ClassOf(IUnknown* object) {
  auto named = QueryAs<IObject>(object);
  return named ? named->GetClass() : std::string();
}

// A view's caption, when it has one to show.
std::string ViewCaption(IUnknown* object) {
  if (!QueryAs<IView>(object)) return {};
  auto properties = QueryAs<IObjectPropsAccessor>(object);
  if (!properties) return {};
  // Reading the property runs the view's own code; a failure there counts as no caption, so one
  // view cannot stop the whole walk.
  try {
    const Variant caption = properties->GetPropValue("Caption");
    return caption.IsString() ? Trim(caption.AsString()) : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

// The three known texts are padded to 16 characters, so the names appended to them start in the
// same column in a fixed-width font.
std::string LockActionText(int32_t action) {
  switch (action) {
    case 1: return "Блокировать:    ";
    case 2: return "Разблокировать: ";
    case 3: return "Не влиять:      ";
    default: return "unknow         ";
  }
}

// Each text is 10 characters long with its padding, which keeps the path behind it aligned as
// well.
std::string LayerActionText(int32_t action) {
  switch (action) {
    case 1: return "Вставка   ";
    case 2: return "Удаление  ";
    case 3: return "Все       ";
    case 4: return "Изменение ";
    default: return "unknow    ";
  }
}

// The order of the tests decides for an object with several of these interfaces: one that is both
// an objects bind and a layer is shown as a bind, and AddObject then does not walk its details
// through AddLayer.
int32_t ObjectKind(IUnknown* object) {
  if (QueryAs<IObjectsBind>(object)) return ControlsRowKind::ObjectsBind;
  if (QueryAs<ILockSchema>(object)) return ControlsRowKind::LockSchema;
  if (QueryAs<ILayer>(object)) return ControlsRowKind::Layer;
  if (QueryAs<IStateWorkflow>(object)) return ControlsRowKind::Workflow;
  return ControlsRowKind::EventedObject;
}

// An evented object is asked for its points first; anything else may be a set of connection points
// itself. Neither gives an empty list.
std::vector<ComPtr<IControllerDelegate>> PointsOf(IUnknown* object) {
  auto evented = QueryAs<IEventedObject>(object);
  ComPtr<IConnectionPoints> points = evented ? evented->Get_ConnectionPoints() : QueryAs<IConnectionPoints>(object);
  return points ? points->Delegates() : std::vector<ComPtr<IControllerDelegate>>();
}

// Takes references to the items before the caller works on them, so a list that changes during the
// walk does not disturb the loop over it. A null list gives no items.
std::vector<ComPtr<IUnknown>> Items(IList* list) {
  std::vector<ComPtr<IUnknown>> items;
  for (int32_t i = 0; list && i < list->Size(); ++i) items.push_back(list->Get(i));
  return items;
}

// The children an object contributes: a composite view's "ChildViews", else an objects
// container's collection.
std::vector<ComPtr<IUnknown>> ChildrenOf(IUnknown* object, bool underRoot) {
  std::vector<ComPtr<IUnknown>> children;
  // A composite view never falls through to its owned objects, even when it has no "ChildViews".
  // For an object directly under the root, underRoot leaves out the owned objects, but child views
  // are still taken.
  if (QueryAs<ICompositeView>(object)) {
    auto properties = QueryAs<IObjectPropsAccessor>(object);
    auto views = properties ? QueryAs<IInterfaceMap>(properties->GetPropValue("ChildViews").IfUnknown()) : nullptr;
    for (int32_t i = 0; views && i < views->Count(); ++i) children.push_back(views->Value(i));
  } else if (auto container = QueryAs<IOwnedObjects>(object); container && !underRoot) {
    children = Items(container->GetOwnedObjects().Get());
  }
  return children;
}

// The value at the path, when it is an object; nothing when the path leads nowhere.
ComPtr<IObject> ObjectAtPath(IUnknown* from, const char* path) {
  // A path that cannot be followed is an ordinary case here, so the exception becomes a null
  // answer that the callers test for.
  try {
    return QueryAs<IObject>(GetValueByPath(Variant(ComPtr<IUnknown>(from)), path).IfUnknown());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

void TControlsListRows::Fill(IList* objects) {
  rows_.clear();
  records_.clear();
  counters_ = {};
  counter_ = 0;
  // Leave is a plain call, not a guard, so a walk broken off by an exception leaves its objects in
  // this set; without the reset the next Fill would pass over them.
  walking_.clear();
  rootID_ = NextNumber();
  // The parent -1 marks the top of the tree, and TreeOrder starts from the rows that have it. A
  // null list of objects leaves this row alone.
  PutRow(rootID_, -1, kControlsListRootText, kControlsListRootText, ControlsRowKind::Plain, 0);
  Record(rootID_, nullptr, ControlsRowKind::Plain);
  for (const ComPtr<IUnknown>& object : Items(objects)) AddObject(object.Get(), rootID_);
}

// Admits an object to the current path. The set holds only objects whose walk is still open, so a
// cycle is cut, while an object reached through two separate branches is listed twice. The nesting
// limit bounds the recursion where objects keep leading to new ones.
bool TControlsListRows::Enter(IUnknown* object) {
  // COM gives one IUnknown pointer per object whatever interface it is reached by, which makes the
  // pointer fit as a key. The set keeps no reference; the caller holds the object until Leave.
  IUnknown* identity = QueryAs<IUnknown>(object).Get();
  if (walking_.size() >= kNestingLimit || walking_.contains(identity)) return false;
  walking_.insert(identity);
  return true;
}

// Call it only after Enter answered true; otherwise it would strike out the entry of an outer walk
// of the same object and open the way to a cycle.
void TControlsListRows::Leave(IUnknown* object) { walking_.erase(QueryAs<IUnknown>(object).Get()); }

// Answers the number of the object's row, or -1 when the object is not evented, is refused by
// Enter or is a lock schema, whose number is not passed back.
int32_t TControlsListRows::AddObject(IUnknown* object, int32_t parentID) {
  if (!QueryAs<IEventedObject>(object) || !Enter(object)) return -1;
  const int32_t kind = ObjectKind(object);
  int32_t id = -1;
  if (kind == ControlsRowKind::Layer) {
    id = AddLayer(object, parentID);
  } else if (kind == ControlsRowKind::LockSchema) {
    AddLockSchema(object, NextNumber(), parentID);
  } else if (kind == ControlsRowKind::Workflow) {
    id = AddWorkflow(*QueryAs<IStateWorkflow>(object), NextNumber(), parentID);
  } else {
    id = NextNumber();
    AddEventedObject(object, id, parentID, kind);
  }
  AddChildren(object, kind, id, parentID);
  // The current interface becomes a sibling of the object, not its child. This happens before
  // Leave, so a path that leads back to the object adds nothing.
  if (QueryAs<IUserInterface>(object)) AddCurrentInterface(object, parentID);
  Leave(object);
  return id;
}

// A layer's details were walked as layers already; a lock schema's locks are its own rows.
void TControlsListRows::AddChildren(IUnknown* object, int32_t kind, int32_t id, int32_t parentID) {
  // The root's number as parent tells ChildrenOf that the object came straight from the list given
  // to Fill.
  if (kind == ControlsRowKind::LockSchema || kind == ControlsRowKind::Layer) return;
  for (const ComPtr<IUnknown>& child : ChildrenOf(object, parentID == rootID_))
    if (!SameObject(child.Get(), object)) AddObject(child.Get(), id);
}

void TControlsListRows::AddCurrentInterface(IUnknown* object, int32_t parentID) {
  ComPtr<IObject> current = ObjectAtPath(object, "Связь.Кэш[ТекущийИнтерфейс]");
  if (!current) return;
  const int32_t currentID = AddObject(current.Get(), parentID);
  if (ComPtr<IObject> view = ObjectAtPath(current.Get(), "Представление")) AddObject(view.Get(), currentID);
}

// Expects the layer to be entered already, by AddObject or by the loop below. The number is taken
// before the details are walked, so a layer's number is lower than those of its details.
int32_t TControlsListRows::AddLayer(IUnknown* layer, int32_t parentID) {
  const int32_t id = NextNumber();
  AddEventedObject(layer, id, parentID, ControlsRowKind::Layer);
  auto container = QueryAs<IOwnedObjects>(layer);
  for (const ComPtr<IUnknown>& detail : Items(container ? container->GetOwnedObjects().Get() : nullptr)) {
    // Enter must be tested last: for an owned object that is no layer the loop goes on without
    // Leave, and an entry made for it would stay in the set.
    if (!QueryAs<ILayer>(detail) || !Enter(detail.Get())) continue;
    AddLayer(detail.Get(), id);
    Leave(detail.Get());
  }
  return id;
}

// Writes the rows of the points and their controllers first and the object's own row last; the
// links go by number, so the order of writing does not show. The row gets the kind passed in,
// while the record is filed as EventedObject.
void TControlsListRows::AddEventedObject(IUnknown* object, int32_t id, int32_t parentID, int32_t kind) {
  ++counters_.objects;
  Record(id, ComPtr<IUnknown>(object), ControlsRowKind::EventedObject);
  const std::vector<ComPtr<IControllerDelegate>> points = PointsOf(object);
  for (const ComPtr<IControllerDelegate>& point : points) {
    ++counters_.connectionPoints;
    const int32_t locked = point->Get_Disabled() ? 1 : 0;
    // Adds 1 for a disabled point and 0 otherwise, so lockedPoints stays a part of
    // connectionPoints; ToggleLock later moves it by one.
    counters_.lockedPoints += locked;
    const int32_t pointID = NextNumber();
    Record(pointID, point, ControlsRowKind::ConnectionPoint);
    AddControllers(*point, pointID);
    const std::string event = point->Get_EventName();
    PutRow(pointID, id, Format("Точка подключения: %s. Подключено контроллеров: %d ", event.c_str(), point->ListenerCount()),
           event, ControlsRowKind::ConnectionPoint, locked);
  }
  std::string label = InternalName(object);
  if (const std::string caption = ViewCaption(object); !caption.empty()) label = "\"" + caption + "\" " + label;
  // The link supplies the first letter of the word that the format continues. No label gives
  // "Компонент типа: ...", while the caption "Orders" and the name "view1" give "\"Orders\" view1
  // компонент типа: ...".
  const char* link = label.empty() ? "К" : "  к";
  PutRow(id, parentID,
         Format("%s%sомпонент типа: %s  . Задействованных точек подключения: %d", label.c_str(), link,
                ClassOf(object).c_str(), static_cast<int>(points.size())),
         InternalName(object), kind, 0);
}

// Counts connections rather than distinct controllers: one controller listening to two points gets
// two rows and adds 2 to the total. A nameless one shows its class as the value but keeps an empty
// name, so Search cannot find it by class.
void TControlsListRows::AddControllers(IControllerDelegate& point, int32_t parentID) {
  for (const DelegateListener& listener : point.Listeners()) {
    ++counters_.controllers;
    const int32_t id = NextNumber();
    const std::string name = listener.controller->GetInternalObjectName();
    PutRow(id, parentID, name.empty() ? listener.controller->GetClass() : name, name, ControlsRowKind::Controller, 0);
    Record(id, listener.controller, ControlsRowKind::Controller);
  }
}

// The number comes from the caller, taken before those of the locks. A schema does not go through
// AddEventedObject, so it adds nothing to the total of objects, although the controllers of its
// locks are counted.
void TControlsListRows::AddLockSchema(IUnknown* object, int32_t id, int32_t parentID) {
  auto schema = QueryAs<ILockSchema>(object);
  for (const ComPtr<IUnknown>& item : Items(schema->GetLockList().Get())) {
    auto lock = QueryAs<ILockInfo>(item);
    if (!lock) continue;
    const int32_t lockID = NextNumber();
    Record(lockID, lock, ControlsRowKind::Lock);
    AddFieldLocks(*lock, lockID);
    AddActionLocks(*lock, lockID);
    AddLockHandlers(*lock, lockID);
    PutRow(lockID, id, lock->GetName(), lock->GetName(), ControlsRowKind::Lock, 0);
  }
  const std::string name = schema->GetInternalObjectName();
  PutRow(id, parentID, name, name, ControlsRowKind::LockSchema, 0);
  Record(id, schema, ControlsRowKind::LockSchema);
}

void TControlsListRows::AddFieldLocks(ILockInfo& lock, int32_t lockID) {
  // A lock without field entries gets no group row, so no empty branch appears.
  if (lock.GetFieldInfoCount() <= 0) return;
  const int32_t group = NextNumber();
  PutRow(group, lockID, "Блокируемые поля", "Блокируемые поля", ControlsRowKind::LockGroup, 0);
  Record(group, nullptr, ControlsRowKind::LockGroup);
  for (int32_t i = 0; i < lock.GetFieldInfoCount(); ++i) {
    ComPtr<IFieldInfo> field = lock.GetFieldInfo(i);
    const int32_t id = NextNumber();
    Record(id, field, ControlsRowKind::LockGroup);
    PutRow(id, group, LockActionText(field->GetLockAction()) + field->GetFieldName(), field->GetFieldName(),
           ControlsRowKind::LockEntry, 0);
  }
}

void TControlsListRows::AddActionLocks(ILockInfo& lock, int32_t lockID) {
  if (lock.GetActionInfoCount() <= 0) return;
  const int32_t group = NextNumber();
  PutRow(group, lockID, "Блокируемые действия", "Блокируемые действия", ControlsRowKind::LockGroup, 0);
  Record(group, nullptr, ControlsRowKind::LockGroup);
  for (int32_t i = 0; i < lock.GetActionInfoCount(); ++i) {
    ComPtr<IActionInfo> action = lock.GetActionInfo(i);
    const int32_t id = NextNumber();
    Record(id, action, ControlsRowKind::LockGroup);
    // The name leaves out the path, which only the value has: lock action 1 with layer action 2
    // gives the name "Блокировать:    Удаление  " and the value with the path behind it. Search
    // therefore does not look at the path.
    const std::string name = LockActionText(action->GetLockAction()) + LayerActionText(action->GetLayerAction());
    PutRow(id, group, name + action->GetPath(), name, ControlsRowKind::LockEntry, 0);
  }
}

void TControlsListRows::AddLockHandlers(ILockInfo& lock, int32_t lockID) {
  auto points = QueryAs<IConnectionPoints>(lock.GetControllers());
  if (!points) return;
  const int32_t group = NextNumber();
  PutRow(group, lockID, "Подключенные обработчики", "Подключенные обработчики", ControlsRowKind::LockGroup, 0);
  Record(group, nullptr, ControlsRowKind::LockGroup);
  // The controllers hang directly under the group. Their points get no rows and are not counted,
  // so they cannot be toggled from the list.
  for (const ComPtr<IControllerDelegate>& point : points->Delegates()) AddControllers(*point, group);
}

// Writes the workflow's row, then up to three groups: states, actions and jumps. A null list
// leaves its group out, while an empty one still gets a group that shows 0. The figure in a
// caption is the size of the list, including items skipped for lacking the expected interface.
int32_t TControlsListRows::AddWorkflow(IStateWorkflow& workflow, int32_t id, int32_t parentID) {
  const std::string name = workflow.GetInternalObjectName();
  const std::string title = workflow.Get_Name();
  PutRow(id, parentID, name, name, ControlsRowKind::Workflow, 0);
  Record(id, ComPtr<IUnknown>(static_cast<IObject*>(&workflow)), ControlsRowKind::Workflow);
  // Makes a row that stands for no object, hence the null in its record, and answers its number as
  // the parent for the entries.
  auto addGroup = [&](int32_t parent, const std::string& value, const std::string& groupName, int32_t kind) {
    const int32_t group = NextNumber();
    PutRow(group, parent, value, groupName, kind, 0);
    Record(group, nullptr, kind);
    return group;
  };
  if (ComPtr<IList> states = workflow.Get_States()) {
    const int32_t group = addGroup(id, "Состояния: " + std::to_string(states->Size()) + " возможных",
                                   title + " состояния", ControlsRowKind::Workflow);
    for (const ComPtr<IUnknown>& item : Items(states.Get()))
      if (auto state = QueryAs<IState>(item)) {
        const int32_t stateID = NextNumber();
        PutRow(stateID, group, state->Get_Name(), state->Get_Name(), ControlsRowKind::Workflow, 0);
        Record(stateID, state, ControlsRowKind::Workflow);
      }
  }
  if (ComPtr<IList> actions = workflow.Get_Actions()) {
    const int32_t group = addGroup(id, "Действия: " + std::to_string(actions->Size()) + " возможных",
                                   title + " действия", ControlsRowKind::Workflow);
    for (const ComPtr<IUnknown>& item : Items(actions.Get())) {
      auto action = QueryAs<IAction>(item);
      if (!action) continue;
      const int32_t actionID = NextNumber();
      // Must come before AddEventedObject, which files a second record under the same number;
      // FindRecord answers the first, so the action keeps the kind Action.
      Record(actionID, action, ControlsRowKind::Action);
      ComPtr<IList> jumps = action->Get_Jumps();
      if (jumps && !jumps->IsEmpty()) {
        const int32_t jumpsGroup = addGroup(actionID, "Всего переходов в действии: " + std::to_string(jumps->Size()),
                                            action->Get_Name() + " переходы", ControlsRowKind::Action);
        for (const ComPtr<IUnknown>& jumpItem : Items(jumps.Get()))
          if (auto jump = QueryAs<IJump>(jumpItem)) {
            const int32_t jumpID = NextNumber();
            PutRow(jumpID, jumpsGroup, jump->Get_Name(), jump->Get_Name(), ControlsRowKind::Jump, 0);
            Record(jumpID, jump, ControlsRowKind::Jump);
          }
      }
      if (QueryAs<IEventedObject>(action)) AddEventedObject(action.Get(), actionID, group, ControlsRowKind::Action);
      // For an evented action this puts the plain name over the component text written just above,
      // and the two -1 keep the kind and the lock state already there.
      PutRow(actionID, group, action->Get_Name(), action->Get_Name(), -1, -1);
    }
  }
  if (ComPtr<IList> jumps = workflow.Get_Jumps()) {
    const int32_t group = addGroup(id, "Переходы: " + std::to_string(jumps->Size()) + " возможных",
                                   title + " переходы", ControlsRowKind::Workflow);
    for (const ComPtr<IUnknown>& item : Items(jumps.Get())) {
      auto jump = QueryAs<IJump>(item);
      if (!jump) continue;
      bool available = false;
      // A jump whose check throws is listed as not available instead of ending the walk.
      try {
        available = jump->IsAvailable();
      } catch (const std::exception&) {
      }
      const int32_t jumpID = NextNumber();
      Record(jumpID, jump, ControlsRowKind::Jump);
      if (QueryAs<IEventedObject>(jump)) AddEventedObject(jump.Get(), jumpID, group, ControlsRowKind::Jump);
      // A jump without a start or final state shows empty quotes in that place, as in "Approve -
      // Переход из \"\" в \"Done\"".
      const std::string start = jump->Get_StartState() ? jump->Get_StartState()->Get_Name() : std::string();
      const std::string final = jump->Get_FinalState() ? jump->Get_FinalState()->Get_Name() : std::string();
      // The lock column carries availability here: 0 for an available jump and 2 for any other,
      // distinct from the 1 of a disabled connection point. An evented jump keeps its kind Jump
      // through the -1.
      PutRow(jumpID, group, jump->Get_Name() + " - Переход из \"" + start + "\" в \"" + final + "\"", jump->Get_Name(),
             -1, available ? 0 : 2);
    }
  }
  return id;
}

void TControlsListRows::Record(int32_t id, ComPtr<IUnknown> object, int32_t kind) {
  records_.push_back(MakeCom<TTreeRecord>(id, std::move(object), kind));
}

// The pointer leads into rows_ and is good only until a row is added or the list is cleared.
TControlsRow* TControlsListRows::FindRowPtr(int32_t id) {
  auto found = std::find_if(rows_.begin(), rows_.end(), [id](const TControlsRow& row) { return row.id == id; });
  return found == rows_.end() ? nullptr : &*found;
}

// The cast is sound because FindRowPtr only reads, and the result is const again.
const TControlsRow* TControlsListRows::FindRow(int32_t id) const {
  return const_cast<TControlsListRows*>(this)->FindRowPtr(id);
}

void TControlsListRows::PutRow(int32_t id, int32_t parentID, const std::string& value, const std::string& name,
                               int32_t kind, int32_t locked) {
  TControlsRow* row = FindRowPtr(id);
  if (!row) {
    rows_.push_back({id, parentID, value, name, kind, locked});
    return;
  }
  // A negative number or an empty text means "leave as it is", so a later call can change one
  // column alone: (7, -1, "New", "", -1, -1) changes only the value of row 7. This holds for
  // existing rows; a new one stores its arguments unchanged, -1 included.
  if (parentID >= 0) row->parentID = parentID;
  if (kind >= 0) row->kind = kind;
  if (locked >= 0) row->locked = locked;
  if (!value.empty()) row->value = value;
  if (!name.empty()) row->name = name;
}

ComPtr<ITreeRecord> TControlsListRows::FindRecord(int32_t id) const {
  // Numbers of real rows are positive, so the -1 that stands for "no row" ends here without a
  // search.
  if (id <= 0) return {};
  for (const ComPtr<ITreeRecord>& record : records_)
    if (record->GetID() == id) return record;
  return {};
}

// Flips the live point first and then brings the row and the total into line, so the texts are
// right without a new Fill. A row of another kind is answered with NotAnEvent; a point row whose
// record or object is lacking throws.
TLockToggle TControlsListRows::ToggleLock(int32_t id) {
  TControlsRow* row = FindRowPtr(id);
  if (!row || row->kind != ControlsRowKind::ConnectionPoint) return TLockToggle::NotAnEvent;
  ComPtr<ITreeRecord> record = FindRecord(id);
  if (!record) throw EBaseException("TfControlsListForm", kEventLockFailure, "EventLock");
  auto point = QueryAs<IControllerDelegate>(record->GetObject());
  if (!point) throw EBaseException("TfControlsListForm", kEventLockFailure, "EventLock");
  try {
    const bool locked = !point->Get_Disabled();
    point->Set_Disabled(locked);
    row->locked = locked ? 1 : 0;
    counters_.lockedPoints += locked ? 1 : -1;
    return locked ? TLockToggle::Locked : TLockToggle::Unlocked;
  } catch (const std::exception&) {
    // When the point refuses the change, the answer is its actual state; a failing Set_Disabled
    // leaves the row and the total untouched.
    return point->Get_Disabled() ? TLockToggle::Locked : TLockToggle::Unlocked;
  }
}

// Gives the rows as the tree shows them, each with its depth. The result points into rows_, so it
// must not be kept across a Fill. A row whose chain of parents does not reach the top is left out.
std::vector<TControlsRowView> TControlsListRows::TreeOrder() const {
  std::map<int32_t, std::vector<const TControlsRow*>> children;
  for (const TControlsRow& row : rows_) children[row.parentID].push_back(&row);
  // Numbers are handed out during the walk, so ordering siblings by number restores the order in
  // which they were met, whenever their rows were written.
  for (auto& [parent, list] : children)
    std::sort(list.begin(), list.end(), [](const TControlsRow* a, const TControlsRow* b) { return a->id < b->id; });
  std::vector<TControlsRowView> order;
  // Depth-first without recursion; a row is shown once even when parents loop.
  std::vector<std::pair<const TControlsRow*, int>> stack;
  std::unordered_set<int32_t> shown;
  auto roots = children.find(-1);
  if (roots == children.end()) return order;
  // Pushed in reverse so that the lowest number is popped first. With root 1, its children 2 and
  // 5, and 3 under 2, the result is 1, 2, 3, 5 at depths 0, 1, 2, 1.
  for (auto it = roots->second.rbegin(); it != roots->second.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty()) {
    // Copied out before the pop, which destroys the entry on the stack.
    auto [row, depth] = stack.back();
    stack.pop_back();
    if (!shown.insert(row->id).second) continue;
    order.push_back({row, depth});
    if (auto kids = children.find(row->id); kids != children.end() && row->id > 0)
      for (auto it = kids->second.rbegin(); it != kids->second.rend(); ++it) stack.emplace_back(*it, depth + 1);
  }
  return order;
}

// Answers a position in TreeOrder, not a row number, or -1. The position `from` is searched too,
// so the next hit is sought from the last one plus 1; a negative start counts as 0. Only names are
// compared, with case folded on both sides.
int TControlsListRows::Search(const std::string& text, int from) const {
  const std::vector<TControlsRowView> order = TreeOrder();
  const std::string needle = FoldCase(text);
  for (int i = std::max(from, 0); i < static_cast<int>(order.size()); ++i)
    if (FoldCase(order[static_cast<size_t>(i)].row->name).find(needle) != std::string::npos) return i;
  return -1;
}

std::string TControlsListRows::ObjectsText() const { return Format("Объектов: %d", counters_.objects); }

// Both figures come from the running totals, so the text follows each successful ToggleLock.
std::string TControlsListRows::ConnectionPointsText() const {
  return Format("Точек подключения: %d. Из них %d заблокированно", counters_.connectionPoints, counters_.lockedPoints);
}

std::string TControlsListRows::ControllersText() const { return Format("Контроллеров: %d", counters_.controllers); }

}  // namespace mv
