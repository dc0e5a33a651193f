#pragma once
// TStdObjectsBind: the object bind that metadata declares (uObjectsBindDef.h). Its object slots
// are the slot names of its kind; the handler connections of its definition are made when it is
// built (a connection whose object is not there yet waits detached) and follow the objects set
// into its slots; child binds are filled from its objects by paths.
//
//   Set_Obj(name, object)  stores the object, then sets every child slot whose path begins with
//                          the name to the object now found at that path (nothing when the path
//                          reaches no object)
//   Connect / ReconnectObjects(name)
//                          joins its connections again (those whose path begins with the name),
//                          links and connects its children (or reconnects the child objects the
//                          name maps to)
//   Disconnect / DisconnectObjects(name)
//                          the reverse, and empties its object cache
// Named properties: "Кэш" (the object cache, made on first use as "TObjectCache" by the object
// factory), "Элемент" (the child binds; as an accessor, their inner binds by name or index and
// "Количество"), "Объект" (the owner that handlers of its event "ПолучитьВладельца" put into
// "Объект", else the slot of that name), then the slots.
// A definition whose child binds lead back to a bind being built raises "Соединение \"<name>\"
// содержит само себя: <chain>"; children nested deeper than 32 are refused.
// Threads: the host thread.

#include <string>
#include <vector>

#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/uObjectsBindDefItf.h"

namespace mv {

inline constexpr const char* kObjectCacheClassName = "TObjectCache";
inline constexpr const char* kOwnerLookupEvent = "ПолучитьВладельца";

struct IStdObjectsBind : virtual IObject {
  MV_INTERFACE("{4867548F-301F-4614-B867-F91C572F5A66}", IObject);
  // The handler connections the bind made for its definition (IControllerConnection items).
  virtual ComPtr<IList> Get_Connections() = 0;
};

struct IChildObjectsBind : virtual IObject {
  MV_INTERFACE("{0C7560A1-2658-4751-A101-65F9E5AE4368}", IObject);
  virtual std::string Get_Name() = 0;
  virtual ComPtr<IObjectsBind> Get_Bind() = 0;
  // IChildObjectPathDef items.
  virtual ComPtr<IList> Get_PathList() = 0;
  // Sets every slot of the inner bind from its path in the parent.
  virtual void LinkFromParent(IObjectsBind* parent) = 0;
};

class TChildObjectsBind;

class TStdObjectsBind : public ComImplements<TAbstractObjectsBind, IStdObjectsBind> {
 public:
  // Raises EClassNotSupported for an empty definition and the errors of the definitions and of
  // the connection routines.
  static ComPtr<TStdObjectsBind> Create(IObjectsBindDef* definition);
  explicit TStdObjectsBind(const TBindObjectNames& names) : ComImplements(names) {}

  ComPtr<IList> Get_Connections() override { return connections_; }
  // A new list of the child binds (IChildObjectsBind); empty when the definition has none.
  ComPtr<IList> ChildBinds();

  ComPtr<IObject> Get_Obj(const std::string& name) override;
  void Set_Obj(const std::string& name, ComPtr<IObject> object) override;

  std::string MapPropName(const std::string& name) override;
  Variant Get_PropValue(const std::string& name) override;
  bool CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) override;
  ComPtr<IList> EnumProps() override;
  void Finalize() override;
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  ComPtr<IList> EnumConnectionPoints() override;

 protected:
  bool DoReconnect(const std::string& name) override;
  void DoDisconnect(const std::string& name) override;

 private:
  void Build(IObjectsBindDef* definition);
  // What the handlers of "ПолучитьВладельца" answer as the owner, or empty.
  ComPtr<IEventedObject> AskOwner();
  ComPtr<IObject> Cache();

  ComPtr<IList> connections_;
  std::vector<ComPtr<TChildObjectsBind>> children_;
  ComPtr<IObject> cache_;
};

class TChildObjectsBind : public ComImplements<TBaseObject, IChildObjectsBind> {
 public:
  explicit TChildObjectsBind(IChildObjectsBindDef* definition);

  std::string Get_Name() override { return name_; }
  ComPtr<IObjectsBind> Get_Bind() override { return inner_; }
  ComPtr<IList> Get_PathList() override { return paths_; }
  void LinkFromParent(IObjectsBind* parent) override;

  TStdObjectsBind& Inner() { return *inner_; }
  // Sets the inner slots whose path begins with the parent's slot name.
  void FollowParentObject(IObjectsBind* parent, const std::string& parentSlot);
  // The child's name for a parent name that begins with one of its paths: the path's slot
  // followed by the rest of the name; false when no path begins it.
  bool MapName(const std::string& parentName, std::string& mapped);

 private:
  void SetFromPath(IObjectsBind* parent, IChildObjectPathDef* setting);

  ComPtr<TStdObjectsBind> inner_;
  ComPtr<IList> paths_;
  std::string name_;
};

}  // namespace mv
