#pragma once
// The objects an object holds as its children, as tools that browse a structure of objects list
// them: the objects of an object cache, the open details of a layer.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IOwnedObjects : virtual IUnknown {
  MV_INTERFACE("{BD8BC9E0-3AFE-4065-B446-A492CE6EB169}", IUnknown);
  // A new list of the children.
  virtual ComPtr<IList> GetOwnedObjects() = 0;
  // The names of the children as one text; each implementer states its form.
  virtual std::string GetOwnedObjectNames() = 0;
};

}  // namespace mv
