#pragma once
// The list of objects other subsystems keep with a layer (the layers factory keeps the customizer
// of the layer's options there): empty when the layer is made, never read by the layer itself.

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct ILayerBoundList : virtual IObject {
  MV_INTERFACE("{51275EB6-DAAF-4619-B8A7-8E2BB9BDD639}", IObject);
  virtual ComPtr<IList> GetBoundList() = 0;
};

}  // namespace mv
