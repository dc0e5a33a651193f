#pragma once
// A layer edited from outside the engine (the host's editors and scripts): the editor asks for
// the layer's automation face and brackets its changes, so that the layer's handlers of
// "НачалоИзменений" and "ОкончаниеИзменений" see them as one batch.

#include "platform/com/uVariant.h"

namespace mv {

struct ILayerAutomation : virtual IUnknown {
  MV_INTERFACE("{134F9752-C574-4D88-8AB3-99A555106D81}", IUnknown);
  // The layer's automation adapter (a variant holding its IDispatch; empty when the project bound
  // to the layers manager offers no ILayersMan), then fires "НачалоИзменений".
  virtual Variant BeginExternalChanges() = 0;
  // Fires "ОкончаниеИзменений".
  virtual void EndExternalChanges() = 0;
};

}  // namespace mv
