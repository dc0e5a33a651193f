#pragma once
// "Платформа.КонтроллерБезДействия" (TNoActionController): a controller that does nothing, for
// metadata that must name a controller where no work is wanted. It reads no parameters and
// writes no result.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TNoActionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

// Registers the singleton in "System.Controllers"; the layers manager calls it last of all its
// registrations.
void RegisterNoActionController();

}  // namespace mv
