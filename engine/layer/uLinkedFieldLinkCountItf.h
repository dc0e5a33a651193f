#pragma once
// Lets the customizer remember which handlers a field's change reaches instead of asking every
// handler at every change.
//
// Implemented by a linked-field handler whose links are only ever added, never changed nor
// removed, and whose IsReverseLink depends on its links alone: as long as LinkCount stays the
// same, IsReverseLink answers every name as it did before. A handler without this interface is
// asked at every change. Threads: the layer's thread.

#include <cstdint>

#include "platform/com/uUnknown.h"

namespace mv {

struct ILinkedFieldLinkCount : virtual IUnknown {
  MV_INTERFACE("{A31A750E-22E8-4200-A176-9C53D22472FE}", IUnknown);
  // How many links the handler holds; grows with every AddLink.
  virtual uint64_t LinkCount() = 0;
};

}  // namespace mv
