/*
 * Builds a tree of object binds from a definition and keeps the nested binds filled with objects
 * found in their parent. Create makes one bind: its slots come from the kind, its handler
 * connections are made next, and a child definition leads back into Create for the inner bind. An
 * object set into a slot travels down by FollowParentObject, while connect and disconnect calls
 * for a name are translated by MapName and passed to the inner binds. Nested Create calls share a
 * per-thread list of names, which is how a definition containing itself is found.
 */
#include "engine/components/uStdObjectsBind.h"

#include <algorithm>
#include <charconv>

#include "engine/components/uControllerConnections.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uObjectPaths.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerConnection.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uOrvantaExceptions.h"

namespace mv {

namespace {
constexpr size_t kMaxNestedBinds = 32;

// The binds being built on this thread, outermost first.
thread_local std::vector<std::string> bindsInProgress;

// A definition without a kind, or a kind without a name list, gives a bind with no slots; items
// that are not name definitions are skipped.
TBindObjectNames SlotNames(IObjectsBindDef* definition) {
  TBindObjectNames names;
  auto kind = definition->Get_BindType();
  if (!kind) return names;
  ComPtr<IList> objectNames = kind->Get_ObjectNames();
  for (int32_t i = 0; objectNames && i < objectNames->Size(); ++i)
    if (auto name = objectNames->Get(i).As<IBindTypeObjectNameDef>()) names.push_back(name->Get_Name());
  return names;
}

// The whole text has to be a number: "12" gives 12, while "-1", an empty name and a number too
// large for size_t are refused. "12a" is refused too, but index already holds 12 by then, so look
// at the result before using it.
bool IsIndex(const std::string& name, size_t& index) {
  const char* end = name.data() + name.size();
  auto [stop, error] = std::from_chars(name.data(), end, index);
  return !name.empty() && error == std::errc() && stop == end;
}

// The inner binds of the child binds by name or index, and their number.
class TChildObjectsBindAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TChildObjectsBindAccessor(std::vector<ComPtr<TChildObjectsBind>> children) : children_(std::move(children)) {}

  Variant GetPropValue(const std::string& name) override {
    // With no child binds each name answers Null, the count included.
    if (children_.empty()) return Variant::Null();
    if (SameText(name, "Count") || SameText(name, "Количество")) return Variant(static_cast<int32_t>(children_.size()));
    size_t index = 0;
    // A numeric name is settled here by position, even when it is out of range, so a child whose
    // own name is a number cannot be found by that name.
    if (IsIndex(name, index)) return index < children_.size() ? Variant(children_[index]->Get_Bind()) : Variant::Null();
    for (const auto& child : children_)
      if (SameText(child->Get_Name(), name)) return Variant(child->Get_Bind());
    return Variant::Null();
  }
  void SetPropValue(const std::string&, const Variant&) override {}
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) override {
    accessor.Reset();
    return false;
  }
  ComPtr<IList> EnumPropsList() override {
    auto list = MakeCom<TArrayList>();
    list->Add(MakePropDescription("Количество", pkInteger, Variant(static_cast<int32_t>(children_.size()))));
    for (const auto& child : children_) list->Add(MakePropDescription(child->Get_Name(), pkObject, Variant(child->Get_Bind())));
    return list;
  }

 private:
  std::vector<ComPtr<TChildObjectsBind>> children_;
};
}  // namespace

// --- TStdObjectsBind ---

ComPtr<TStdObjectsBind> TStdObjectsBind::Create(IObjectsBindDef* definition) {
  if (!definition) throw EClassNotSupported("TStdObjectsBind");
  const std::string name = definition->Get_Name();
  // The guard stays in scope while Build runs, and Build creates the inner binds through this same
  // method. With A holding B and B holding A, the third Create meets the name A still in the list
  // and raises.
  TNameChainGuard guard(bindsInProgress, name, kMaxNestedBinds, "TStdObjectsBind",
                        "Соединение \"" + name + "\" содержит само себя",
                        "Соединения вложены глубже " + std::to_string(kMaxNestedBinds));
  auto bind = MakeCom<TStdObjectsBind>(SlotNames(definition));
  bind->Build(definition);
  bind->SetInternalObjectName(name);
  return bind;
}

void TStdObjectsBind::Build(IObjectsBindDef* definition) {
  connections_ = ConnectControllers(this, this, definition->Get_HandlerConnections().Get(), true);
  // Connections to the bind itself stay joined for its life and are never rebound.
  for (int32_t i = connections_->Size() - 1; i >= 0; --i) {
    // Walking from the last item down means Delete(i) shifts only items already looked at.
    // DoReconnect and DoDisconnect work from this list, so a connection taken off it is out of
    // their reach.
    auto connection = connections_->Get(i).As<IControllerConnection>();
    if (connection && Trim(connection->Get_Path()).empty()) connections_->Delete(i);
  }
  ComPtr<IList> children = definition->Get_ChildBinds();
  for (int32_t i = 0; children && i < children->Size(); ++i)
    if (auto child = children->Get(i).As<IChildObjectsBindDef>()) children_.push_back(MakeCom<TChildObjectsBind>(child.Get()));
}

ComPtr<IList> TStdObjectsBind::ChildBinds() {
  auto list = MakeCom<TArrayList>();
  for (const auto& child : children_) list->Add(ComPtr<IChildObjectsBind>(child));
  return list;
}

ComPtr<IEventedObject> TStdObjectsBind::AskOwner() {
  auto params = MakeCom<TParamValues>();
  // The parameter set goes out empty and serves as the answer: handlers put the owner into it
  // before FireEvent returns. Without an answer the value is not an interface and the result is
  // null.
  FireEvent(kOwnerLookupEvent, params.Get());
  const Variant owner = params->Get_Value("Объект");
  return owner.IsUnknown() ? owner.AsInterface<IEventedObject>() : nullptr;
}

ComPtr<IObject> TStdObjectsBind::Get_Obj(const std::string& name) {
  // Handlers are asked first, so an object stored in a slot of this name stays hidden while a
  // handler answers.
  if (SameText(name, "Объект"))
    if (auto owner = AskOwner()) return owner;
  return TAbstractObjectsBind::Get_Obj(name);
}

void TStdObjectsBind::Set_Obj(const std::string& name, ComPtr<IObject> object) {
  // Storing comes first because the children read their paths through this bind; in the other
  // order they would pick up the previous object.
  TAbstractObjectsBind::Set_Obj(name, std::move(object));
  for (const auto& child : children_) child->FollowParentObject(this, name);
}

std::string TStdObjectsBind::MapPropName(const std::string& name) {
  // The position in the list selects the case, so both must change together: "Элемент" is at
  // position 1 and becomes "Item".
  switch (IndexOfString(name, {"Кэш", "Элемент", "Объект"})) {
    case 0: return "Cache";
    case 1: return "Item";
    case 2: return "Owner";
    default: return name;
  }
}

Variant TStdObjectsBind::Get_PropValue(const std::string& name) {
  const std::string internal = MapPropName(name);
  if (SameText(internal, "Cache")) return Variant(Cache());
  if (SameText(internal, "Item")) return children_.empty() ? Variant::Null() : Variant(ChildBinds());
  if (SameText(internal, "Owner")) {
    if (auto owner = AskOwner()) return Variant(owner);
    // The slot's own name is passed on, because the request may have come in as "Owner".
    return TAbstractObjectsBind::Get_PropValue("Объект");
  }
  return TAbstractObjectsBind::Get_PropValue(name);
}

bool TStdObjectsBind::CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) {
  if (!SameText(MapPropName(name), "Item")) return TAbstractObjectsBind::CheckOverridingAccessor(name, accessor);
  // The accessor takes a copy of the child list, so it keeps those child binds alive by itself and
  // does not see a later clearing of children_.
  accessor = MakeCom<TChildObjectsBindAccessor>(children_);
  return true;
}

ComPtr<IList> TStdObjectsBind::EnumProps() {
  ComPtr<IEventedObject> owner = AskOwner();
  ComPtr<IList> list = TAbstractObjectsBind::EnumProps();
  // This reads the field and not Cache(), so listing the properties does not create the cache.
  list->Add(MakePropDescription("Кэш", pkSubAccessor, cache_ ? Variant(cache_) : Variant::Null()));
  list->Add(MakePropDescription("Элемент", pkSubAccessor,
                                Variant(ComPtr<IObjectPropsAccessor>(MakeCom<TChildObjectsBindAccessor>(children_)))));
  if (owner) list->Add(MakePropDescription("Объект", pkObject, Variant(owner)));
  return list;
}

ComPtr<IObject> TStdObjectsBind::Cache() {
  if (!cache_) {
    cache_ = CreateObjectAs<IObject>(kObjectCacheClassName);
    // A failed creation leaves the field empty, and the next call tries again.
    if (!cache_) throw EClassNotSupported(kObjectCacheClassName);
  }
  return cache_;
}

void TStdObjectsBind::Finalize() {
  // Disconnecting must come while the children and connections are still held, since DoDisconnect
  // works through both.
  Disconnect();
  for (const auto& child : children_) child->Inner().Finalize();
  children_.clear();
  connections_.Reset();
  if (cache_) cache_->Finalize();
  cache_.Reset();
  TAbstractObjectsBind::Finalize();
}

ComPtr<IControllerDelegate> TStdObjectsBind::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kOwnerLookupEvent)) return MakeCom<TDirectControllerDelegate>(eventName, 10);
  return TAbstractObjectsBind::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TStdObjectsBind::EnumConnectionPoints() {
  ComPtr<IList> points = TAbstractObjectsBind::EnumConnectionPoints();
  // The base class may return no list; the owner lookup event still has to be listed.
  if (!points) points = MakeCom<TArrayList>();
  auto entry = MakeCom<TParamValues>();
  entry->Set_AsString("Name", kOwnerLookupEvent);
  points->Add(ComPtr<IParamValues>(entry));
  return points;
}

bool TStdObjectsBind::DoReconnect(const std::string& name) {
  if (connections_) ReconnectControllers(this, connections_.Get(), name);
  for (const auto& child : children_) {
    std::string mapped;
    if (name.empty()) {
      // An empty name means everything. Slots are filled before Connect so that the inner
      // connections meet the parent's current objects.
      child->LinkFromParent(this);
      child->Inner().Connect();
    } else if (child->MapName(name, mapped)) {
      child->Inner().ReconnectObjects(mapped);
    }
  }
  return true;
}

void TStdObjectsBind::DoDisconnect(const std::string& name) {
  if (connections_) DisconnectControllers(connections_.Get(), true, name);
  for (const auto& child : children_) {
    std::string mapped;
    if (name.empty())
      child->Inner().Disconnect();
    else if (child->MapName(name, mapped))
      child->Inner().DisconnectObjects(mapped);
  }
  // The cache object itself is kept. It is refreshed after a disconnect by name as well as after a
  // full one, provided it supports IRefreshable.
  if (auto refreshable = cache_.As<IRefreshable>()) refreshable->Refresh();
}

// --- TChildObjectsBind ---

TChildObjectsBind::TChildObjectsBind(IChildObjectsBindDef* definition) : paths_(MakeCom<TArrayList>()) {
  auto bindDef = definition->Get_ChildBind();
  // A child entry is useless without a bind definition, so this raises before anything is built.
  // The child's name also comes from that definition, not from the entry.
  if (!bindDef) throw EUnresolvRef(ClassName(), "", "Get_ChildBind");
  inner_ = TStdObjectsBind::Create(bindDef.Get());
  name_ = bindDef->Get_Name();
  ComPtr<IList> settings = definition->Get_PathSettings();
  for (int32_t i = 0; settings && i < settings->Size(); ++i)
    if (auto setting = settings->Get(i).As<IChildObjectPathDef>())
      paths_->Add(ComPtr<IChildObjectPathDef>(MakeCom<TChildObjectPathDefImpl>(setting.Get())));
}

void TChildObjectsBind::SetFromPath(IObjectsBind* parent, IChildObjectPathDef* setting) {
  const Variant value = GetValueByPath(Variant(ComPtr<IObjectsBind>(parent)), setting->Get_ObjectPath());
  // A path that ends in something other than an object clears the slot, so the child does not keep
  // an object the parent no longer leads to.
  ComPtr<IObject> object = value.IsUnknown() ? value.AsInterface<IObject>() : nullptr;
  // The inner Set_Obj updates its own children in turn, which carries one change at the top down
  // through the nested levels.
  inner_->Set_Obj(setting->Get_ObjectName(), object);
}

void TChildObjectsBind::LinkFromParent(IObjectsBind* parent) {
  for (int32_t i = 0; i < paths_->Size(); ++i) SetFromPath(parent, paths_->Get(i).As<IChildObjectPathDef>().Get());
}

void TChildObjectsBind::FollowParentObject(IObjectsBind* parent, const std::string& parentSlot) {
  for (int32_t i = 0; i < paths_->Size(); ++i) {
    auto setting = paths_->Get(i).As<IChildObjectPathDef>();
    // The test runs opposite to the one in MapName: here the path must begin with the slot, so
    // setting "A" refills a child slot whose path is "A.B".
    if (StartsText(parentSlot, setting->Get_ObjectPath())) SetFromPath(parent, setting.Get());
  }
}

bool TChildObjectsBind::MapName(const std::string& parentName, std::string& mapped) {
  for (int32_t i = 0; i < paths_->Size(); ++i) {
    auto setting = paths_->Get(i).As<IChildObjectPathDef>();
    const std::string path = setting->Get_ObjectPath();
    if (!StartsText(path, parentName)) continue;
    // With path "A.B" and slot "X", the parent name "A.B.C" becomes "X.C". The first path that
    // fits wins, so the order of the settings matters.
    mapped = setting->Get_ObjectName() + parentName.substr(path.size());
    return true;
  }
  return false;
}

}  // namespace mv
