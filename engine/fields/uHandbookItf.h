#pragma once
// What other subsystems ask of a handbook handler (a linked-field handler that looks its values
// up in the records of another layer): the layer it reads and how its fields meet the owner
// layer's fields.
//
// Threads: the owner layer's thread. Errors: EBaseException family.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct ILayer;

// One field of a handbook: a field of the handbook layer and the owner layer's field it feeds.
struct IHandbookField : virtual IUnknown {
  MV_INTERFACE("{A5DB0D03-30F8-44F2-A0AB-9A2A8038EFCF}", IUnknown);
  // The field's name in the handbook layer.
  virtual std::string HandbookFieldName() = 0;
  // The owner layer's field.
  virtual std::string LayerFieldName() = 0;
  // Whether the field is part of the key that finds a handbook record.
  virtual bool IsKey() = 0;
};

struct ILayerHandbookObject : virtual IUnknown {
  MV_INTERFACE("{E2B64C19-7A3D-4E85-9F10-5C8D2B7A6E43}", IUnknown);
  // The handbook layer, opened (again) when missing or stale.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // A new list of the handbook's IHandbookField items.
  virtual ComPtr<IList> GetHandbookFields() = 0;
};

}  // namespace mv
