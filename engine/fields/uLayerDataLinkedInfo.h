#pragma once
// The base of every handbook handler over a layer (the layer handbook, the classification tree):
// a linked-field handler that offers the records of another layer in a dialog and fills the
// owner record from the record chosen. Its record selection (IHandbookMultiselect) is what
// other subsystems reach it by.
//
// Threads: the owner layer's thread. Errors: EBaseException family.

#include <string>

#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLinkedFieldInfo.h"

namespace mv {

class TLayerDataLinkedInfo : public ComImplements<TLinkedFieldInfo, IHandbookMultiselect> {};

}  // namespace mv
