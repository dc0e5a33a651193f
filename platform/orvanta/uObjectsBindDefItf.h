#pragma once
// Definitions of object binds, their child-object paths and the aspects attached to components.

#include <cstdint>
#include <string>

#include "platform/orvanta/uEntityItf.h"

namespace mv {

struct IObjectsBindTypeDef : virtual IEntity {
  MV_INTERFACE("{5F763219-46A6-4959-9AA7-CF2CA6690140}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  // The object slot names of the kind.
  virtual ComPtr<IList> Get_ObjectNames() = 0;
};

struct IBindTypeObjectNameDef : virtual IEntity {
  MV_INTERFACE("{BD52082B-C7D1-46EE-A612-DE0033C38D8F}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
};

struct IObjectsBindDef : virtual IEntity {
  MV_INTERFACE("{25981CEC-DDAE-4647-B1B9-6102FA776ACE}", IEntity);
  virtual std::string Get_Name() = 0;
  virtual void Set_Name(const std::string& name) = 0;
  virtual ComPtr<IObjectsBindTypeDef> Get_BindType() = 0;
  virtual void Set_BindType(ComPtr<IObjectsBindTypeDef> bindType) = 0;
  // IControllerConnectionDef items.
  virtual ComPtr<IList> Get_HandlerConnections() = 0;
  // IChildObjectsBindDef items, highest priority first.
  virtual ComPtr<IList> Get_ChildBinds() = 0;
};

struct IChildObjectPathDef : virtual IEntity {
  MV_INTERFACE("{CC4AAD28-00A8-41F3-ABA9-C78EA2CF2171}", IEntity);
  virtual std::string Get_ObjectName() = 0;
  virtual void Set_ObjectName(const std::string& name) = 0;
  virtual std::string Get_ObjectPath() = 0;
  virtual void Set_ObjectPath(const std::string& path) = 0;
};

// A bind that a parent bind fills with objects read by paths from its own.
struct IChildObjectsBindDef : virtual IEntity {
  MV_INTERFACE("{D59B6267-13A1-4E08-8470-AD585A8FDD58}", IEntity);
  virtual ComPtr<IObjectsBindDef> Get_ChildBind() = 0;
  virtual void Set_ChildBind(ComPtr<IObjectsBindDef> bind) = 0;
  // IChildObjectPathDef items.
  virtual ComPtr<IList> Get_PathSettings() = 0;
  virtual int32_t Get_Priority() = 0;
};

struct IAspectConnectDef : virtual IEntity {
  MV_INTERFACE("{DFA8AFC5-FEE6-400C-8259-5A69739A809F}", IEntity);
  virtual int32_t Get_HeaderID() = 0;
  virtual void Set_HeaderID(int32_t id) = 0;
  virtual ComPtr<IObjectsBindDef> Get_Aspect() = 0;
  virtual void Set_Aspect(ComPtr<IObjectsBindDef> aspect) = 0;
  virtual bool Get_Disabled() = 0;
  virtual void Set_Disabled(bool disabled) = 0;
  virtual int32_t Get_Priority() = 0;
  virtual void Set_Priority(int32_t priority) = 0;
  // IPropertyValueDef items.
  virtual ComPtr<IList> Get_PropertyValues() = 0;
  virtual std::string Get_Context() = 0;
  // IControllerConnectionDef items.
  virtual ComPtr<IList> Get_HandlerConnections() = 0;
};

}  // namespace mv
