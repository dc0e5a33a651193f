#pragma once
// A record seen as an object with named attributes (metadata rows and their in-memory copies),
// and the property-value definition (a property name and its value text) that component
// set-up applies to objects.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IEntity : virtual IObject {
  MV_INTERFACE("{5F03D1DB-44D3-46F1-9C39-73B8A9307E8D}", IObject);
  // Null for an attribute the record does not have.
  virtual Variant Get_AttributeValue(const std::string& name) = 0;
  virtual void Set_AttributeValue(const std::string& name, const Variant& value) = 0;
  virtual ComPtr<IUnknown> Get_Metadata() = 0;
  virtual bool IsNull(const std::string& name) = 0;
  virtual bool HasAttribute(const std::string& name) = 0;
};

struct IPropertyValueDef : virtual IEntity {
  MV_INTERFACE("{069F5FDA-D2F7-468F-B288-5F0C0BCCDA08}", IEntity);
  virtual std::string Get_PropertyName() = 0;
  virtual void Set_PropertyName(const std::string& name) = 0;
  virtual std::string Get_Value() = 0;
  virtual void Set_Value(const std::string& value) = 0;
};

}  // namespace mv
