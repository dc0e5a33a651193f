#pragma once
// The base of every handbook handler over a layer (the layer handbook, the classification tree):
// a linked-field handler that offers the records of another layer in a dialog and fills the
// owner record from the record chosen.
//
// Threads: the owner layer's thread. Errors: EBaseException family.

#include <string>

#include "engine/fields/uLinkedFieldInfo.h"

namespace mv {

class TLayerDataLinkedInfo : public ComImplements<TLinkedFieldInfo> {
 public:
  // Shows the handbook dialog for the edit of `fieldName` in `dataset` (neither is read by the
  // handlers of this subsystem); `chosen` becomes a new list of the entities picked (empty when
  // the dialog was cancelled). `options` (may be nil) are dialog options; `multi` allows
  // several records to be picked.
  virtual void ShowHandbookForMultiselect(TStaticSet& dataset, const std::string& fieldName, ComPtr<IList>& chosen,
                                          IParamValues* options, bool multi) = 0;
  // Fills the owner record from one handbook entity.
  virtual void AutoFill(IUnknown* entity) = 0;
};

}  // namespace mv
