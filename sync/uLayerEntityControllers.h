#pragma once
// "Платформа.Слои.СброситьКэш" (TLayerEntityManagerCacheThrowDownController): no parameters, no
// answer. Makes the object factory and the metadata entity manager ("LayersEntityManager") reload
// what they cached, and empties the layers manager's caches as the layer controllers' own reset
// does (TLayerManagerCacheThrowDownController). Every failure on the way is logged and swallowed,
// so the reset never fails its caller. RegisterLayerEntityControllers registers it, later than the
// layer controllers, so this one answers the name.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TLayerEntityManagerCacheThrowDownController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

void RegisterLayerEntityControllers();

}  // namespace mv
