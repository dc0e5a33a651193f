#pragma once
// TAbstractObjectsBind: an evented object with a fixed set of named object slots that ties
// those objects together. Connecting and disconnecting run hooks that subclasses supply;
// an empty name means every object, a name restricts the hook to what hangs off that slot.
// The slots are also the bind's named properties, so object paths can start at a slot.

#include <string>
#include <vector>

#include "platform/orvanta/uEventedObject.h"

namespace mv {

using TBindObjectNames = std::vector<std::string>;

struct IObjectsBind : virtual IObject {
  MV_INTERFACE("{5BDF385A-2D22-4AED-B735-DFB4AB66DAB3}", IObject);
  // Raises EIllegalArgumentException for a name that is not a slot of the bind.
  virtual ComPtr<IObject> Get_Obj(const std::string& name) = 0;
  virtual void Set_Obj(const std::string& name, ComPtr<IObject> object) = 0;
  // Runs the reconnect hook for every object; answers its success.
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual void ReconnectObjects(const std::string& name) = 0;
  virtual void DisconnectObjects(const std::string& name) = 0;
  // Disconnects, then empties every slot.
  virtual void Clear() = 0;
};

class TAbstractObjectsBind : public ComImplements<TEventedObject, IObjectsBind> {
 public:
  explicit TAbstractObjectsBind(const TBindObjectNames& names);

  ComPtr<IObject> Get_Obj(const std::string& name) override { return Slot(name); }
  void Set_Obj(const std::string& name, ComPtr<IObject> object) override { Slot(name) = std::move(object); }
  bool Connect() override { return DoReconnect(std::string()); }
  void Disconnect() override { DoDisconnect(std::string()); }
  void ReconnectObjects(const std::string& name) override { DoReconnect(name); }
  void DisconnectObjects(const std::string& name) override { DoDisconnect(name); }
  void Clear() override;
  void Finalize() override;

  Variant Get_PropValue(const std::string& name) override;
  void Set_PropValue(const std::string& name, const Variant& value) override;
  ComPtr<IList> EnumProps() override;

  TBindObjectNames ObjectNames() const;

 protected:
  // The hooks: `name` is empty for every object.
  virtual bool DoReconnect(const std::string& name) { return true; }
  virtual void DoDisconnect(const std::string& name) {}

 private:
  ComPtr<IObject>* FindSlot(const std::string& name);
  ComPtr<IObject>& Slot(const std::string& name);
  std::vector<std::pair<std::string, ComPtr<IObject>>> slots_;
};

}  // namespace mv
